// Seats and their key sources. Each player has a seat; the run asks the seat at turn for
// its next key, and a seat asks its sources in turn: first the keys the game types for
// it (the computer's turn, the hint's shot), then its own source (the local keyboard,
// with what the backend types for it: a headless run's key script, the window's --play).
// The rule for the others meanwhile: while a seat's typed keys go, the local keyboard is
// read and dropped, Esc and the close request ending the run.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/backend.h"

namespace session {

class Console;

class KeySource {
  public:
    virtual ~KeySource() = default;
    // The next key, waited for as this source waits; none when it has nothing to give
    // now (a turn's typed keys all given), and the seat asks its next source.
    virtual std::optional<plat::KeyRead> next_key(Console& io) = 0;
    // The key-waiting test of the rolling balls and the win display; none when this
    // source leaves the answer to the next.
    virtual std::optional<bool> key_waiting(Console& io) = 0;
};

// The local keyboard: the backend's keys, recorded as they are read.
class LocalKeys final : public KeySource {
  public:
    std::optional<plat::KeyRead> next_key(Console& io) override;
    std::optional<bool> key_waiting(Console& io) override;
};

// The keys the game types itself for a seat: one every `pace_ms` milliseconds, the
// local keyboard read and dropped meanwhile. From type() until the seat's shot has
// rolled (stop()) or a key is asked for after the last of them, the key-waiting test
// finds no key.
class TypedKeys final : public KeySource {
  public:
    void type(std::vector<plat::KeyRead> keys, int pace_ms);
    void stop();
    bool typing() const { return on_; }
    std::optional<plat::KeyRead> next_key(Console& io) override;
    std::optional<bool> key_waiting(Console& io) override;

  private:
    bool on_ = false;
    std::vector<plat::KeyRead> keys_;
    std::size_t next_ = 0;
    int pace_ = 0;
};

struct Seat {
    TypedKeys typed;            // what the game types for this seat
    KeySource* keys = nullptr;  // the seat's own source; none: the run's local keyboard
};

}  // namespace session
