/*
 * Appends single lines to a text file and reads such a file back line by line, with flock keeping
 * cooperating processes apart. append_line takes the exclusive lock and read_lines the shared one,
 * each until its descriptor is closed, so a reader does not meet a half-written line where locks
 * work. Neither creates folders: make_folders_of has to run first for a path, such as one from
 * user_data_file, whose folders may not exist yet.
 */
#include "session/line_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace session {

namespace {

// flock that waits through signals; a file system that has no locks goes on without.
void lock(int fd, int how) {
    while (::flock(fd, how) != 0 && errno == EINTR) {
    }
}

plat::Refusal read_failure(std::string_view what, std::string_view path, int error) {
    return plat::failure("cannot read " + std::string(what) + " '" + plat::shown(path) +
                         "': " + std::strerror(error));
}

}  // namespace

plat::Result<> append_line(std::string_view what, const std::string& path, std::string_view line) {
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return plat::write_failure(what, path, errno);
    // Locked before the size is taken: st_size is both where the last byte is looked for and the
    // length a failed write is cut back to, so no other writer may append in between.
    lock(fd, LOCK_EX);
    struct stat st {};
    int error = ::fstat(fd, &st) == 0 ? 0 : errno;
    const bool regular = error == 0 && S_ISREG(st.st_mode);
    std::string text;
    if (regular && st.st_size > 0) {
        char last = '\n';
        // A last line left without its line end gets one first, or the new line would run on from
        // it.
        if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n') text += '\n';
    }
    text.append(line);
    text += '\n';
    if (error == 0) {
        ssize_t n = -1;
        do {
            n = ::write(fd, text.data(), text.size());
        } while (n < 0 && errno == EINTR);
        if (n != static_cast<ssize_t>(text.size())) {
            // A short write sets no errno, so it is reported as a full disk.
            error = n < 0 ? errno : ENOSPC;
            // A part of the line in the file would spoil the next one: it goes again.
            if (regular && n > 0) (void)!::ftruncate(fd, st.st_size);
        }
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) return plat::write_failure(what, path, error);
    return {};
}

plat::Result<> read_lines(std::string_view what, const std::string& path, std::size_t max,
                          const std::function<void(const FileLine&)>& each) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return read_failure(what, path, errno);
    struct stat st {};
    const int stat_error = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (stat_error != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (stat_error != 0) return read_failure(what, path, stat_error);
        return plat::failure("cannot read " + std::string(what) + " '" + plat::shown(path) +
                             "': it is no file");
    }
    lock(fd, LOCK_SH);
    std::string line;
    bool cut = false;
    long number = 0;
    char buf[1 << 16];
    int error = 0;
    bool pending = false;  // bytes of a line not handed over yet
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        std::string_view block(buf, static_cast<std::size_t>(n));
        while (!block.empty()) {
            const std::size_t end = block.find('\n');
            const std::string_view part = block.substr(0, end);
            // `line` never grows past `max`, so this cannot wrap. With max 5 and "abcdefg" read as
            // "abc" then "defg", room is 5, then 2: the line becomes "abcde" and is marked cut.
            const std::size_t room = max - line.size();
            if (part.size() > room) cut = true;
            line.append(part.substr(0, std::min(room, part.size())));
            pending = true;
            if (end == std::string_view::npos) break;
            // Called with the shared lock held: a callback that appends to the same file would
            // wait on it forever.
            each(FileLine{++number, line, cut});
            line.clear();
            cut = false;
            pending = false;
            block.remove_prefix(end + 1);
        }
    }
    // A last line without a line end still counts, but not after a read error, when it may be
    // incomplete.
    if (error == 0 && pending) each(FileLine{++number, line, cut});
    ::close(fd);
    if (error != 0) return read_failure(what, path, error);
    return {};
}

std::string user_data_file(const std::string& name) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over for HOME; with neither usable the result is empty.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/billiard/" + name;
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.local/share/billiard/" + name;
    return {};
}

plat::Result<> make_folders_of(std::string_view what, const std::string& path) {
    // From index 1, to skip a leading slash: "/a/b/c" makes "/a" and "/a/b", never "c" itself.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return plat::write_failure(what, path, errno);
    }
    return {};
}

}  // namespace session
