// Display set-up: the adapter check, the sprite file, the graphics mode, and
// everything drawn once: table, rails, diamonds, legend, spin panel, force gauge.
// Also the drawing of score fields and balls that the turn loop uses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/game.h"

namespace core {

// The wait on a colour display: 2 less from 3 on.
i16 colour_correction(i16 dt);

// The whole display set-up. False when the program must end: the message is then
// on the text screen.
bool display_setup(Game& g);

// The sprite file for this display: the current directory first, then the data
// folder of the mode (next to the program, then where it is installed).
std::optional<std::string> find_sprite_file(const char* file, const plat::Adapter& a);
// Read the program's blocks from `path` into g.spr. An empty result means success;
// otherwise the message saying what is wrong with the file.
std::string load_sprites(Game& g, const std::string& path, const char* file);
// The same from the bytes of a sprite file (any length: what follows the blocks is
// not looked at).
std::string load_sprites(Game& g, std::span<const std::uint8_t> data, const char* file);

void draw_table(Game& g);       // rails, cushions, diamonds
void draw_legend(Game& g);      // the key legend and credit lines
void draw_spin_panel(Game& g);  // the cue ball face, cross-hairs; marker at its centre
void draw_gauge(Game& g);       // the force gauge at level 150
void show_gauge(Game& g);       // the gauge's cells for the level g.s.px

// Score field of player p with `text` in it (the drawing colour).
void score_field(Game& g, int p, const char* text);
// The score field of player p inverted (at a win and at a reset).
void invert_score_field(Game& g, int p);

// Put ball i's image by XOR where it is drawn (obx, oby); keeps scrx, scry.
void put_ball(Game& g, int i);
// Balls at their opening places, drawn; ball 0's frame from `him`.
void place_balls(Game& g);

}  // namespace core
