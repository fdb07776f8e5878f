// Build-time tool: reads the two console fonts (8 x 8 and 8 x 16, PSF1 or PSF2, gzip
// compressed or not) and writes a source file with the glyph tables of platform/fonts.h,
// one glyph per Latin-1 code, taken through the font's unicode table.
//
//   embed_font FONT8.psf.gz FONT16.psf.gz OUT.cpp
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Font {
    unsigned count = 0;      // glyphs in the font
    unsigned charsize = 0;   // bytes per glyph
    unsigned height = 0;     // rows per glyph
    unsigned row_bytes = 1;  // bytes per row
    std::size_t glyphs = 0;  // offset of the first glyph
    // Glyph index for every Latin-1 code, -1 where the font has none.
    std::array<long, 256> map{};
};

bool read_gz(const char* path, Bytes& out, std::string& err) {
    gzFile f = gzopen(path, "rb");
    if (f == nullptr) {
        err = "cannot open";
        return false;
    }
    std::uint8_t buf[8192];
    for (;;) {
        const int n = gzread(f, buf, sizeof buf);
        if (n < 0) {
            int code = 0;
            err = gzerror(f, &code);
            gzclose(f);
            return false;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    gzclose(f);
    return true;
}

std::uint32_t le32(const Bytes& d, std::size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
           (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

void note(Font& f, std::uint32_t cp, unsigned glyph) {
    if (cp < 256 && f.map[cp] < 0) f.map[cp] = glyph;
}

// PSF1: 4-byte header (mode bit 0: 512 glyphs; bit 1 or 2: a unicode table follows).
// The table holds 16-bit entries per glyph, 0xFFFE starting a sequence of combined
// characters (not single code points), 0xFFFF ending the glyph.
bool parse_psf1(const Bytes& d, Font& f, std::string& err) {
    const unsigned mode = d[2];
    f.count = (mode & 0x01) ? 512 : 256;
    f.charsize = d[3];
    f.height = f.charsize;
    f.row_bytes = 1;
    f.glyphs = 4;
    const std::size_t end = f.glyphs + static_cast<std::size_t>(f.count) * f.charsize;
    if (f.charsize == 0 || d.size() < end) {
        err = "truncated PSF1 glyph data";
        return false;
    }
    if (!(mode & 0x06)) {  // no unicode table: glyph index = code
        for (unsigned c = 0; c < 256; ++c) f.map[c] = c;
        return true;
    }
    std::size_t p = end;
    for (unsigned g = 0; g < f.count; ++g) {
        bool in_sequence = false;
        for (;;) {
            if (p + 2 > d.size()) {
                err = "truncated PSF1 unicode table";
                return false;
            }
            const unsigned u = d[p] | (d[p + 1] << 8);
            p += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) {
                in_sequence = true;
                continue;
            }
            if (!in_sequence) note(f, u, g);
        }
    }
    return true;
}

// PSF2: 32-byte header of little-endian words; the unicode table holds UTF-8 per glyph,
// 0xFE starting a sequence, 0xFF ending the glyph.
bool parse_psf2(const Bytes& d, Font& f, std::string& err) {
    if (d.size() < 32) {
        err = "truncated PSF2 header";
        return false;
    }
    const std::uint32_t headersize = le32(d, 8), flags = le32(d, 12);
    f.count = le32(d, 16);
    f.charsize = le32(d, 20);
    f.height = le32(d, 24);
    const std::uint32_t width = le32(d, 28);
    f.row_bytes = (width + 7) / 8;
    f.glyphs = headersize;
    if (f.charsize == 0 || f.row_bytes == 0 || f.count > 65536 ||
        f.charsize < static_cast<std::uint64_t>(f.height) * f.row_bytes) {
        err = "bad PSF2 header";
        return false;
    }
    const std::uint64_t end =
        static_cast<std::uint64_t>(headersize) + std::uint64_t{f.count} * f.charsize;
    if (d.size() < end) {
        err = "truncated PSF2 glyph data";
        return false;
    }
    if (!(flags & 0x01)) {
        for (unsigned c = 0; c < 256 && c < f.count; ++c) f.map[c] = c;
        return true;
    }
    std::size_t p = static_cast<std::size_t>(end);
    for (unsigned g = 0; g < f.count; ++g) {
        bool in_sequence = false;
        for (;;) {
            if (p >= d.size()) {
                err = "truncated PSF2 unicode table";
                return false;
            }
            const std::uint8_t b = d[p++];
            if (b == 0xFF) break;
            if (b == 0xFE) {
                in_sequence = true;
                continue;
            }
            // One UTF-8 character.
            std::uint32_t cp;
            int more;
            if (b < 0x80) {
                cp = b;
                more = 0;
            } else if ((b & 0xE0) == 0xC0) {
                cp = b & 0x1F;
                more = 1;
            } else if ((b & 0xF0) == 0xE0) {
                cp = b & 0x0F;
                more = 2;
            } else if ((b & 0xF8) == 0xF0) {
                cp = b & 0x07;
                more = 3;
            } else {
                continue;  // a stray continuation byte
            }
            for (; more > 0 && p < d.size() && (d[p] & 0xC0) == 0x80; --more)
                cp = (cp << 6) | (d[p++] & 0x3F);
            if (more == 0 && !in_sequence) note(f, cp, g);
        }
    }
    return true;
}

bool load_font(const char* path, Font& f, Bytes& d) {
    std::string err;
    f.map.fill(-1);
    bool ok = read_gz(path, d, err);
    if (ok) {
        if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
            ok = parse_psf1(d, f, err);
        } else if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xb5 && d[2] == 0x4a && d[3] == 0x86) {
            ok = parse_psf2(d, f, err);
        } else {
            ok = false;
            err = "not a PSF font";
        }
    }
    if (!ok) std::fprintf(stderr, "embed_font: %s: %s\n", path, err.c_str());
    return ok;
}

// Row `row` of the glyph for Latin-1 code `c`, leftmost 8 pixels; blank rows beyond the font's.
unsigned glyph_row(const Font& f, const Bytes& d, unsigned c, unsigned row) {
    if (f.map[c] < 0 || row >= f.height) return 0;
    return d[f.glyphs + static_cast<std::size_t>(f.map[c]) * f.charsize + row * f.row_bytes];
}

void write_table(std::FILE* out, const char* name, const Font& f, const Bytes& d, unsigned rows) {
    std::fprintf(out, "const std::uint8_t %s[256][%u] = {\n", name, rows);
    for (unsigned c = 0; c < 256; ++c) {
        std::fprintf(out, "    {");
        for (unsigned r = 0; r < rows; ++r)
            std::fprintf(out, "%s0x%02X", r ? ", " : "", glyph_row(f, d, c, r));
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: embed_font FONT8.psf.gz FONT16.psf.gz OUT.cpp\n");
        return 2;
    }
    Font f8, f16;
    Bytes d8, d16;
    if (!load_font(argv[1], f8, d8) || !load_font(argv[2], f16, d16)) return 1;
    if (f8.height != 8)
        std::fprintf(stderr, "embed_font: %s: %u rows per glyph, 8 used\n", argv[1], f8.height);
    if (f16.height != 16)
        std::fprintf(stderr, "embed_font: %s: %u rows per glyph, 16 used\n", argv[2], f16.height);

    const std::string tmp = std::string(argv[3]) + ".tmp";
    std::FILE* out = std::fopen(tmp.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "embed_font: cannot write %s\n", tmp.c_str());
        return 1;
    }
    std::fprintf(out, "// Generated by embed_font from %s and %s.\n", argv[1], argv[2]);
    std::fprintf(out, "#include \"platform/fonts.h\"\n\nnamespace plat {\n\nnamespace {\n\n");
    write_table(out, "k8x8", f8, d8, 8);
    std::fprintf(out, "\n");
    write_table(out, "k8x16", f16, d16, 16);
    std::fprintf(out, "\n}  // namespace\n\n");
    std::fprintf(out, "const std::uint8_t* glyph8x8(unsigned char c) { return k8x8[c]; }\n");
    std::fprintf(out, "const std::uint8_t* glyph8x16(unsigned char c) { return k8x16[c]; }\n\n");
    std::fprintf(out, "}  // namespace plat\n");
    const bool ok = std::ferror(out) == 0;
    if (std::fclose(out) != 0 || !ok || std::rename(tmp.c_str(), argv[3]) != 0) {
        std::fprintf(stderr, "embed_font: cannot write %s\n", argv[3]);
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
