// The sprite data file: where it is found and how its image blocks are read.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "core/mapping.h"
#include "screen/display.h"

namespace screen {

using session::Sprites;

using core::block_size;
using core::sprite_rects;
using session::Run;

namespace {

namespace fs = std::filesystem;

// Something of that name is there (a link is followed).
bool there(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// The data folder next to the running program: <bin>/../share/.../data.
std::optional<fs::path> data_beside_program() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::nullopt;
    return (exe.parent_path() / ".." / BILLIARD_DATA_SUBDIR).lexically_normal();
}

const char* count_word(int n) {
    return n == 10 ? "ten" : n == 9 ? "nine" : "the";
}

std::string mode_of(const Run& g) {
    return std::string(g.io.adapter().name) + " " + std::to_string(g.geo.maxx) + " x " +
           std::to_string(g.geo.maxy);
}

// The file cannot be read at all.
plat::Refusal cannot_read(const char* file, const std::string& path, int error) {
    return {
        "cannot read the sprite file '" + plat::shown(path) + "': " + std::strerror(error),
        plat::kStatusFailed,
        "\n\n\n         " + std::string(file) + " cannot be read: " + std::strerror(error) + ".\n"};
}

// The file is not one for this mode: it needs `bytes` of `blocks` images, `but` ...
plat::Refusal not_sprite_file(const char* file, const std::string& path, const Run& g,
                              unsigned bytes, int blocks, const std::string& but) {
    const std::string needs =
        "it needs " + std::to_string(bytes) + " bytes of " + count_word(blocks) + " images";
    return {"the sprite file '" + plat::shown(path) + "' is not one for " + mode_of(g) + ": " +
                needs + ", " + but,
            plat::kStatusFailed,
            "\n\n\n         " + std::string(file) + " is not a sprite file for " + mode_of(g) +
                ":\n         " + needs + ",\n         " + but + ".\n"};
}

int word(const plat::Image& b, int at) {
    return b[at] | (b[at + 1] << 8);
}

// The bytes of all the blocks the program reads, in this mode.
unsigned sprite_file_size(const Run& g) {
    const int n = std::clamp(g.prog.sprite_blocks, 0, 10);
    const int planes = g.io.gfx().planes();
    const auto rects = sprite_rects(g.geo);
    unsigned total = 0;
    for (int i = 0; i < n; ++i) total += block_size(rects[i], planes);
    return total;
}

}  // namespace

std::optional<std::string> find_sprite_file(const char* file, const plat::Adapter& a) {
    if (there(file)) return std::string(file);
    if (const auto beside = data_beside_program()) {
        const fs::path p = *beside / a.data_dir / file;
        if (there(p)) return p.string();
    }
    const fs::path installed = fs::path(BILLIARD_DATA_INSTALLED) / a.data_dir / file;
    if (there(installed)) return installed.string();
    return std::nullopt;
}

const char* sprite_file_name(const plat::Adapter& a) {
    if (a.kind == plat::AdapterKind::refused) return nullptr;
    return a.kind == plat::AdapterKind::mono ? "mono.dat" : "color.dat";
}

plat::Result<> load_sprites(Run& g, const std::string& path, const char* file) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return cannot_read(file, path, errno);
    // The blocks need no more than this; a shorter file is read to its end, so that
    // the message can say how many bytes it has.
    std::vector<std::uint8_t> data(sprite_file_size(g));
    const std::size_t got = std::fread(data.data(), 1, data.size(), f);
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    if (failed) return cannot_read(file, path, error);
    data.resize(got);
    return load_sprites(g, std::span<const std::uint8_t>(data), file, path);
}

plat::Result<> load_sprites(Run& g, std::span<const std::uint8_t> data, const char* file,
                            const std::string& path) {
    const int n = std::clamp(g.prog.sprite_blocks, 0, 10);
    const int planes = g.io.gfx().planes();
    const auto rects = sprite_rects(g.geo);
    const unsigned total = sprite_file_size(g);

    Sprites s;
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t size = block_size(rects[i], planes);
        if (data.size() - at < size)
            return not_sprite_file(file, path, g, total, n,
                                   "but it has only " + std::to_string(data.size()) + " bytes");
        // Decoded here, once, for every put to come.
        plat::Image& b = s.block[i];
        b = plat::Image(std::vector<std::uint8_t>(data.begin() + at, data.begin() + at + size),
                        planes);
        at += size;
        if (word(b, 0) != rects[i].w() - 1 || word(b, 2) != rects[i].h() - 1)
            return not_sprite_file(
                file, path, g, total, n,
                "but image " + std::to_string(i + 1) + " is " + std::to_string(word(b, 0) + 1) +
                    " x " + std::to_string(word(b, 2) + 1) + " pixels instead of " +
                    std::to_string(rects[i].w()) + " x " + std::to_string(rects[i].h()));
    }

    g.spr = std::move(s);
    Sprites& p = g.spr;
    p.balls[1] = &p.block[0];
    p.pointball[0] = &p.block[1];
    p.pointball[1] = &p.block[2];
    p.balls[2] = p.balls[3] = &p.block[3];
    p.cursor = &p.block[4];
    p.masor[1] = &p.block[5];
    p.masor[0] = &p.block[6];
    p.fcursor1 = &p.block[7];
    p.fcursor2 = &p.block[8];
    p.eraser = n >= 10 ? &p.block[9] : nullptr;
    return {};
}

}  // namespace screen
