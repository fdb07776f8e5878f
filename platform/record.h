// Recorded runs: a key script that a headless run (--keys) or the window (--play) types
// again, event for event. Its first line is a header naming the run's settings,
//   #record v1 program=P adapter=A computer=C level=L seed=S version=V
// its keys follow as key-script tokens (a key read and lost in a roll as !KEY@MS, MS the
// milliseconds the game waited since the previous key), and after every shot comes
//   #hash N H
// H being the state hash at rest after shot N (16 hex digits). To the key-script reader
// both kinds of line are comments; read_record_lines reads them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyscript.h"
#include "platform/refusal.h"

namespace plat {

struct RecordHeader {
    std::string program, adapter;
    // The computer player's settings: who it plays ("none", "1", "2" or "both"), its
    // level and the seed in effect (kClockSeed and the seed when it was taken from the
    // clock rather than given).
    std::string computer = "none", level = "3", seed = "0";
    std::string version;
};

// The header line; a field without a value is left out.
std::string record_header_line(const RecordHeader& h);

// What comes before a header's seed that was taken from the clock.
inline constexpr std::string_view kClockSeed = "clock:";

struct RecordLines {
    std::optional<RecordHeader> header;   // from the first line, when it is a header
    std::map<int, std::uint64_t> hashes;  // shot number -> state hash
};

// The header and hash lines of a key script. A #record line other than the first, a
// malformed one, a malformed #hash line or a second hash for one shot fail with the
// line and the token at fault.
Result<RecordLines, ScriptError> read_record_lines(std::string_view text);

// A key as one script token that reads back as the same key (a shift byte of 1 or 3
// reads back as 2: the game only asks whether a Shift key is held).
std::string key_token(const ScriptKey& k);

// Writes a record while the run goes on. Lines are written whole: the keys since the
// last shot's end together with the shot's hash line, at the end of every shot, and
// whatever is left at the end of the run.
class Recorder {
  public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder();

    // Create `path` and write the header; refused when the file cannot be written.
    Result<> open(const std::string& path, const RecordHeader& h);
    bool on() const { return f_ != nullptr; }
    void key(const ScriptKey& k);
    // The end of shot n: the keys so far and its hash line, flushed.
    Result<> shot(int n, std::uint64_t hash);
    // The keys so far as whole lines, flushed.
    Result<> flush();
    Result<> close();

  private:
    Result<> write(const std::string& text);
    std::string pending_lines();
    std::FILE* f_ = nullptr;
    std::string path_;
    std::vector<std::pair<std::string, int>> pending_;  // tokens and their repeats
};

}  // namespace plat
