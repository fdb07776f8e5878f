// Places where writes fail, for the tests of the programs' outputs: a temporary folder
// of the test's own, a character device that says the disk is full at every write (as
// /dev/full does), and a limit on the size of the files the process writes.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace io_fixture {

namespace fs = std::filesystem;

// A fresh folder, removed with what it holds.
struct TempDir {
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "billiard_io_XXXXXX").string();
        path = ::mkdtemp(tmpl.data()) != nullptr ? fs::path(tmpl) : fs::path();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    fs::path operator/(const std::string& name) const { return path / name; }
    fs::path path;
};

// A full device (major 1, minor 7) named `name` in `dir`; empty when none can be made
// there and /dev/full is missing too.
inline fs::path full_device(const fs::path& dir, const std::string& name = "full") {
    const fs::path p = dir / name;
    if (::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) return p;
    return fs::exists("/dev/full") ? fs::path("/dev/full") : fs::path();
}

inline std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline void put(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// While it lives, no file of the process grows past `bytes`: a write beyond fails as on
// a disk that has filled (with "File too large"), and a write across the limit is cut.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        old_xfsz_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = old_;
        r.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_xfsz_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit old_{};
    void (*old_xfsz_)(int) = SIG_DFL;
};

}  // namespace io_fixture
