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
struct Run;

// What a pointer event means where the run is: the keys it stands for (none: nothing
// there), given to the seat at turn one at a time as the local keyboard's. The run
// holds one (Run::pointer); with none, pointer events are dropped.
class PointerMeaning {
  public:
    virtual ~PointerMeaning() = default;
    virtual std::vector<plat::KeyRead> keys_for(const plat::Event& e, const Run& run) = 0;
};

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

// The local keyboard and pointer: the key script typed into the run while it types
// (session/script_source.h), then the machine's keys, and the keys the run's pointer
// meaning gives for a pointer event, each recorded as it is read. Other events (a text
// entry, a wake-up) are passed over.
class LocalKeys final : public KeySource {
  public:
    explicit LocalKeys(const Run& run) : run_(run) {}
    std::optional<plat::KeyRead> next_key(Console& io) override;
    std::optional<bool> key_waiting(Console& io) override;
    // Keys a pointer event meant are still to be given.
    bool has_meant() const { return next_ < meant_.size(); }

  private:
    const Run& run_;
    std::vector<plat::KeyRead> meant_;  // what the last pointer event meant
    std::size_t next_ = 0;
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
