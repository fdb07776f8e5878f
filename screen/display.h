// Display set-up: the adapter check, the sprite file, the graphics mode, and
// everything drawn once: table, rails, diamonds, legend, spin panel, force gauge.
// Also the drawing of score fields and balls that the turn loop uses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/refusal.h"
#include "session/run.h"

namespace screen {

// The wait on a colour display: 2 less from 3 on.
core::i16 colour_correction(core::i16 dt);

// The whole display set-up. Refused (status 1) when the program must end: an adapter
// it does not take, a sprite file missing, unreadable or not for this mode. The
// refusal's message is then on the text screen, and its line says the same for
// standard error (with the file's path where the file is there).
plat::Result<> display_setup(session::Run& g);

// The sprite file for this display: the current directory first, then the data
// folder of the mode (next to the program, then where it is installed). The first
// place where something of that name is there is taken, readable or not.
std::optional<std::string> find_sprite_file(const char* file, const plat::Adapter& a);
// The name of the sprite file a display of adapter `a` reads (mono.dat on the
// monochrome modes, color.dat on the colour ones); nullptr for an adapter refused.
const char* sprite_file_name(const plat::Adapter& a);
// Read the program's blocks from `path` into g.spr. Refused (status 1) when the file
// cannot be read or is not one for this mode: the refusal's screen message says so in
// the game's words, its line with the path and the reason.
plat::Result<> load_sprites(session::Run& g, const std::string& path, const char* file);
// The same from the bytes of the sprite file at `path` (any length: what follows the
// blocks is not looked at).
plat::Result<> load_sprites(session::Run& g, std::span<const std::uint8_t> data, const char* file,
                            const std::string& path);

void draw_table(session::Run& g);  // rails, cushions, diamonds
// The same on any screen of that geometry; `mono` for the monochrome modes' rail.
void draw_table(plat::Framebuffer& fb, const core::Geometry& geo, bool mono);
void draw_legend(session::Run& g);       // the key legend and credit lines
void draw_spin_panel(session::Run& g);   // the cue ball face, cross-hairs; marker at its centre
void draw_force_gauge(session::Run& g);  // the force gauge at level 150
void show_force_level(session::Run& g);  // the gauge's cells for the level g.s.px

// Score field of player p with `text` in it (the drawing colour).
void score_field(session::Run& g, int p, const char* text);
// The score field of player p inverted (at a win and at a reset).
void invert_score_field(session::Run& g, int p);

// Put ball i's image by XOR where it is drawn (obx, oby); keeps scrx, scry.
void put_ball(session::Run& g, int i);
// The same with the screen centre (sx, sy) of (obx, oby) already worked out.
void put_ball_at(session::Run& g, int i, core::i32 sx, core::i32 sy);
// Ball i moved on the screen by XOR: erased at table point (x, y) with ball 0's frame
// of counter `him`, drawn at (obx, oby) with the frame of b.him.
void redraw_ball(session::Run& g, int i, core::i32 x, core::i32 y, core::i16 him);
// Balls at their opening places, drawn; ball 0's frame from `him`.
void place_balls(session::Run& g);

}  // namespace screen
