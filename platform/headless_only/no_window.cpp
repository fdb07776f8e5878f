// A build without the window (a headless build for another machine): the options refuse
// a run without --headless, so nothing asks for the window; were it asked for, it says no.
#include "platform/backend.h"
#include "platform/refusal.h"

namespace plat {

std::unique_ptr<Backend> make_window_backend(const BackendOptions&) {
    throw Refusal{"this build has no window: run it with --headless --keys SCRIPT", kStatusUsage};
}

}  // namespace plat
