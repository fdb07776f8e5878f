/*
 * Reports a replayed computer turn to the trace, and compares a fresh search's keys with the
 * recorded ones, leaving by exception when they differ.
 */
#include "app/recorded_turn.h"

#include <nlohmann/json.hpp>
#include <string>

#include "computer/typing.h"

namespace app {

void trace_recorded_turn(session::Run& g, int player, bool hint, int level,
                         const std::vector<plat::KeyRead>& keys) {
    // With the trace off, the key text is not built at all.
    if (!g.io.trace.on()) return;
    g.io.trace.write({{"ev", "computer"},
                      {"player", player},
                      {"hint", hint},
                      {"level", level},
                      {"keys", computer::script_text(keys)},
                      {"recorded", true}});
}

void check_search(const session::Run& g, bool hint, const std::vector<plat::KeyRead>& searched,
                  const std::vector<plat::KeyRead>& recorded) {
    bool same = searched.size() == recorded.size();
    // Unequal sizes leave same false from the start, so recorded[i] stays in range; shift values 1
    // and 2 match, as only zero or nonzero counts.
    for (std::size_t i = 0; same && i < searched.size(); ++i)
        same = searched[i].code == recorded[i].code &&
               (searched[i].shift != 0) == (recorded[i].shift != 0);
    if (same) return;
    // With g.shots at 4 the line names shot 5; run() catches the Stop, prints it and takes its
    // status.
    throw plat::Stop{plat::failure(
        "shot " + std::to_string(g.shots + 1) + ": the " + (hint ? "hint" : "computer") +
        " now types '" + plat::shown(computer::script_text(searched), 80) +
        "' where the record has '" + plat::shown(computer::script_text(recorded), 80) + "'")};
}

}  // namespace app
