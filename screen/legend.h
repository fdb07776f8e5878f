// The texts drawn above the table (the key legend and the credit lines) and below it on
// the practice table, each with where it stands and the key it names.
#pragma once

#include <cstdint>
#include <vector>

#include "core/state.h"

namespace screen {

struct LegendText {
    int x = 0, y = 0;  // the text's top-left pixel (8 x 8 a character)
    const char* text = "";
    std::uint16_t key = 0;  // the key the entry names; 0 for none (Shift, the credits)
};

// Every text of the legend on a screen of `geo`, in the order they are drawn; the
// practice table's (`practice`) has its own lines below the table.
std::vector<LegendText> legend_texts(const core::Geometry& geo, bool practice);

}  // namespace screen
