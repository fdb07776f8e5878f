// Screenshots: palettes, the text and graphics screens as pictures, PNG files; and the
// font embedding tool on fonts made up here.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/adapter.h"
#include "platform/fonts.h"
#include "platform/framebuffer.h"
#include "platform/png.h"
#include "platform/screenshot.h"
#include "platform/textscreen.h"

using plat::Rgb;

namespace {

// The expected colour is written 0xRRGGBB. Shifts bind tighter than &, so 0x123456 gives r 0x12, g
// 0x34 and b 0x56.
bool same(Rgb a, std::uint32_t hex) {
    return a.r == (hex >> 16 & 0xFF) && a.g == (hex >> 8 & 0xFF) && a.b == (hex & 0xFF);
}

// Builds a name from the base, the run's seed and the running test's name, so two tests using the
// same base do not collide. It creates nothing. It must be called from inside a test, as
// current_test_info() is null outside one.
std::filesystem::path temp_path(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           (name + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

// Pixels are stored row by row from the top: (x, y) is at y * w + x. read_png lets libpng write
// raw bytes into rgb, so Rgb has to stay three bytes in the order r, g, b without padding.
struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb> rgb;
};

// Read a PNG back with libpng's simplified interface, as 8-bit RGB.
bool read_png(const std::string& path, Picture& pic, png_uint_32* format = nullptr) {
    png_image img{};
    // libpng refuses an image whose version field is not set before the read begins.
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    // Between the two read calls, img.format describes what the file stores. It has to be copied
    // before the next line overwrites it with the layout wanted for the output.
    if (format) *format = img.format;
    img.format = PNG_FORMAT_RGB;
    pic.w = static_cast<int>(img.width);
    pic.h = static_cast<int>(img.height);
    // Must come before the finish call, which fills this buffer: w * h pixels of 3 bytes. The row
    // stride of 0 passed there means rows packed without gaps.
    pic.rgb.resize(static_cast<std::size_t>(pic.w) * pic.h);
    const bool ok = png_image_finish_read(&img, nullptr, pic.rgb.data(), 0, nullptr) != 0;
    png_image_free(&img);
    return ok;
}

}  // namespace

TEST(PngPalette, StandardColoursAndModePalettes) {
    const std::uint32_t want[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                    0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                    0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(same(plat::kPalette16[i], want[i])) << i;

    const auto vga = plat::mode_palette(*plat::find_adapter("vga"));
    ASSERT_EQ(vga.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(same(vga[i], want[i])) << i;

    // Both modes still return 16 entries, but only black at 0 and white at 1 are checked. The size
    // assertion comes first so that the indexing stays in range.
    for (const char* mono : {"egamono", "herc"}) {
        const auto p = plat::mode_palette(*plat::find_adapter(mono));
        ASSERT_EQ(p.size(), 16u);
        EXPECT_TRUE(same(p[0], 0x000000)) << mono;
        EXPECT_TRUE(same(p[1], 0xFFFFFF)) << mono;
    }
    // Entry 3 is white here, whereas the 16-colour table has 0x00AAAA at that place, so returning
    // the standard palette for this adapter would fail the test.
    const auto e64 = plat::mode_palette(*plat::find_adapter("ega64"));
    ASSERT_EQ(e64.size(), 16u);
    EXPECT_TRUE(same(e64[0], 0x000000));
    EXPECT_TRUE(same(e64[1], 0x0000AA));
    EXPECT_TRUE(same(e64[2], 0x00AA00));
    EXPECT_TRUE(same(e64[3], 0xFFFFFF));
}

TEST(PngRender, GraphicsInTheModesPalette) {
    const plat::Adapter& herc = *plat::find_adapter("herc");
    plat::Framebuffer fb;
    fb.init(herc);
    // The last pixel of a 720 x 348 screen: 347 * 720 + 719 = 250559, the final index of 250560. A
    // wrong row length or a lost last row would therefore show in rgb.back().
    fb.put_pixel(719, 347, 1);
    const auto rgb = plat::render_graphics(fb, herc);
    ASSERT_EQ(rgb.size(), 720u * 348u);
    EXPECT_TRUE(same(rgb.back(), 0xFFFFFF));
    EXPECT_TRUE(same(rgb[0], 0x000000));

    const plat::Adapter& ega64 = *plat::find_adapter("ega64");
    // The same framebuffer is initialised again for another mode, so its size must follow the new
    // adapter: 640 x 350 and not 720 x 348.
    fb.init(ega64);
    // Two neighbouring pixels get different colours, so a picture shifted or mirrored by a pixel
    // would not match.
    fb.put_pixel(3, 0, 3);
    fb.put_pixel(4, 0, 2);
    const auto e = plat::render_graphics(fb, ega64);
    ASSERT_EQ(e.size(), 640u * 350u);
    EXPECT_TRUE(same(e[3], 0xFFFFFF));
    EXPECT_TRUE(same(e[4], 0x00AA00));
}

TEST(PngRender, TextScreenInGreyCells) {
    plat::TextScreen u;
    // Column 3, row 2, both counted from 1: the checks below look for the text at zero-based
    // column 2 and row 1.
    u.move_cursor(3, 2);
    u.put("Hi");
    const auto rgb = plat::render_text(u);
    ASSERT_EQ(rgb.size(), 640u * 400u);
    for (int ch = 0; ch < 2; ++ch) {
        const std::uint8_t* g = plat::glyph8x16(static_cast<unsigned char>("Hi"[ch]));
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < 8; ++i) {
                // Cells are 8 wide and 16 high, so 80 x 25 of them make 640 x 400. The top left
                // pixel of 'H' is at x = 16, y = 16, which is index 16 * 640 + 16 = 10256.
                const Rgb p = rgb[(16 + j) * 640 + (2 + ch) * 8 + i];
                // Bit 7 of a glyph row is its leftmost pixel. Set bits must be grey 0xAAAAAA and
                // clear ones black.
                ASSERT_TRUE(same(p, (g[j] >> (7 - i)) & 1 ? 0xAAAAAA : 0x000000))
                    << ch << " " << i << "," << j;
            }
    }
    // Nothing else is lit: no cursor, no other cells.
    int lit = 0;
    for (const Rgb& p : rgb) lit += !same(p, 0x000000);
    int bits = 0;
    for (const char c : {'H', 'i'})
        for (int j = 0; j < 16; ++j)
            bits += __builtin_popcount(plat::glyph8x16(static_cast<unsigned char>(c))[j]);
    // The loop above has matched each pixel of the two glyphs, so an equal count leaves no room
    // for a lit pixel elsewhere.
    EXPECT_EQ(lit, bits);
}

TEST(PngFile, WrittenAndReadBack) {
    const std::string path = temp_path("shot").string() + ".png";
    // Width and height differ so that swapping them would show. The three coloured pixels are the
    // first, the last (index 20) and row 1, column 3 (index 1 * 7 + 3 = 10).
    std::vector<Rgb> rgb(7 * 3, Rgb{0, 0, 0});
    rgb[0] = {0xFF, 0x55, 0x55};
    rgb[7 * 3 - 1] = {0x00, 0xAA, 0xAA};
    rgb[1 * 7 + 3] = {0x12, 0x34, 0x56};
    ASSERT_TRUE(plat::write_png(path, 7, 3, rgb));
    Picture pic;
    png_uint_32 format = 0;
    ASSERT_TRUE(read_png(path, pic, &format));
    // The format read from the file has to be plain 8-bit RGB, with no alpha, colour map or 16-bit
    // samples.
    EXPECT_EQ(format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    EXPECT_EQ(pic.w, 7);
    EXPECT_EQ(pic.h, 3);
    EXPECT_TRUE(same(pic.rgb[0], 0xFF5555));
    EXPECT_TRUE(same(pic.rgb[10], 0x123456));
    EXPECT_TRUE(same(pic.rgb[20], 0x00AAAA));
    EXPECT_TRUE(same(pic.rgb[1], 0x000000));
    std::filesystem::remove(path);
}

TEST(PngFile, FailuresReturnFalseAndLeaveNoFile) {
    const std::string path = temp_path("bad").string() + ".png";
    std::vector<Rgb> rgb(4, Rgb{1, 2, 3});
    EXPECT_FALSE(plat::write_png(path, 3, 3, rgb));  // too few pixels
    EXPECT_FALSE(plat::write_png(path, 0, 4, rgb));
    // The product of -2 and -2 is 4, which matches the number of pixels given, so a check of the
    // count alone would let this through. The signs must be checked too.
    EXPECT_FALSE(plat::write_png(path, -2, -2, rgb));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(plat::write_png("/nonexistent-dir/x/shot.png", 2, 2, rgb));
    // The path is an existing folder, which cannot be opened as a file for writing.
    EXPECT_FALSE(plat::write_png(std::filesystem::temp_directory_path().string(), 2, 2, rgb));
}

// --- the font embedding tool ---

namespace {

const std::string kTool = std::string(BILLIARD_BIN_DIR) + "/../assets/embed_font";

void write_file(const std::filesystem::path& p, const std::vector<std::uint8_t>& d) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), d.size());
}

// Least significant byte first, as PSF2 headers need: 32 becomes 20 00 00 00 in hex.
void le32(std::vector<std::uint8_t>& d, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The rows the generated table `name` holds for code c.
std::vector<unsigned> table_row(const std::filesystem::path& out, const std::string& name, int c) {
    // Relies on the layout of the generated source: the line that opens the table, then one line
    // per code starting at 0. A change to the tool's output format has to be matched here.
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("const std::uint8_t " + name + "[", 0) == 0) break;
    // Reads c + 1 lines, since the first holds code 0: for 'A' (65) the 66th line is kept.
    for (int i = 0; i <= c; ++i) std::getline(in, line);
    std::vector<unsigned> rows;
    // Each 0x on the line counts as a row byte, so a hex number in a trailing comment would be
    // taken as one more row.
    for (std::size_t p = line.find("0x"); p != std::string::npos; p = line.find("0x", p + 2))
        rows.push_back(static_cast<unsigned>(std::strtoul(line.c_str() + p, nullptr, 16)));
    return rows;
}

}  // namespace

namespace {

// An environment variable set for one test and put back afterwards.
struct EnvVar {
    std::string name;
    // Empty when the variable was not set, which the destructor must tell apart from a variable
    // set to an empty string.
    std::optional<std::string> old;
    EnvVar(std::string n, const std::string& value) : name(std::move(n)) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid afterwards. tzset then makes a changed TZ take effect for
        // local times.
        if (const char* v = std::getenv(name.c_str())) old = v;
        ::setenv(name.c_str(), value.c_str(), 1);
        ::tzset();
    }
    // Objects in one scope are destroyed in reverse order, so when a test sets the same variable
    // twice, the later one puts back the earlier value and the earlier one puts back the original.
    ~EnvVar() {
        if (old)
            ::setenv(name.c_str(), old->c_str(), 1);
        else
            ::unsetenv(name.c_str());
        ::tzset();
    }
};

void touch(const std::filesystem::path& p) {
    std::ofstream(p) << "x";
}

}  // namespace

TEST(Screenshot, NamedAfterTheProgramAndTheTime) {
    // The file name holds a local time, so the zone is fixed to make the expected names the same
    // on any machine.
    const EnvVar tz("TZ", "UTC");
    const auto dir = temp_path("shots");
    std::filesystem::create_directories(dir);
    // 1798142034 s after the epoch is 2026-12-24 19:53:54 UTC.
    const std::time_t t = 1798142034;
    const std::string first = (dir / "qorin3-20261224-195354.png").string();
    EXPECT_EQ(plat::picture_path(dir.string(), "qorin3", t), first);
    // Only the existence of the file matters: with the plain name taken, the next call must add
    // -2, and once that is taken too, -3.
    touch(first);
    EXPECT_EQ(plat::picture_path(dir.string(), "qorin3", t),
              (dir / "qorin3-20261224-195354-2.png").string());
    touch(dir / "qorin3-20261224-195354-2.png");
    EXPECT_EQ(plat::picture_path(dir.string(), "qorin3", t),
              (dir / "qorin3-20261224-195354-3.png").string());
    // 61 seconds after 19:53:54 is 19:54:55. That name is free, so it has no suffix.
    EXPECT_EQ(plat::picture_path(dir.string(), "dorva", t + 61),
              (dir / "dorva-20261224-195455.png").string());
    std::filesystem::remove_all(dir);
}

TEST(Screenshot, ThePicturesFolder) {
    namespace fs = std::filesystem;
    const auto root = temp_path("pictures");
    // The space in the last folder's name checks that the line printed by xdg-user-dir is taken
    // whole and not cut at a blank.
    const fs::path bin = root / "bin", home = root / "home", xdg = root / "xdg pics";
    fs::create_directories(bin);
    fs::create_directories(home);
    // A stand-in for xdg-user-dir that prints what the file `answer` holds.
    {
        // The inner block closes the stream before the script is run: its text must be on disk,
        // and Linux refuses to execute a file still open for writing.
        std::ofstream f(bin / "xdg-user-dir");
        f << "#!/bin/sh\n[ \"$1\" = PICTURES ] && cat \"" << (root / "answer").string() << "\"\n";
    }
    fs::permissions(bin / "xdg-user-dir", fs::perms::owner_all);
    const EnvVar path("PATH", bin.string() + ":/usr/bin:/bin");
    const EnvVar home_var("HOME", home.string());
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
    // next call of pictures_folder() sees the new text.
    const auto answer = [&](const std::string& text) { std::ofstream(root / "answer") << text; };
    answer(xdg.string() + "\n");

    // A folder it names that does not exist, and no ~/Pictures: HOME.
    EXPECT_EQ(plat::pictures_folder(), home.string());
    fs::create_directories(home / "Pictures");
    EXPECT_EQ(plat::pictures_folder(), (home / "Pictures").string());
    fs::create_directories(xdg);
    EXPECT_EQ(plat::pictures_folder(), xdg.string());
    // Not set up, xdg-user-dir names HOME itself (with a slash or without): ~/Pictures.
    for (const std::string& named : {home.string(), home.string() + "/"}) {
        // A plain HOME must not count as a pictures folder while ~/Pictures exists, even though
        // the folder named does exist.
        answer(named + "\n");
        EXPECT_EQ(plat::pictures_folder(), (home / "Pictures").string()) << named;
    }
    fs::remove(home / "Pictures");
    EXPECT_EQ(plat::pictures_folder(), home.string());
    // No xdg-user-dir at all.
    fs::create_directories(home / "Pictures");
    fs::remove(bin / "xdg-user-dir");
    const EnvVar bare_path("PATH", bin.string());
    EXPECT_EQ(plat::pictures_folder(), (home / "Pictures").string());
    // No HOME folder: the current folder.
    const EnvVar no_home("HOME", (root / "gone").string());
    EXPECT_EQ(plat::pictures_folder(), ".");
    fs::remove_all(root);
}

// The pictures of one run: xdg-user-dir is asked once, however many are taken, and past
// the most a run takes, one line says so and the rest say nothing and write nothing.
TEST(Screenshot, OneRunAsksForTheFolderOnceAndTakesAtMostItsBound) {
    namespace fs = std::filesystem;
    const auto root = temp_path("bound");
    const fs::path bin = root / "bin", home = root / "home", pics = root / "pics";
    fs::create_directories(bin);
    fs::create_directories(home);
    fs::create_directories(pics);
    {
        std::ofstream f(bin / "xdg-user-dir");
        // Each run of the script adds a line to `asked` before printing the folder, so the number
        // of lines is the number of times it was started.
        f << "#!/bin/sh\necho asked >>\"" << (root / "asked").string() << "\"\necho \""
          << pics.string() << "\"\n";
    }
    fs::permissions(bin / "xdg-user-dir", fs::perms::owner_all);
    const EnvVar path("PATH", bin.string() + ":/usr/bin:/bin");
    const EnvVar home_var("HOME", home.string());
    plat::Screen screen;
    plat::Pictures run;
    for (int i = 1; i <= plat::Pictures::kMost; ++i) {
        const auto r = run.take(screen, "dorva");
        ASSERT_TRUE(r.ok()) << i << ": " << r.refusal().line;
        EXPECT_EQ(fs::path(*r).parent_path(), pics);
    }
    // The first picture past the bound is refused with a message. The three after it are refused
    // too, but with an empty line, so holding the key down does not repeat the message.
    const auto over = run.take(screen, "dorva");
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.refusal().line, "F12 takes at most 100 pictures a run: no more are taken");
    for (int i = 0; i < 3; ++i) {
        const auto again = run.take(screen, "dorva");
        ASSERT_FALSE(again.ok());
        EXPECT_EQ(again.refusal().line, "");
    }
    const auto count = std::distance(fs::directory_iterator(pics), fs::directory_iterator());
    EXPECT_EQ(count, 100);
    std::ifstream asked(root / "asked");
    std::string line;
    int n = 0;
    while (std::getline(asked, line)) ++n;
    // One line after 104 calls of take(): the folder found for the first picture is kept in `run`
    // for the rest.
    EXPECT_EQ(n, 1);
    fs::remove_all(root);
}

TEST(Screenshot, TheScreenAtItsOwnResolution) {
    namespace fs = std::filesystem;
    const auto home = temp_path("shot_home");
    fs::create_directories(home / "Pictures");
    const EnvVar home_var("HOME", home.string());
    const EnvVar path("PATH", "/nonexistent");  // no xdg-user-dir: ~/Pictures
    plat::Screen screen;
    screen.text.put("HELLO");
    auto text = plat::take_screenshot(screen, "vuzuvivi");
    ASSERT_TRUE(text.ok()) << text.refusal().line;
    EXPECT_EQ(fs::path(*text).parent_path(), home / "Pictures");
    EXPECT_EQ(fs::path(*text).filename().string().rfind("vuzuvivi-", 0), 0u);
    Picture pic;
    ASSERT_TRUE(read_png(*text, pic));
    EXPECT_EQ(pic.w, 640);
    EXPECT_EQ(pic.h, 400);

    // The framebuffer, the mode and the graphics flag are set together, since the picture's size
    // and colours depend on them. The text put earlier stays in the screen but must not affect
    // this picture.
    screen.fb.init(*plat::find_adapter("herc"));
    screen.mode = plat::find_adapter("herc");
    screen.graphics = true;
    screen.fb.put_pixel(719, 347, 1);
    auto gfx = plat::take_screenshot(screen, "vuzuvivi");
    ASSERT_TRUE(gfx.ok()) << gfx.refusal().line;
    EXPECT_NE(*gfx, *text);  // the same second: a name of its own
    ASSERT_TRUE(read_png(*gfx, pic));
    EXPECT_EQ(pic.w, 720);
    EXPECT_EQ(pic.h, 348);
    EXPECT_TRUE(same(pic.rgb.back(), 0xFFFFFF));
    EXPECT_TRUE(same(pic.rgb.front(), 0x000000));

    EXPECT_FALSE(plat::write_screen_png(screen, (home / "missing" / "x.png").string()));
    fs::remove_all(home);
}

TEST(FontTool, ReadsPsf2AndPsf1UnicodeTables) {
    const auto dir = temp_path("fonts");
    std::filesystem::create_directories(dir);
    // PSF2, three 8 x 8 glyphs (rows 0x11.., 0x22.., 0x33..): glyph 0 is 'A' and, only
    // inside a sequence, 'B'; glyph 1 is e acute (UTF-8 C3 A9) and the euro sign;
    // glyph 2 has no code point.
    std::vector<std::uint8_t> f2 = {0x72, 0xb5, 0x4a, 0x86};
    // The rest of the PSF2 header: version 0, header size 32 (the magic and seven numbers of 4
    // bytes), flag 1 for a Unicode table, 3 glyphs, 8 bytes per glyph, height 8, width 8.
    for (std::uint32_t v : {0u, 32u, 1u, 3u, 8u, 8u, 8u}) le32(f2, v);
    for (int g = 0; g < 3; ++g)
        for (int r = 0; r < 8; ++r) f2.push_back(static_cast<std::uint8_t>(0x11 * (g + 1) + r));
    // In the table 0xFF ends a glyph's entry and 0xFE starts a sequence, here 'B' with a combining
    // acute (CC 81). The last 0xFF is the empty entry of glyph 2.
    for (std::uint8_t b :
         {0x41, 0xFE, 0x42, 0xCC, 0x81, 0xFF, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xFF, 0xFF})
        f2.push_back(b);
    // PSF1 with 512 glyphs of 16 bytes and a table: glyph 5 is 'Z', glyph 300 is 'z'
    // and also 'Z', which glyph 5 already took.
    std::vector<std::uint8_t> f1 = {0x36, 0x04, 0x03, 16};
    // In the PSF1 mode byte 0x03, bit 0 means 512 glyphs and bit 1 a Unicode table. Row r of glyph
    // g is g + r cut to 8 bits, which tells neighbouring glyphs apart.
    for (int g = 0; g < 512; ++g)
        for (int r = 0; r < 16; ++r) f1.push_back(static_cast<std::uint8_t>(g + r));
    // PSF1 table entries are 16-bit codes, low byte first, ended by 0xFFFF. A glyph without a code
    // still needs its terminator, or the entries after it would belong to the wrong glyphs.
    for (int g = 0; g < 512; ++g) {
        auto u16 = [&](unsigned v) {
            f1.push_back(v & 0xFF);
            f1.push_back(v >> 8);
        };
        if (g == 5) u16('Z');
        if (g == 300) u16('z'), u16('Z');
        u16(0xFFFF);
    }
    write_file(dir / "f8.psf", f2);
    write_file(dir / "f16.psf", f1);
    const auto out = dir / "out.cpp";
    ASSERT_EQ(std::system((kTool + " " + (dir / "f8.psf").string() + " " +
                           (dir / "f16.psf").string() + " " + out.string())
                              .c_str()),
              0);
    EXPECT_EQ(table_row(out, "k8x8", 'A'),
              (std::vector<unsigned>{0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}));
    EXPECT_EQ(table_row(out, "k8x8", 0xE9),
              (std::vector<unsigned>{0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29}));
    // 'B' occurs only inside a sequence and 'C' nowhere, so both get blank rows instead of a
    // borrowed glyph.
    EXPECT_EQ(table_row(out, "k8x8", 'B'), std::vector<unsigned>(8, 0));
    EXPECT_EQ(table_row(out, "k8x8", 'C'), std::vector<unsigned>(8, 0));
    std::vector<unsigned> z(16), small_z(16);
    // 'Z' must keep the rows of glyph 5, 5 to 20, because the first glyph to claim a code wins.
    // 'z' comes from glyph 300, whose rows start at 300 & 0xFF = 44.
    for (int r = 0; r < 16; ++r) z[r] = 5 + r, small_z[r] = (300 + r) & 0xFF;
    EXPECT_EQ(table_row(out, "k8x16", 'Z'), z);
    EXPECT_EQ(table_row(out, "k8x16", 'z'), small_z);
    EXPECT_EQ(table_row(out, "k8x16", 'Y'), std::vector<unsigned>(16, 0));
    std::filesystem::remove_all(dir);
}

TEST(FontTool, FailsOnAMissingOrForeignFont) {
    const auto dir = temp_path("badfonts");
    std::filesystem::create_directories(dir);
    write_file(dir / "junk.psf", {'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'});
    // A valid PSF1 header for 256 glyphs of 8 bytes, which needs 2048 bytes of glyphs, followed by
    // only three.
    write_file(dir / "short.psf", {0x36, 0x04, 0x02, 8, 1, 2, 3});
    const auto out = dir / "out.cpp";
    for (const char* bad : {"missing.psf.gz", "junk.psf", "short.psf"}) {
        const std::string cmd = kTool + " " + (dir / bad).string() + " " + (dir / bad).string() +
                                " " + out.string() + " 2>/dev/null";
        EXPECT_NE(std::system(cmd.c_str()), 0) << bad;
        // A failed run must leave no output. As `out` is shared by the three cases, this also
        // shows that each starts without a file from the one before.
        EXPECT_FALSE(std::filesystem::exists(out)) << bad;
    }
    std::filesystem::remove_all(dir);
}
