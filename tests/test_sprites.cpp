// The sprite data files made for each display mode, and how the game finds and
// reads them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/mapping.h"
#include "platform/adapter.h"
#include "screen/display.h"
#include "session/run.h"
#include "tests/support/rig.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_all(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// One display mode as the description of the sprite files gives it: the block sizes
// in pixels, the ball radii and the file length.
struct ModeFile {
    const char* adapter;
    const char* dir;
    const char* file;
    int planes;
    bool mono;
    int ball_w, ball_h, masse_w, masse_h, cell_w, cell_h, field_w, field_h;
    int rr;
    double rry;
    int centre_row;  // the ball's centre row in its block: imy - trunc(imy - rry)
    unsigned ball_bytes, masse_bytes, cell_bytes, field_bytes, length;
};

const ModeFile kModes[] = {
    {"vga", "vga", "color.dat", 4,    false, 21,  21, 11,  11,  11,  16,
     101,   17,    10,          10.0, 10,    258, 94, 134, 890, 2636},
    {"ega", "ega", "color.dat", 4,    false, 21,  16, 11, 8,   11,  11,
     101,   13,    10,          7.75, 8,     198, 70, 94, 682, 2000},
    {"egamono", "egamono", "mono.dat", 4,    true, 21,  16, 11, 8,   11,  11,
     101,       13,        10,         7.75, 8,    198, 70, 94, 682, 2000},
    {"herc", "herc", "mono.dat", 1,    true, 23, 18, 11, 10,  12, 11,
     101,    13,     11,         8.25, 9,    60, 26, 28, 175, 583},
};

// One image block cut out of a file: width, height and its pixels decoded from the
// plane layout (plane k holds bit k, leftmost pixel in bit 7).
struct Block {
    int w = 0, h = 0;
    std::vector<int> px;
    int at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

Block decode(const Bytes& f, std::size_t off, int planes) {
    Block b;
    b.w = (f[off] | f[off + 1] << 8) + 1;
    b.h = (f[off + 2] | f[off + 3] << 8) + 1;
    const int bpl = (b.w + 7) / 8;
    b.px.assign(static_cast<std::size_t>(b.w) * b.h, 0);
    for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
            int c = 0;
            for (int k = 0; k < planes; ++k) {
                const std::uint8_t byte = f[off + 4 + (y * planes + k) * bpl + x / 8];
                if (byte & (0x80 >> (x % 8))) c |= 1 << k;
            }
            b.px[static_cast<std::size_t>(y) * b.w + x] = c;
        }
    return b;
}

// The ten blocks of a file, in file order, with their sizes taken from the table.
std::vector<Block> blocks_of(const ModeFile& m, const Bytes& f) {
    const unsigned sizes[10] = {m.ball_bytes, m.ball_bytes,  m.ball_bytes,  m.ball_bytes,
                                m.ball_bytes, m.masse_bytes, m.masse_bytes, m.cell_bytes,
                                m.cell_bytes, m.field_bytes};
    std::vector<Block> out;
    std::size_t off = 0;
    for (unsigned s : sizes) {
        out.push_back(decode(f, off, m.planes));
        off += s;
    }
    return out;
}

fs::path data_file(const ModeFile& m) {
    return fs::path(BILLIARD_DATA_DIR) / m.dir / m.file;
}

void PrintTo(const ModeFile& m, std::ostream* os) {
    *os << m.adapter;
}

class SpriteFile : public ::testing::TestWithParam<ModeFile> {
  protected:
    void SetUp() override {
        bytes = read_all(data_file(GetParam()));
        ASSERT_EQ(bytes.size(), GetParam().length) << data_file(GetParam());
        blocks = blocks_of(GetParam(), bytes);
    }
    Bytes bytes;
    std::vector<Block> blocks;
};

TEST_P(SpriteFile, HasTheTenBlocksOfItsModeBackToBack) {
    const ModeFile& m = GetParam();
    const int w[10] = {m.ball_w,  m.ball_w,  m.ball_w, m.ball_w, m.ball_w,
                       m.masse_w, m.masse_w, m.cell_w, m.cell_w, m.field_w};
    const int h[10] = {m.ball_h,  m.ball_h,  m.ball_h, m.ball_h, m.ball_h,
                       m.masse_h, m.masse_h, m.cell_h, m.cell_h, m.field_h};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(blocks[i].w, w[i]) << "block " << i + 1;
        EXPECT_EQ(blocks[i].h, h[i]) << "block " << i + 1;
    }
    // The sizes follow the image size formula: 6 + P * ceil(w / 8) * h.
    EXPECT_EQ(m.ball_bytes, 6u + m.planes * ((m.ball_w + 7) / 8) * m.ball_h);
    EXPECT_EQ(m.field_bytes, 6u + m.planes * ((m.field_w + 7) / 8) * m.field_h);
}

// Ball pictures and the cursor stay inside the ball's outline; colour balls cover it.
TEST_P(SpriteFile, BallsFillTheirEllipseAndNothingOutsideIt) {
    const ModeFile& m = GetParam();
    for (int i = 0; i < 5; ++i) {
        const Block& b = blocks[i];
        int lit = 0;
        for (int y = 0; y < b.h; ++y)
            for (int x = 0; x < b.w; ++x) {
                const double dx = x - m.rr, dy = y - m.centre_row;
                const double in = dx * dx / (m.rr * m.rr) + dy * dy / (m.rry * m.rry);
                const double out =
                    dx * dx / ((m.rr + 1.0) * (m.rr + 1.0)) + dy * dy / ((m.rry + 1) * (m.rry + 1));
                if (out > 1) {
                    EXPECT_EQ(b.at(x, y), 0) << "block " << i + 1 << " at " << x << "," << y;
                }
                if (in <= 1 && i < 4 && !m.mono) {
                    EXPECT_NE(b.at(x, y), 0) << "block " << i + 1 << " at " << x << "," << y;
                }
                lit += b.at(x, y) != 0;
            }
        EXPECT_GT(lit, 2 * m.rr) << "block " << i + 1;
    }
}

TEST_P(SpriteFile, TheBallsTellApartAndBallZeroRolls) {
    const ModeFile& m = GetParam();
    EXPECT_NE(blocks[1].px, blocks[2].px) << "ball 0's two frames";
    EXPECT_NE(blocks[0].px, blocks[1].px);
    EXPECT_NE(blocks[0].px, blocks[3].px);
    EXPECT_NE(blocks[1].px, blocks[3].px);
    // The two frames differ only in the small mark, not in the whole ball.
    int diff = 0;
    for (std::size_t k = 0; k < blocks[1].px.size(); ++k)
        diff += blocks[1].px[k] != blocks[2].px[k];
    EXPECT_LT(diff, m.ball_w * m.ball_h / 4);
    // Every picture put by XOR uses only the colours the mode has.
    const int maxc = m.mono ? 1 : 15;
    for (int i = 0; i < 10; ++i)
        for (int c : blocks[i].px) EXPECT_LE(c, maxc) << "block " << i + 1;
}

// The cursor is a ring of the ball's size, open inside, with its centre pixel marked.
TEST_P(SpriteFile, CursorIsARingWithAMarkedCentre) {
    const ModeFile& m = GetParam();
    const Block& c = blocks[4];
    EXPECT_NE(c.at(0, m.centre_row), 0);
    EXPECT_NE(c.at(2 * m.rr, m.centre_row), 0);
    EXPECT_NE(c.at(m.rr, m.centre_row), 0);
    EXPECT_EQ(c.at(m.rr + m.rr / 2, m.centre_row + 2), 0);
}

// The copied blocks: an empty gauge cell is dark inside, a filled one bright, and the
// score field is light where its black digits go.
TEST_P(SpriteFile, GaugeCellsAndScoreField) {
    const ModeFile& m = GetParam();
    const Block &empty = blocks[7], &filled = blocks[8], &field = blocks[9];
    EXPECT_EQ(empty.at(empty.w / 2, empty.h / 2), 0);
    EXPECT_NE(filled.at(filled.w / 2, filled.h / 2), 0);
    EXPECT_NE(empty.at(0, 0), 0) << "the empty cell has a frame";
    // Score texts start 10 pixels right and 3 or 4 pixels below the field's corner.
    for (int y = 3; y <= 10; ++y)
        for (int x = 11; x < 11 + 3 * 8; ++x) {
            const int c = field.at(x, y);
            if (m.mono)
                EXPECT_EQ(c, 1);
            else
                EXPECT_TRUE(c == 7 || c == 15) << x << "," << y << ": " << c;
        }
}

INSTANTIATE_TEST_SUITE_P(SpriteModes, SpriteFile, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.adapter); });

// On a colour screen a ball is put by XOR onto the green cloth (2): its pixels are the
// colour to show XOR 2.
TEST(SpriteColours, BallsShowTheirColoursOnTheGreenCloth) {
    for (const ModeFile& m : {kModes[0], kModes[1]}) {
        const auto bl = blocks_of(m, read_all(data_file(m)));
        const int cx = m.rr, cy = m.centre_row;
        EXPECT_EQ(bl[0].at(cx, cy) ^ 2, 14) << m.adapter << ": player 2's ball is yellow";
        EXPECT_EQ(bl[1].at(cx, cy) ^ 2, 15) << m.adapter << ": player 1's ball is white";
        EXPECT_EQ(bl[2].at(cx, cy) ^ 2, 15) << m.adapter << ": player 1's ball is white";
        const int red = bl[3].at(cx, cy) ^ 2;
        EXPECT_TRUE(red == 4 || red == 12) << m.adapter << ": red ball shows " << red;
        std::set<int> reds;
        for (int c : bl[3].px)
            if (c) reds.insert(c ^ 2);
        EXPECT_TRUE(reds.count(4) && reds.count(12)) << "a red ball shaded in both reds";
        // The cursor turns the cloth white (2 ^ 13) and the white spin disc green.
        EXPECT_EQ(bl[4].at(0, cy), 13);
    }
}

// The EGA with 64 KB reads the EGA file in four colours, keeping the two low bits of a
// pixel: a picture put by XOR on the cloth (2) shows (2 ^ p) & 3 there. Every ball,
// the cursor and both massé markers must still show: yellow and brown alone would
// come out as the cloth's own green.
TEST(SpriteColours, EveryPictureShowsOnTheClothInFourColours) {
    const ModeFile& m = kModes[1];
    ASSERT_STREQ(plat::find_adapter("ega64")->data_dir, m.dir);
    const auto bl = blocks_of(m, read_all(data_file(m)));
    for (int i = 0; i < 7; ++i) {
        int shown = 0, drawn = 0;
        for (int p : bl[static_cast<std::size_t>(i)].px) {
            drawn += p != 0;
            shown += p != 0 && ((2 ^ p) & 3) != 2;
        }
        const int need = i < 5 ? 2 * m.rr : m.rr;
        EXPECT_GT(shown, need) << "block " << i + 1 << ": " << shown << " of " << drawn
                               << " pixels show in four colours";
    }
}

// --- loading -----------------------------------------------------------------------

struct Harness {
    explicit Harness(const char* adapter, int blocks = 10) : a(*plat::find_adapter(adapter)) {
        io = std::make_unique<session::Console>(rig::headless(), a);
        prog.sprite_blocks = blocks;
        g = std::make_unique<session::Run>(*io, prog, rules);
        core::compute_geometry(g->geo, a.width, a.height, a.xasp, a.yasp);
        io->enter_graphics();
    }
    const plat::Adapter& a;
    std::unique_ptr<session::Console> io;
    core::Program prog;
    core::Rules rules;
    std::unique_ptr<session::Run> g;
};

class SpriteLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("sprites_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        vga = read_all(data_file(kModes[0]));
        ASSERT_EQ(vga.size(), 2636u);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path put(const Bytes& b) {
        const fs::path p = dir / "color.dat";
        write_all(p, b);
        return p;
    }
    fs::path dir;
    Bytes vga;
};

TEST_F(SpriteLoad, ReadsEveryModesOwnFile) {
    for (const ModeFile& m : kModes) {
        Harness h(m.adapter);
        const Bytes f = read_all(data_file(m));
        EXPECT_TRUE(screen::load_sprites(*h.g, data_file(m).string(), m.file)) << m.adapter;
        const session::Sprites& s = h.g->spr;
        ASSERT_NE(s.eraser, nullptr);
        EXPECT_EQ(s.balls[1], &s.block[0]);
        EXPECT_EQ(s.pointball[0], &s.block[1]);
        EXPECT_EQ(s.pointball[1], &s.block[2]);
        EXPECT_EQ(s.balls[2], &s.block[3]);
        EXPECT_EQ(s.balls[3], s.balls[2]);
        EXPECT_EQ(s.cursor, &s.block[4]);
        EXPECT_EQ(s.masor[1], &s.block[5]);
        EXPECT_EQ(s.masor[0], &s.block[6]);
        EXPECT_EQ(s.fcursor1, &s.block[7]);
        EXPECT_EQ(s.fcursor2, &s.block[8]);
        EXPECT_EQ(s.eraser, &s.block[9]);
        // The blocks are the file's bytes in order.
        Bytes joined;
        for (const auto& b : s.block) joined.insert(joined.end(), b.begin(), b.end());
        EXPECT_EQ(joined, f) << m.adapter;
    }
}

TEST_F(SpriteLoad, AcceptsALongerFile) {
    Bytes longer = vga;
    longer.resize(vga.size() + 100, 0xAB);
    Harness h("vga");
    EXPECT_TRUE(screen::load_sprites(*h.g, put(longer).string(), "color.dat"));
    EXPECT_EQ(h.g->spr.block[9].size(), 890u);
}

// What a refusal must say, on the text screen and in its one line with the file's path:
// the file, the mode and the size it needs; status 1.
void expect_refusal(const plat::Result<>& r, const std::string& path, const char* mode,
                    const char* size, const char* bytes) {
    ASSERT_FALSE(r);
    const std::string& msg = r.refusal().screen;
    const std::string& line = r.refusal().line;
    EXPECT_EQ(r.refusal().status, 1);
    EXPECT_EQ(line.rfind("the sprite file '" + path + "' is not one for " + mode + " " + size +
                             ": it needs " + bytes + " bytes of ",
                         0),
              0u)
        << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_NE(msg.find("color.dat"), std::string::npos) << msg;
    EXPECT_NE(msg.find(mode), std::string::npos) << msg;
    EXPECT_NE(msg.find(size), std::string::npos) << msg;
    EXPECT_NE(msg.find(bytes), std::string::npos) << msg;
    // It fits the 80-column text screen.
    std::size_t start = 0;
    while (start < msg.size()) {
        std::size_t nl = msg.find('\n', start);
        if (nl == std::string::npos) nl = msg.size();
        EXPECT_LE(nl - start, 80u) << msg;
        start = nl + 1;
    }
}

TEST_F(SpriteLoad, RefusesAFileTooShortForTheMode) {
    struct Case {
        const char* mode;
        std::size_t len;
        const char *size, *bytes;
    };
    // The last block cut short, an EGA file on VGA, a Hercules file on EGA, nothing.
    for (const Case c :
         {Case{"vga", 2635, "640 x 480", "2636"}, Case{"vga", 2000, "640 x 480", "2636"},
          Case{"ega", 583, "640 x 350", "2000"}, Case{"vga", 0, "640 x 480", "2636"}}) {
        Harness h(c.mode);
        Bytes b = vga;
        b.resize(c.len);
        const fs::path p = put(b);
        expect_refusal(screen::load_sprites(*h.g, p.string(), "color.dat"), p.string(), c.mode,
                       c.size, c.bytes);
        EXPECT_EQ(h.g->spr.cursor, nullptr);
    }
}

TEST_F(SpriteLoad, RefusesABlockWhoseHeaderIsNotTheModes) {
    for (std::size_t at : {std::size_t{0}, std::size_t{2 * 258 + 2}, std::size_t{2636 - 890}}) {
        Harness h("vga");
        Bytes b = vga;
        b[at] ^= 0x04;  // width or height word off by four
        const fs::path p = put(b);
        expect_refusal(screen::load_sprites(*h.g, p.string(), "color.dat"), p.string(), "vga",
                       "640 x 480", "2636");
        EXPECT_EQ(h.g->spr.cursor, nullptr);
    }
    // A VGA file on an EGA screen: the first block's height is already wrong.
    Harness h("ega");
    const fs::path p = put(vga);
    expect_refusal(screen::load_sprites(*h.g, p.string(), "color.dat"), p.string(), "ega",
                   "640 x 350", "2000");
}

TEST_F(SpriteLoad, RefusesAFileThatCannotBeRead) {
    Harness h("vga");
    fs::create_directories(dir / "adir");
    for (const auto& [path, reason] : {std::pair{dir / "none", "No such file or directory"},
                                       std::pair{dir / "adir", "Is a directory"}}) {
        const plat::Result<> r = screen::load_sprites(*h.g, path.string(), "color.dat");
        ASSERT_FALSE(r) << path;
        EXPECT_EQ(r.refusal().status, 1);
        EXPECT_EQ(r.refusal().screen,
                  std::string("\n\n\n         color.dat cannot be read: ") + reason + ".\n");
        EXPECT_EQ(r.refusal().line,
                  "cannot read the sprite file '" + path.string() + "': " + reason);
    }
}

// The practice table reads nine blocks: a file without the score field serves it,
// not the two-player programs.
TEST_F(SpriteLoad, PracticeTableReadsNineBlocks) {
    Bytes nine = vga;
    nine.resize(2636 - 890);
    const fs::path p = put(nine);
    Harness practice("vga", 9);
    EXPECT_TRUE(screen::load_sprites(*practice.g, p.string(), "color.dat"));
    EXPECT_EQ(practice.g->spr.eraser, nullptr);
    EXPECT_EQ(practice.g->spr.fcursor2, &practice.g->spr.block[8]);
    Harness match("vga", 10);
    expect_refusal(screen::load_sprites(*match.g, p.string(), "color.dat"), p.string(), "vga",
                   "640 x 480", "2636");
}

// --- finding -----------------------------------------------------------------------

class SpriteFind : public ::testing::Test {
  protected:
    void SetUp() override {
        old = fs::current_path();
        dir = fs::temp_directory_path() / ("spritefind_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(old);
        fs::remove_all(dir);
    }
    fs::path old, dir;
};

TEST_F(SpriteFind, PrefersTheCurrentDirectory) {
    write_all(dir / "color.dat", Bytes(10, 0));
    const auto found = screen::find_sprite_file("color.dat", *plat::find_adapter("vga"));
    ASSERT_TRUE(found);
    EXPECT_TRUE(fs::equivalent(*found, dir / "color.dat")) << *found;
}

TEST_F(SpriteFind, FallsBackToTheModesDataFolder) {
    for (const ModeFile& m : kModes) {
        const auto found = screen::find_sprite_file(m.file, *plat::find_adapter(m.adapter));
        ASSERT_TRUE(found) << m.adapter;
        EXPECT_TRUE(fs::equivalent(*found, data_file(m))) << *found;
    }
    // EGA with 64 KB shares the EGA colour file.
    const auto ega64 = screen::find_sprite_file("color.dat", *plat::find_adapter("ega64"));
    ASSERT_TRUE(ega64);
    EXPECT_TRUE(fs::equivalent(*ega64, data_file(kModes[1])));
}

// What stands in the current folder under that name is taken, even where it cannot be
// read (a folder here): the reading then says why, rather than a file of the data folder
// being used behind the player's back.
TEST_F(SpriteFind, TakesWhatIsThereAndFindsNothingUnknown) {
    fs::create_directories(dir / "mono.dat");
    const auto found = screen::find_sprite_file("mono.dat", *plat::find_adapter("herc"));
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "mono.dat");
    EXPECT_FALSE(screen::find_sprite_file("nosuch.dat", *plat::find_adapter("vga")));
}

}  // namespace
