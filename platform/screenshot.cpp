/*
 * Turns the current screen into a PNG file and finds a place for it. take_screenshot hands every
 * call to one static Pictures, which counts the attempt, finds or reuses the folder, gets a free
 * name from picture_path and passes it to write_screen_png. A refused write comes back in place of
 * the path.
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
    // The error code overload makes a failed lookup count as no folder instead of throwing.
    std::error_code ec;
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
        if (screen.graphics && screen.mode)
            return write_png(path, screen.fb.width(), screen.fb.height(),
                             render_graphics(screen.fb, *screen.mode), kWhat);
        return write_png(path, kTextW, kTextH, render_text(screen.text), kWhat);
    } catch (const std::bad_alloc&) {
        // Memory running out while the picture is built comes back as a refusal too.
        return write_failure(kWhat, path, ENOMEM);
    }
}

std::string pictures_folder() {
    const char* home_var = std::getenv("HOME");
    const std::string home = home_var ? home_var : "";
    const std::string xdg = xdg_pictures();
    std::error_code ec;
    // equivalent compares the directories themselves, so HOME spelled differently or reached
    // through a symlink is still recognised.
    if (is_folder(xdg) && !(is_folder(home) && fs::equivalent(xdg, home, ec))) return xdg;
    if (!home.empty() && is_folder(home + "/Pictures")) return home + "/Pictures";
    if (is_folder(home)) return home;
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
    // symlink_status does not follow links, so a dangling link also counts as a taken name.
    for (int n = 2; fs::exists(fs::symlink_status(path, ec)); ++n)
        path = base + "-" + std::to_string(n) + ".png";
    return path;
}

Result<std::string> Pictures::take(const Screen& screen, const std::string& program) {
    if (taken_ >= kMost) {
        // With kMost at 100, call 101 finds taken_ at 100 and gets the message; call 102 finds 101
        // and gets the empty line.
        if (taken_++ > kMost) return Refusal{{}, kStatusFailed, {}};
        return failure("F12 takes at most " + std::to_string(kMost) +
                       " pictures a run: no more are taken");
    }
    // Counted before the write, so a failed attempt uses up a picture too.
    ++taken_;
    const char* home = std::getenv("HOME");
    const char* path_var = std::getenv("PATH");
    // The NUL, which no environment value can hold, keeps HOME "a" with PATH "bc" apart from "ab"
    // with "c".
    const std::string with = std::string(home ? home : "") + '\0' + (path_var ? path_var : "");
    if (folder_.empty() || with != asked_with_) {
        folder_ = pictures_folder();
        asked_with_ = with;
    }
    const std::string path = picture_path(folder_, program, std::time(nullptr));
    const Result<> written = write_screen_png(screen, path);
    if (!written) return written.refusal();
    return path;
}

Result<std::string> take_screenshot(const Screen& screen, const std::string& program) {
    static Pictures run;
    return run.take(screen, program);
}

}  // namespace plat
