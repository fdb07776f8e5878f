// A table for the page's link to join in the browser tests: the native transport
// (plat::net::listen) on 127.0.0.1, a port the system picks, the page's files served
// from --site. It takes a hello as a table does (plat::net::admit: the protocol, program,
// version and code checked, a seat or a watcher's place given) and then sends each
// message it reads back as the codec writes it; a text "big N" (no message) is answered
// by N bytes of text, for the joiner's size limit, and "flood N" by N keys at once (their
// `n` 0 to N - 1), for the joiner's rate; "flood N bye" then closes the connection. It
// prints "port N" once listening, then a line for each connection's opening and closing,
// and ends when its standard input does.
//
//   echo_table --code CODE [--program qorin3] [--version V] [--site DIR]
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <variant>

#include "platform/network/admission.h"
#include "platform/network/messages.h"
#include "platform/network/secrets.h"
#include "platform/network/transport.h"

namespace net = plat::net;

int main(int argc, char** argv) {
    net::Table table;
    table.program = "qorin3";
    table.version = "1.0.0";
    net::Site site;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i], value = argv[i + 1];
        if (opt == "--code")
            table.code = value;
        else if (opt == "--program")
            table.program = value;
        else if (opt == "--version")
            table.version = value;
        else if (opt == "--site")
            site.folder = value;
        else
            return std::fprintf(stderr, "echo_table: unknown option %s\n", argv[i]), 2;
    }
    auto link = net::listen({"127.0.0.1", 0}, net::Limits{}, site);
    if (!link) return std::fprintf(stderr, "echo_table: %s\n", link.refusal().line.c_str()), 1;
    std::printf("port %u\n", unsigned((*link)->port()));
    std::fflush(stdout);

    std::map<net::PeerId, bool> welcomed;  // the connections whose hello was taken
    std::map<net::PeerId, int> seat_of;    // and the seat each holds (0 a watcher)
    for (;;) {
        pollfd fds[2] = {{(*link)->wake_fd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (::poll(fds, 2, 1000) < 0) continue;
        if (fds[1].revents != 0) {
            char c;
            if (::read(STDIN_FILENO, &c, 1) <= 0) return 0;
        }
        for (auto& e : (*link)->poll()) {
            using Kind = net::LinkEvent::Kind;
            if (e.kind == Kind::opened) {
                welcomed[e.peer] = false;
                std::printf("opened %u\n", unsigned(e.peer));
            } else if (e.kind == Kind::closed) {
                welcomed.erase(e.peer);
                if (seat_of[e.peer] >= 1) table.held[seat_of[e.peer] - 1] = false;
                seat_of.erase(e.peer);
                std::printf("closed %u %s\n", unsigned(e.peer), e.text.c_str());
            } else if (!welcomed[e.peer]) {
                const auto m = net::decode(e.text);
                const net::Hello* hello = m ? std::get_if<net::Hello>(&*m) : nullptr;
                const auto answer =
                    hello ? net::admit(table, *hello, *net::new_seat_token())
                          : std::variant<net::Welcome, net::Refuse>(net::refuse_unread(table));
                if (const auto* w = std::get_if<net::Welcome>(&answer)) {
                    if (w->seat >= 1) {
                        table.tokens[w->seat - 1] = w->token;
                        table.held[w->seat - 1] = true;
                    }
                    welcomed[e.peer] = true;
                    seat_of[e.peer] = w->seat;
                    (*link)->send(e.peer, net::encode(*w));
                } else {
                    const auto& r = std::get<net::Refuse>(answer);
                    (*link)->send(e.peer, net::encode(r));
                    (*link)->close(e.peer, net::refuse_line(r));
                }
            } else if (e.text.rfind("big ", 0) == 0) {
                (*link)->send(e.peer,
                              std::string(std::strtoul(e.text.c_str() + 4, nullptr, 10), 'x'));
            } else if (e.text.rfind("flood ", 0) == 0) {
                const unsigned long n = std::strtoul(e.text.c_str() + 6, nullptr, 10);
                for (unsigned long i = 0; i < n; ++i)
                    (*link)->send(e.peer, "{\"code\":7181,\"n\":" + std::to_string(i) +
                                              ",\"seat\":1,\"t\":\"key\",\"v\":1}");
                if (e.text.ends_with(" bye")) (*link)->close(e.peer, "bye");
            } else if (const auto m = net::decode(e.text)) {
                (*link)->send(e.peer, net::encode(*m));
            } else {
                std::printf("unread %u %s\n", unsigned(e.peer), m.refusal().why.c_str());
            }
            std::fflush(stdout);
        }
    }
}
