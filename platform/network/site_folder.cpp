// The installed site's folder (site_folder.h).
#include "platform/network/site_folder.h"

#include <system_error>

#include "platform/network/site.h"

namespace plat::net {
namespace {

namespace fs = std::filesystem;

// Every file of the list is there.
bool holds_page(const fs::path& folder) {
    // With an error code passed in, a file that cannot be examined counts as missing instead of
    // throwing.
    std::error_code ec;
    for (const auto& f : kSiteFiles)
        if (!fs::is_regular_file(folder / std::string(f.file), ec)) return false;
    return true;
}

}  // namespace

Site site_beside(const fs::path& exe, const fs::path& installed) {
    // An empty path would turn into one relative to the working directory, so both candidates are
    // checked for it.
    if (!exe.empty()) {
        // For /usr/bin/x this gives /usr/share/billiard/site; the ".." is folded as text, without
        // following links.
        const fs::path beside =
            (exe.parent_path() / ".." / BILLIARD_SITE_SUBDIR).lexically_normal();
        if (holds_page(beside)) return {beside.string()};
    }
    if (!installed.empty() && holds_page(installed)) return {installed.string()};
    return {};
}

Site installed_site() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, only the built-in prefix is tried.
    return site_beside(ec ? fs::path() : exe, BILLIARD_SITE_INSTALLED);
}

}  // namespace plat::net
