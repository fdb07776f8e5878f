// The trace: one JSON object a line, each with an "ev" field, written as the game runs.
//
// Lines are kept in memory and written out whole: at every "rest" event, whenever 64 KiB
// have gathered, before the program waits for a key, when the lines kept are older than
// a twentieth of a second at a wait, and at the end. So the file always holds whole lines
// only, whatever stops the run. A failed write leaves the file with the whole lines that
// reached it, stops the trace and ends the run: it throws its plat::Refusal.
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/refusal.h"

namespace session {

class Trace {
  public:
    Trace() = default;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;
    ~Trace();
    // Start writing to `path` ("-": standard output); refused when it cannot be created.
    plat::Result<> open(const std::string& path);
    bool on() const { return fd_ >= 0; }
    // Whether "step" events are wanted.
    bool steps = false;
    // One event, as one line. Throws the plat::Refusal of a failed write.
    void write(const nlohmann::json& event);
    // The lines kept so far to the file. Throws the plat::Refusal of a failed write.
    void flush();
    // The same when the lines kept are a twentieth of a second old or more.
    void flush_if_stale();
    // The rest of the lines, and the file closed; the refusal when a write or the close
    // fails. Closing a trace that is not open does nothing.
    plat::Result<> close();

    // A float as the shortest decimal that reads back as the same float (read as a
    // float, or as a double rounded to a float), as a JSON number (a whole one prints
    // with ".0"); NaN and the infinities print as null.
    static nlohmann::json number(float f);

  private:
    plat::Refusal fail(int error);
    int fd_ = -1;
    bool own_ = false;         // the file was opened here (not standard output)
    std::int64_t whole_ = -1;  // where the whole lines end in a file that can be cut; -1 not
    std::string path_;
    std::string kept_;  // whole lines not yet written
    std::chrono::steady_clock::time_point kept_since_{};
};

}  // namespace session
