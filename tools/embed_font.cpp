// Placeholder: writes blank glyph tables until the font reader is written.
#include <cstdio>
int main(int argc, char** argv) {
    if (argc != 4) return 2;
    std::FILE* f = std::fopen(argv[3], "w");
    if (!f) return 1;
    std::fprintf(f, "#include \"platform/fonts.h\"\nnamespace plat {\nnamespace { const std::uint8_t blank[16] = {}; }\n"
                    "const std::uint8_t* glyph8x8(unsigned char) { return blank; }\n"
                    "const std::uint8_t* glyph8x16(unsigned char) { return blank; }\n}\n");
    std::fclose(f);
    return 0;
}
