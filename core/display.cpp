/*
 * Gives the display functions bodies made only of the NOT_BUILT_YET() placeholder; the parameters
 * are unnamed, so no body reads or changes the Game passed in.
 */
#include "core/display.h"
#include "platform/placeholder.h"
namespace core {
bool display_setup(Game&) { NOT_BUILT_YET(); }
void draw_table(Game&) { NOT_BUILT_YET(); }
void draw_legend(Game&) { NOT_BUILT_YET(); }
void draw_spin_panel(Game&) { NOT_BUILT_YET(); }
void draw_gauge(Game&) { NOT_BUILT_YET(); }
void score_field(Game&, int, const char*) { NOT_BUILT_YET(); }
void invert_score_field(Game&, int) { NOT_BUILT_YET(); }
void put_ball(Game&, int) { NOT_BUILT_YET(); }
void place_balls(Game&) { NOT_BUILT_YET(); }
}  // namespace core
