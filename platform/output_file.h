// The files a run writes: the checks made on their paths before the run starts, and a
// file written whole or not at all.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/refusal.h"

namespace plat {

// What `path` names once its symbolic links are followed: the path itself when it is no
// link, else the link's target (also a target that does not exist yet). An entry of a
// folder of open descriptors (/dev/fd/N, /dev/stdout, /proc/self/fd/N) is where the
// following stops: the system opens the file it stands for, a pipe among them.
std::string followed(const std::string& path);

// The run's own open descriptor that an output path names: 1 for "-", N for a path that
// leads to one of its open descriptors (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N); -1 for any other path. Such an output is written where its
// descriptor stands, as standard output is.
int output_descriptor(const std::string& path);

// A file of whole lines that a run writes as it goes (the trace, the record): its
// descriptor, whether it was opened here (not one of the run's own descriptors, which are
// written where they stand), and where its whole lines end in a file that can be cut
// back (-1 for a pipe or a device).
struct LineOutput {
    int fd = -1;
    bool own = false;
    std::int64_t whole = -1;
};

// Opens `path` for a file of whole lines, made anew. The refusal says "cannot write
// WHAT 'PATH': REASON", with status 1.
Result<LineOutput> open_line_output(std::string_view what, const std::string& path);

// Whether a file can be written at `path` ("-": standard output): its folder exists and
// is a folder, the path is no folder, and the file or its folder may be written. The
// refusal says "cannot write WHAT 'PATH': REASON", with status 1.
Result<> check_output(std::string_view what, const std::string& path);

// Whether two paths name one file, so that writing one loses or spoils the other: the
// same device and inode, or for a name not yet created the same real folder and name. A
// character device (a terminal, the null device) takes any number of writers and is
// never one file in this sense; but two paths of one open descriptor of the run ("-" and
// /dev/stdout, or "-" twice) always are. "-" is standard input for an input, standard
// output for an output.
bool same_file(const std::string& a, bool a_input, const std::string& b, bool b_input);

// Write the file at `path` whole with `fill`, which writes everything into the stream
// and says whether it went through. A path that is missing or names a regular file gets
// a temporary file beside it, renamed into place once all of it is written, flushed and
// closed; anything else (a device, a FIFO, "-" for standard output, a path of an open
// descriptor) is written in place. A symbolic link is followed to its target. What
// `fill` writes is gathered first, then written; a signal stops a write that waits for
// a stalled reader (see signals.h). Only the temporary file is ever removed. The
// refusal says "cannot write WHAT 'PATH': REASON", with status 1.
Result<> write_output(std::string_view what, const std::string& path,
                      const std::function<bool(std::FILE*)>& fill);

}  // namespace plat
