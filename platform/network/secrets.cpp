// Codes and tokens from getrandom(2) (in the page, the browser's random source through
// getentropy), compared in constant time.
#include "platform/network/secrets.h"

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace plat::net {

std::optional<std::string> random_secret(std::size_t length) {
    std::vector<unsigned char> bytes(length);
    std::size_t got = 0;
    while (got < length) {
#ifdef __EMSCRIPTEN__
        // getentropy gives at most 256 bytes a call, all of them or none.
        const std::size_t ask = std::min<std::size_t>(length - got, 256);
        const ssize_t n = ::getentropy(bytes.data() + got, ask) == 0 ? ssize_t(ask) : -1;
#else
        const ssize_t n = ::getrandom(bytes.data() + got, length - got, 0);
#endif
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        got += std::size_t(n);
    }
    // 32 characters: five bits of each byte, every character equally likely.
    static_assert(kSecretAlphabet.size() == 32);
    std::string s(length, ' ');
    for (std::size_t i = 0; i < length; ++i) s[i] = kSecretAlphabet[bytes[i] & 31];
    return s;
}

bool same_secret(std::string_view given, std::string_view kept) {
    unsigned char diff = given.size() == kept.size() ? 0 : 1;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
        diff |= g ^ static_cast<unsigned char>(kept[i]);
    }
    return diff == 0 && !kept.empty();
}

}  // namespace plat::net
