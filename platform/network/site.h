// The page's files that a table serves on its own port, from the folder where the site is
// installed beside the program: a fixed list. A request's target is only ever compared
// with the list, whole; nothing of it reaches a path.
#pragma once

#include <array>
#include <string_view>

namespace plat::net {

struct SiteFile {
    std::string_view target;  // what a request asks for
    std::string_view file;    // the file's name in the site's folder
    std::string_view type;    // its Content-Type
};

inline constexpr std::array<SiteFile, 6> kSiteFiles = {{
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/index.html", "index.html", "text/html; charset=utf-8"},
    {"/page.js", "page.js", "text/javascript; charset=utf-8"},
    {"/page.css", "page.css", "text/css; charset=utf-8"},
    {"/billiard.js", "billiard.js", "text/javascript; charset=utf-8"},
    {"/billiard.wasm", "billiard.wasm", "application/wasm"},
}};

// The largest file served (the module is about 1 MB).
inline constexpr std::size_t kMaxSiteFile = std::size_t{16} << 20;

// The listed file a target asks for (a query after '?' is passed over), or nullptr.
inline const SiteFile* site_file(std::string_view target) {
    target = target.substr(0, target.find('?'));
    for (const auto& f : kSiteFiles)
        if (f.target == target) return &f;
    return nullptr;
}

}  // namespace plat::net
