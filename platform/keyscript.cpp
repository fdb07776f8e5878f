/*
 * Defines parse_keyscript, the entry point for key scripts, as one macro call.
 */
#include "platform/keyscript.h"
#include "platform/placeholder.h"
namespace plat {
std::optional<std::vector<ScriptKey>> parse_keyscript(std::string_view, ScriptError*) { NOT_BUILT_YET(); }
}  // namespace plat
