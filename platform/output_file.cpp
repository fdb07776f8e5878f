// Output files: paths followed through their links and checked before the run, the
// identity that tells two paths of one file, and the write through a temporary file.
#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/signals.h"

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

bool all_digits(std::string_view s) {
    return !s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos;
}

// The process whose open files `folder` lists (/proc/PID/fd, /proc/PID/task/TID/fd,
// and what leads there: /dev/fd, /proc/self/fd); nothing for any other folder. Its
// entries are no links to follow by name: the system opens the file they stand for.
std::optional<long> descriptors_of(const std::string& folder) {
    char real[PATH_MAX];
    if (::realpath(folder.c_str(), real) == nullptr) return std::nullopt;
    const std::string_view r = real;
    if (r.substr(0, 6) != "/proc/" || r.size() < 10 || r.substr(r.size() - 3) != "/fd")
        return std::nullopt;
    const std::string_view mid = r.substr(6, r.size() - 9);  // PID or PID/task/TID
    const std::size_t slash = mid.find('/');
    const std::string_view pid = mid.substr(0, slash);
    if (!all_digits(pid)) return std::nullopt;
    if (slash != std::string_view::npos &&
        (mid.substr(slash, 6) != "/task/" || !all_digits(mid.substr(slash + 6))))
        return std::nullopt;
    return std::stol(std::string(pid));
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
    int fd = -1;  // the run's own open descriptor that the path names
};

std::optional<FileId> file_id(const std::string& path, bool input) {
    struct stat st {};
    const int fd = path == "-" ? (input ? STDIN_FILENO : STDOUT_FILENO) : output_descriptor(path);
    if (fd >= 0) {
        if (::fstat(fd, &st) != 0) return std::nullopt;
        return FileId{st.st_dev, st.st_ino, {}, S_ISCHR(st.st_mode), fd};
    }
    const std::string target = followed(path);
    if (::stat(target.c_str(), &st) == 0)
        return FileId{st.st_dev, st.st_ino, {}, S_ISCHR(st.st_mode)};
    if (::stat(folder_of(target).c_str(), &st) != 0) return std::nullopt;
    return FileId{st.st_dev, st.st_ino, name_of(target), false};
}

// What `fill` writes, gathered in memory; the error number when it fails.
int gather(const std::function<bool(std::FILE*)>& fill, std::string* out) {
    char* buf = nullptr;
    std::size_t size = 0;
    std::FILE* f = ::open_memstream(&buf, &size);
    if (f == nullptr) return errno != 0 ? errno : ENOMEM;
    errno = 0;
    int error = 0;
    if (!fill(f) || std::ferror(f) != 0) error = errno != 0 ? errno : EIO;
    if (std::fclose(f) != 0 && error == 0) error = errno != 0 ? errno : ENOMEM;
    if (error == 0) out->assign(buf, size);
    std::free(buf);
    return error;
}

}  // namespace

std::string followed(const std::string& path) {
    std::string p = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        if (descriptors_of(folder_of(p))) return p;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(p.c_str(), buf.data(), buf.size());
        if (n < 0 || static_cast<std::size_t>(n) >= buf.size()) return p;
        const std::string link(buf.data(), static_cast<std::size_t>(n));
        p = !link.empty() && link[0] == '/' ? link : folder_of(p) + "/" + link;
    }
    return p;
}

int output_descriptor(const std::string& path) {
    if (path == "-") return STDOUT_FILENO;
    const std::string p = followed(path);
    const std::string name = name_of(p);
    if (!all_digits(name) || descriptors_of(folder_of(p)) != static_cast<long>(::getpid()))
        return -1;
    const int fd = std::stoi(name);
    return ::fcntl(fd, F_GETFD) != -1 ? fd : -1;
}

Result<LineOutput> open_line_output(std::string_view what, const std::string& path) {
    LineOutput out;
    const int given = output_descriptor(path);
    out.own = given < 0;
    out.fd = out.own ? open_to_write(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                     : given;
    if (out.fd < 0) return write_failure(what, path, errno);
    struct stat st {};
    if (::fstat(out.fd, &st) == 0 && S_ISREG(st.st_mode)) out.whole = ::lseek(out.fd, 0, SEEK_CUR);
    return out;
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
    if (!ia || !ib) return false;
    if (ia->fd >= 0 && ia->fd == ib->fd) return true;  // one open file, whatever it is
    return !ia->shared && ia->dev == ib->dev && ia->ino == ib->ino && ia->name == ib->name;
}

Result<> write_output(std::string_view what, const std::string& path,
                      const std::function<bool(std::FILE*)>& fill) {
    std::string bytes;
    if (const int error = gather(fill, &bytes); error != 0) return write_failure(what, path, error);
    // A descriptor of the run's own: written where it stands, as standard output is.
    if (const int fd = output_descriptor(path); fd >= 0) {
        if (fd == STDOUT_FILENO) std::fflush(stdout);
        if (const int error = write_all(fd, bytes); error != 0)
            return write_failure(what, path, error);
        return {};
    }
    const std::string target = followed(path);
    struct stat st {};
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd =
            open_to_write(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return write_failure(what, path, errno);
        int error = write_all(fd, bytes);
        if (::close(fd) != 0 && error == 0) error = errno;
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
    int error = write_all(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error == 0) return {};
    ::unlink(temp.c_str());
    return write_failure(what, path, error);
}

}  // namespace plat
