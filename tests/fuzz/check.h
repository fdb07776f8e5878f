// What the fuzz targets share: a property check that names the broken property and
// stops the run, so that libFuzzer keeps the input that broke it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

// Standard error as it is at start-up: libFuzzer closes file 2 under -close_fd_mask=2
// (and keeps its own copy), so the checks keep theirs.
inline const int kReportFd = ::dup(2);

[[noreturn]] inline void fail(const char* what, const std::string& detail, const char* file,
                              int line) {
    ::dprintf(kReportFd >= 0 ? kReportFd : 2, "%s:%d: broken: %s%s%s\n", file, line, what,
              detail.empty() ? "" : " -- ", detail.c_str());
    std::abort();
}

}  // namespace fuzz

// Check `cond`; `detail` (a std::string expression) is only built when it fails.
#define FUZZ_CHECK(cond, detail) \
    ((cond) ? (void)0 : ::fuzz::fail(#cond, (detail), __FILE__, __LINE__))
