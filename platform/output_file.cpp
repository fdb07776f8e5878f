// Output files: paths followed through their links and checked before the run, the
// identity that tells two paths of one file, and the write through a temporary file.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <vector>

namespace plat {

namespace {

constexpr int kMaxLinks = 40;  // as the system itself follows them

// The folder part of a path ("." for a bare name) and its last part.
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}
std::string name_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Why a file cannot be written at `target` (a path that is no link), as an error number;
// 0 when it can.
int unwritable(const std::string& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if (::access(target.c_str(), W_OK) != 0) return errno;
        if (!S_ISREG(st.st_mode)) return 0;  // written in place
    } else if (errno != ENOENT) {
        return errno;
    }
    const std::string folder = folder_of(target);
    struct stat fst {};
    if (::stat(folder.c_str(), &fst) != 0) return errno;
    if (!S_ISDIR(fst.st_mode)) return ENOTDIR;
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
    return 0;
}

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    std::string name;  // a name not yet created in the folder dev, ino
    bool shared = false;
};

std::optional<FileId> file_id(const std::string& path, bool input) {
    struct stat st {};
    if (path == "-") {
        if (::fstat(input ? STDIN_FILENO : STDOUT_FILENO, &st) != 0) return std::nullopt;
        return FileId{st.st_dev, st.st_ino, {}, S_ISCHR(st.st_mode)};
    }
    const std::string target = followed(path);
    if (::stat(target.c_str(), &st) == 0)
        return FileId{st.st_dev, st.st_ino, {}, S_ISCHR(st.st_mode)};
    if (::stat(folder_of(target).c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino, name_of(target), false};
}

// Writes `fill` into an open stream, then flushes and closes it; the first error number.
int fill_and_close(std::FILE* f, const std::function<bool(std::FILE*)>& fill, bool sync) {
    errno = 0;
    int error = 0;
    if (!fill(f) || std::ferror(f) != 0) error = errno != 0 ? errno : EIO;
    if (error == 0 && std::fflush(f) != 0) error = errno;
    if (error == 0 && sync && ::fsync(::fileno(f)) != 0) error = errno;
    if (std::fclose(f) != 0 && error == 0) error = errno;
    return error;
}

}  // namespace

std::string followed(const std::string& path) {
    std::string p = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buf.size()) return p;
        const std::string link(buf.data(), static_cast<std::size_t>(n));
        p = !link.empty() && link[0] == '/' ? link : folder_of(p) + "/" + link;
    }
    return p;
}

Result<> check_output(std::string_view what, const std::string& path) {
    int error = 0;
    if (path == "-") {
        struct stat st {};
        if (::fstat(STDOUT_FILENO, &st) != 0) error = errno;
    } else {
        error = unwritable(followed(path));
    }
    if (error == 0) return {};
    return write_failure(what, path, error);
}

bool same_file(const std::string& a, bool a_input, const std::string& b, bool b_input) {
    const auto ia = file_id(a, a_input), ib = file_id(b, b_input);
    return ia && ib && !ia->shared && ia->dev == ib->dev && ia->ino == ib->ino &&
           ia->name == ib->name;
}

Result<> write_output(std::string_view what, const std::string& path,
                      const std::function<bool(std::FILE*)>& fill) {
    if (path == "-") {
        errno = 0;
        int error = 0;
        if (!fill(stdout) || std::ferror(stdout) != 0) error = errno != 0 ? errno : EIO;
        if (error == 0 && std::fflush(stdout) != 0) error = errno;
        if (error == 0) return {};
        return write_failure(what, path, error);
    }
    const std::string target = followed(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        std::FILE* f = std::fopen(target.c_str(), "wb");
        if (f == nullptr) return write_failure(what, path, errno);
        const int error = fill_and_close(f, fill, false);
        if (error != 0) return write_failure(what, path, error);
        return {};
    }
    std::string temp = folder_of(target) + "/." + name_of(target) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return write_failure(what, path, errno);
    if (exists) {
        // The file keeps its owner and permissions.
        if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only the owner's own files can keep their owner: the file is then ours.
        }
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (f == nullptr) {
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return write_failure(what, path, error);
    }
    int error = fill_and_close(f, fill, true);
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error == 0) return {};
    ::unlink(temp.c_str());
    return write_failure(what, path, error);
}

}  // namespace plat
