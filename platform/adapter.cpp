// The display adapters the programs know, with the driver code and highest mode the
// adapter detection reports for each, and the graphics mode that mode gives.
#include "platform/adapter.h"

namespace plat {

namespace {

// The accepted adapters first, then the refused ones, which never enter graphics.
constexpr Adapter kAdapters[] = {
    {"vga", 9, 2, 640, 480, 15, 10000, 10000, 4, "vga", AdapterKind::colour},
    {"ega", 3, 1, 640, 350, 15, 7750, 10000, 4, "ega", AdapterKind::colour},
    {"ega64", 4, 1, 640, 350, 3, 7750, 10000, 4, "ega", AdapterKind::colour},
    {"egamono", 5, 3, 640, 350, 1, 7750, 10000, 4, "egamono", AdapterKind::mono},
    {"herc", 7, 0, 720, 348, 1, 7500, 10000, 1, "herc", AdapterKind::mono},
    {"cga", 1, 4, 0, 0, 1, 10000, 10000, 1, "", AdapterKind::refused},
    {"mcga", 2, 5, 0, 0, 1, 10000, 10000, 1, "", AdapterKind::refused},
    {"ibm8514", 6, 1, 0, 0, 15, 10000, 10000, 4, "", AdapterKind::refused},
    {"att400", 8, 5, 0, 0, 1, 10000, 10000, 1, "", AdapterKind::refused},
    {"pc3270", 10, 0, 0, 0, 1, 10000, 10000, 1, "", AdapterKind::refused},
};

}  // namespace

const Adapter* find_adapter(std::string_view name) {
    for (const Adapter& a : kAdapters)
        if (name == a.name) return &a;
    return nullptr;
}

const Adapter& default_adapter() {
    return kAdapters[0];
}

const char* adapter_names() {
    return "vga, ega, ega64, egamono, herc, cga, mcga, ibm8514, att400, pc3270";
}

}  // namespace plat
