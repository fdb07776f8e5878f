// The shots the search tries: samples spread over everything a person can set up, and
// the neighbours of a shot one pixel, one gauge cell or one spin step off.
#pragma once

#include <cstdint>
#include <vector>

#include "computer/setting.h"

namespace computer {

// The aim points on the edge of the playing surface, the farthest a person can put
// the cursor in each direction, going round the surface once.
std::vector<Setting> edge_aims(const core::Geometry& geo);

// The k-th sample of a sweep (the same for the same seed and k): an aim point going
// round the edge in golden-ratio steps, a force and a spin marker place drawn at
// random; or, for about `masse_per_mille` samples in a thousand where the massé
// control opens, the two massé markers and a force drawn at random.
Setting sample(const ControlSnapshot& c, const std::vector<Setting>& aims, std::uint64_t seed,
               std::uint64_t k, int masse_per_mille);

// The settings one step off `set` that the controls reach: the aim point a pixel off
// on each axis, the gauge a cell off, the spin marker a pixel off on each axis (for
// a massé: the inner marker a pixel off, the outer one a step of two pixels off).
std::vector<Setting> neighbours(const ControlSnapshot& c, const Setting& set);

}  // namespace computer
