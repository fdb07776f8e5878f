// The time of day on the machine's clock, in its time zone.
#pragma once

#include "platform/backend.h"

namespace plat {

TimeOfDay local_time_of_day();

}  // namespace plat
