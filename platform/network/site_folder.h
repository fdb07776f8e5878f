// Where a table finds the page's files to serve: the site installed beside the programs
// (share/billiard/site under their prefix, BILLIARD_SITE at the build), so that a friend
// opens http://HOST:PORT/ of a table and plays in the browser.
#pragma once

#include <filesystem>
#include <string>

#include "platform/network/transport.h"

namespace plat::net {

// The site beside a program at `exe` (<bin>/../share/billiard/site), else the one under
// the prefix it was built for (`installed`), if either holds the page (its index.html
// and module); else none: a table then serves no files.
Site site_beside(const std::filesystem::path& exe, const std::filesystem::path& installed);

// The same for the running program.
Site installed_site();

}  // namespace plat::net
