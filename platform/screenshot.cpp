/*
 * Turns the current screen into a PNG file and finds a folder and a free name for it.
 * take_screenshot runs the whole path: folder, then name, then rendering and writing, with a
 * failed write handed back as a refusal. Nothing is kept between calls, so the folder is looked up
 * anew for each picture.
 */
#include "platform/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>

#include "platform/png.h"

namespace plat {

namespace {

namespace fs = std::filesystem;

bool is_folder(const std::string& p) {
    std::error_code ec;
    // With an error code passed in, a path that cannot be examined gives false instead of
    // throwing.
    return !p.empty() && fs::is_directory(p, ec);
}

// The first line `xdg-user-dir PICTURES` prints; empty when it cannot be run.
std::string xdg_pictures() {
    std::FILE* p = popen("xdg-user-dir PICTURES 2>/dev/null", "r");
    if (!p) return {};
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
    const std::size_t nl = out.find('\n');
    if (nl != std::string::npos) out.resize(nl);
    return out;
}

}  // namespace

Result<> write_screen_png(const Screen& screen, const std::string& path) {
    constexpr std::string_view kWhat = "the screenshot";
    try {
        // Without a mode there is no palette to draw with, so the text screen is written even if
        // graphics is set.
        if (screen.graphics && screen.mode)
            return write_png(path, screen.fb.width(), screen.fb.height(),
                             render_graphics(screen.fb, *screen.mode), kWhat);
        return write_png(path, kTextW, kTextH, render_text(screen.text), kWhat);
    } catch (const std::bad_alloc&) {
        // Running out of memory for the picture becomes an ordinary refusal, so the game can go
        // on.
        return write_failure(kWhat, path, ENOMEM);
    }
}

std::string pictures_folder() {
    const std::string xdg = xdg_pictures();
    if (is_folder(xdg)) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) {
        const std::string pics = std::string(home) + "/Pictures";
        if (is_folder(pics)) return pics;
    }
    return ".";
}

std::string picture_path(const std::string& folder, const std::string& program, std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::string base = (fs::path(folder) / (program + "-" + stamp)).string();
    std::string path = base + ".png";
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link also counts as a taken name. The
    // second picture within one second gets -2.
    for (int n = 2; fs::exists(fs::symlink_status(path, ec)); ++n)
        path = base + "-" + std::to_string(n) + ".png";
    return path;
}

Result<std::string> take_screenshot(const Screen& screen, const std::string& program) {
    const std::string path = picture_path(pictures_folder(), program, std::time(nullptr));
    const Result<> written = write_screen_png(screen, path);
    if (!written) return written.refusal();
    return path;
}

}  // namespace plat
