// Recorded runs: a key script that a headless run (--keys) or the window (--play) types
// again, event for event. Its first line is a header naming the run's settings,
//   #record v2 program=P adapter=A computer=C level=L seed=S version=V
// its keys follow as key-script tokens (a key read and lost in a roll as !KEY@MS, MS the
// milliseconds the game waited since the previous key; a key the computer player or the
// hint typed as ~KEY, which a replay types again rather than searching), and after every
// shot comes
//   #hash N H
// H being the state hash at rest after shot N (16 hex digits); after the last hash of
// each match that ends comes its figures' line, #stats FIELDS (HACKING.md). To the
// key-script reader every such line is a comment; read_record_lines reads the header
// and the hashes and passes over the rest. Every line of a record ends in a line end: a
// last line without one was cut short (a full disk, a copy stopped), and a replay plays
// up to the line before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/refusal.h"
#include "session/keyscript.h"

namespace session {

inline constexpr int kRecordFormat = 2;  // the format records are written in

struct RecordHeader {
    std::string program, adapter;
    // The computer player's settings: who it plays ("none", "1", "2" or "both"), its
    // level and the seed in effect (kClockSeed and the seed when it was taken from the
    // clock rather than given).
    std::string computer = "none", level = "3", seed = "0";
    std::string version;
    // The format: 1 for a record whose computer's and hint's keys are not in it (a
    // replay searches again), 2 for one that holds them as ~ keys.
    int format = kRecordFormat;
};

// The header line; a field without a value is left out.
std::string record_header_line(const RecordHeader& h);

// What comes before a header's seed that was taken from the clock.
inline constexpr std::string_view kClockSeed = "clock:";

struct RecordLines {
    std::optional<RecordHeader> header;   // from the first line, when it is a header
    std::map<int, std::uint64_t> hashes;  // shot number -> state hash
    // A record whose last line has no line end: that line's number (0: none); and the
    // length of the text that plays, all of it but such a line.
    int cut_line = 0;
    std::size_t whole = 0;
};

// The header and hash lines of a key script (a UTF-8 byte order mark before them is
// passed over). A header is `#record` and a version tag `vN`; a hash line is `#hash` and
// a number. A header that is not the first line or is malformed, a malformed hash line
// or a second hash for one shot fail with the line and the token at fault. Any other
// line that begins `#record` or `#hash` (`#hash of the break`) is a comment.
plat::Result<RecordLines, session::ScriptError> read_record_lines(std::string_view text);

// The lines a replay of a record says before it plays, naming the script `name`: a last
// line cut short, a record of another version than `version`.
std::vector<std::string> record_notes(std::string_view name, const RecordLines& lines,
                                      std::string_view version);

// A key as one script token that reads back as the same key (a shift byte of 1 or 3
// reads back as 2: the game only asks whether a Shift key is held).
std::string key_token(const session::ScriptKey& k);

// Writes a record while the run goes on. Lines are written whole: the keys since the
// last shot's end together with the shot's hash line at the end of every shot, key lines
// whenever 64 KiB of them have gathered, and whatever is left at the end of the run. A
// key repeated is kept as its token and a count (at most 10000, as a script reads it),
// so that what is kept stays small however long a turn is. A write that fails takes a
// line cut short back out of the file and stops the record.
class Recorder {
  public:
    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;
    ~Recorder();

    // Create `path` and write the header; refused when the file cannot be written.
    plat::Result<> open(const std::string& path, const RecordHeader& h);
    bool on() const { return fd_ >= 0; }
    // A key read; refused when the key lines kept had to be written and could not be.
    plat::Result<> key(const session::ScriptKey& k);
    // The end of shot n: the keys so far and its hash line, written.
    plat::Result<> shot(int n, std::uint64_t hash);
    // The keys so far and the line "#stats FIELDS", written.
    plat::Result<> stats(const std::string& fields);
    // The keys so far and a line of the run's own (a "#" line, e.g. a seat handed to the
    // computer), written.
    plat::Result<> note(const std::string& line);
    // The keys so far as whole lines, written.
    plat::Result<> flush();
    plat::Result<> close();

    static constexpr std::size_t kKeepBytes = 64 * 1024;  // key lines kept before a write

  private:
    void end_word();
    void end_line();
    plat::Result<> write_kept();
    int fd_ = -1;
    bool own_ = false;         // the file was opened here (not one of the run's descriptors)
    std::int64_t whole_ = -1;  // where the whole lines end in a file that can be cut; -1 not
    std::string path_;
    std::string kept_;  // whole lines not yet written
    std::string line_;  // the key line being made, without its last token
    std::string last_;  // the last token, and how many times in a row it came
    int repeats_ = 0;
};

}  // namespace session
