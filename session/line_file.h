// Files of whole lines that any number of runs add to at once, such as the history of
// matches: a line goes in whole or not at all, and a reader sees whole lines only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/refusal.h"

namespace session {

// Adds `line` (no newline in it) and a newline at the end of the file at `path`, made
// when missing. The file is opened to append and locked (flock) for the time of the
// write; the line goes in with one write(), after a newline of its own when the file
// does not end with one (a line cut short by another program stays a line apart). A
// write that is short is taken back out of the file. The refusal says "cannot write WHAT
// 'PATH': REASON", with status 1.
plat::Result<> append_line(std::string_view what, const std::string& path, std::string_view line);

// One line of a file as read_lines hands it over: its number from 1, its text without
// the newline (the first `max` bytes of a longer one, which is then `cut`).
struct FileLine {
    long number = 0;
    std::string_view text;
    bool cut = false;
};

// Every line of the file at `path` in turn, read under a shared lock a block at a time
// (never more than `max` bytes of a line in memory). A last line without its newline is
// handed over too. The refusal says "cannot read WHAT 'PATH': REASON", with status 1;
// a file that is not there, or no regular file, is refused.
plat::Result<> read_lines(std::string_view what, const std::string& path, std::size_t max,
                          const std::function<void(const FileLine&)>& each);

// The file `name` in the user's data folder: $XDG_DATA_HOME/billiard/name (an absolute
// XDG_DATA_HOME only), else $HOME/.local/share/billiard/name; empty without either.
std::string user_data_file(const std::string& name);

// The folders of `path` made where missing (as mkdir -p, mode 0700 for new ones).
plat::Result<> make_folders_of(std::string_view what, const std::string& path);

}  // namespace session
