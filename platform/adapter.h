// The display adapters the programs know, as the adapter detection reports them.
#pragma once

#include <string_view>

namespace plat {

// What the programs make of an adapter: a colour table, a monochrome one (EGA
// monochrome and Hercules), or none at all (no mode the table fits).
enum class AdapterKind { colour, mono, refused };

struct Adapter {
    const char* name;  // "vga", "ega", ... as given to --adapter
    int gd;            // driver code the detection reports
    int gm;            // highest-resolution mode of that driver
    int width;         // screen size of that mode (0 for adapters we refuse)
    int height;
    int maxcolour;  // highest colour number of the mode (15, 3 or 1)
    int xasp;       // aspect ratio xasp / yasp of the mode
    int yasp;
    int planes;            // bit planes of an image block: 4 on EGA/VGA, 1 on Hercules
    const char* data_dir;  // folder of the sprite data files made for this mode
    AdapterKind kind;
};

// The adapter named `name`, or nullptr when there is none of that name.
const Adapter* find_adapter(std::string_view name);
// The adapter used when none is named: VGA.
const Adapter& default_adapter();
// All known adapter names, for help texts, separated by ", ".
const char* adapter_names();

}  // namespace plat
