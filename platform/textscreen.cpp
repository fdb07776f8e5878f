#include "platform/textscreen.h"
#include "platform/placeholder.h"
namespace plat {
void TextScreen::clrscr() { for (auto& r : cells_) r.fill(' '); col_ = row_ = 1; }
void TextScreen::gotoxy(int, int) { NOT_BUILT_YET(); }
void TextScreen::clreol() { NOT_BUILT_YET(); }
void TextScreen::put(std::string_view) { NOT_BUILT_YET(); }
std::string TextScreen::line(int) const { NOT_BUILT_YET(); }
void TextScreen::newline() { NOT_BUILT_YET(); }
}  // namespace plat
