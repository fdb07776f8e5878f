// The sprite file reader on any bytes, for every display mode, with the two-player
// programs' ten blocks and the practice table's nine. The bytes are taken exactly when
// they hold every block with its own mode's width and height in its header: then the
// blocks are the file's first bytes in order; otherwise the message says why, fits the
// text screen, and the sprites are left as they were. Reading the same bytes from a
// file gives the same answer.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/mapping.h"
#include "programs/qorin3/qorin3.h"
#include "programs/vuzuvivi/vuzuvivi.h"
#include "screen/display.h"
#include "session/run.h"
#include "tests/fuzz/check.h"

namespace {

struct Setup {
    Setup(const char* adapter, const core::Program& program)
        : mode(adapter),
          file(std::string(adapter) == "herc" || std::string(adapter) == "egamono" ? "mono.dat"
                                                                                   : "color.dat"),
          prog(program) {
        const plat::Adapter& a = *plat::find_adapter(adapter);
        plat::BackendOptions opts;
        opts.name = "headless";
        io = std::make_unique<session::Console>(plat::open_backend(opts).value(), a);
        g = std::make_unique<session::Run>(*io, prog, rules);
        core::compute_geometry(g->geo, a.width, a.height, a.xasp, a.yasp);
        io->enter_graphics();
    }
    std::string mode;
    const char* file;
    const core::Program& prog;
    std::unique_ptr<session::Console> io;
    core::Rules rules;
    std::unique_ptr<session::Run> g;
};

std::vector<std::unique_ptr<Setup>>& setups() {
    static std::vector<std::unique_ptr<Setup>> all = [] {
        std::vector<std::unique_ptr<Setup>> v;
        for (const char* mode : {"vga", "ega", "ega64", "egamono", "herc"}) {
            v.push_back(std::make_unique<Setup>(mode, qorin3::program()));
            v.push_back(std::make_unique<Setup>(mode, vuzuvivi::program()));
        }
        return v;
    }();
    return all;
}

// A file holding the input, for the reader that takes a path.
const std::string& scratch_path() {
    static const std::string path = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path();
        return (dir / ("sprite_fuzz_" + std::to_string(::getpid()) + ".dat")).string();
    }();
    return path;
}

// A block: 6 bytes of header and spare, then `planes` planes of ceil(w / 8) bytes a row.
std::size_t block_bytes(const core::Rect& r, int planes) {
    return 6 + static_cast<std::size_t>(planes) * ((r.w() + 7) / 8) * r.h();
}

int word(std::span<const std::uint8_t> d, std::size_t at) {
    return d[at] | (d[at + 1] << 8);
}

// Every line of a message fits the 80 columns of the text screen.
bool fits_text_screen(const std::string& msg) {
    std::size_t start = 0;
    while (start <= msg.size()) {
        std::size_t nl = msg.find('\n', start);
        if (nl == std::string::npos) nl = msg.size();
        if (nl - start > 80) return false;
        start = nl + 1;
    }
    return true;
}

void check(Setup& s, std::span<const std::uint8_t> data, const plat::Result<>& from_file) {
    session::Run& g = *s.g;
    g.spr = session::Sprites{};
    const plat::Result<> r = screen::load_sprites(g, data, s.file, scratch_path());
    const std::string msg = r ? std::string() : r.refusal().screen;
    const std::string line = r ? std::string() : r.refusal().line;
    const std::string file_msg = from_file ? std::string() : from_file.refusal().screen;
    const std::string file_line = from_file ? std::string() : from_file.refusal().line;
    FUZZ_CHECK(msg == file_msg && line == file_line,
               s.mode + ": the bytes give '" + line + "', the file '" + file_line + "'");

    // What the file must hold: the blocks in order, each starting with w - 1 and h - 1
    // as 16-bit little-endian words.
    const auto rects = core::sprite_rects(g.geo);
    const int planes = s.io->adapter().planes;
    const int n = s.prog.sprite_blocks;
    std::size_t at = 0, total = 0;
    for (int i = 0; i < n; ++i) total += block_bytes(rects[i], planes);
    std::string why;  // the first thing wrong, as the message must say it
    for (int i = 0; i < n && why.empty(); ++i) {
        const std::size_t size = block_bytes(rects[i], planes);
        if (data.size() < at + size)
            why = "but it has only " + std::to_string(data.size()) + " bytes.";
        else if (word(data, at) != rects[i].w() - 1 || word(data, at + 2) != rects[i].h() - 1)
            why = "but image " + std::to_string(i + 1) + " is ";
        at += size;
    }

    const session::Sprites& spr = g.spr;
    if (!why.empty()) {
        FUZZ_CHECK(msg.find(why) != std::string::npos,
                   s.mode + ": '" + msg + "' lacks '" + why + "'");
        FUZZ_CHECK(msg.find(s.file) != std::string::npos, msg);
        FUZZ_CHECK(msg.find(s.mode) != std::string::npos, msg);
        FUZZ_CHECK(msg.find(std::to_string(total) + " bytes") != std::string::npos, msg);
        FUZZ_CHECK(fits_text_screen(msg), msg);
        FUZZ_CHECK(r.refusal().status == 1, line);
        FUZZ_CHECK(line.find(scratch_path()) != std::string::npos &&
                       line.find(why.substr(0, 12)) != std::string::npos,
                   s.mode + ": the line '" + line + "' lacks the path or '" + why + "'");
        FUZZ_CHECK(line.find('\n') == std::string::npos, line);
        FUZZ_CHECK(spr.cursor == nullptr && spr.balls[1] == nullptr, s.mode + ": kept a refusal");
        for (const plat::Image& b : spr.block) FUZZ_CHECK(b.empty(), s.mode + ": kept a block");
        return;
    }
    FUZZ_CHECK(r.ok(), s.mode + ": refused a good file: " + line);
    at = 0;
    for (int i = 0; i < 10; ++i) {
        const plat::Image& b = spr.block[i];
        if (i >= n) {
            FUZZ_CHECK(b.empty(), s.mode + ": block " + std::to_string(i) + " read");
            continue;
        }
        FUZZ_CHECK(b.size() == block_bytes(rects[i], planes) &&
                       std::equal(b.begin(), b.end(), data.begin() + at),
                   s.mode + ": block " + std::to_string(i) + " is not the file's bytes");
        at += b.size();
    }
    FUZZ_CHECK(spr.balls[1] == &spr.block[0] && spr.pointball[0] == &spr.block[1] &&
                   spr.pointball[1] == &spr.block[2] && spr.balls[2] == &spr.block[3] &&
                   spr.balls[3] == &spr.block[3] && spr.cursor == &spr.block[4] &&
                   spr.masor[1] == &spr.block[5] && spr.masor[0] == &spr.block[6] &&
                   spr.fcursor1 == &spr.block[7] && spr.fcursor2 == &spr.block[8],
               s.mode + ": images not in their blocks");
    FUZZ_CHECK(spr.eraser == (n >= 10 ? &spr.block[9] : nullptr), s.mode + ": score field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string& path = scratch_path();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr, path);
    FUZZ_CHECK(std::fwrite(data, 1, size, f) == size, path);
    std::fclose(f);
    for (auto& s : setups()) {
        s->g->spr = session::Sprites{};
        const plat::Result<> from_file = screen::load_sprites(*s->g, path, s->file);
        check(*s, bytes, from_file);
    }
    std::remove(path.c_str());
    return 0;
}
