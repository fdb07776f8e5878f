/*
 * Each start-up step here, from calibration to handicap entry, consists of NOT_BUILT_YET() alone;
 * no argument is read and no step calls another.
 */
#include "core/startup.h"
#include "platform/placeholder.h"
namespace core {
void process() { NOT_BUILT_YET(); }
i16 calibration_dt(int) { NOT_BUILT_YET(); }
i16 colour_correction(i16) { NOT_BUILT_YET(); }
i16 calibrate(plat::Platform&) { NOT_BUILT_YET(); }
int parse_number(std::string_view) { NOT_BUILT_YET(); }
void welcome_screen(plat::Platform&) { NOT_BUILT_YET(); }
i16 handicap_entry(Game&, int) { NOT_BUILT_YET(); }
void startup(Game&) { NOT_BUILT_YET(); }
}  // namespace core
