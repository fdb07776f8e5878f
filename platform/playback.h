// --play: a key script typed into the window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace plat {

// `inner` (the window) with the keys of `keys` typed into it until they run out.
std::unique_ptr<Backend> make_playback_backend(std::unique_ptr<Backend> inner,
                                               const KeyScript& keys, std::string program);

}  // namespace plat
