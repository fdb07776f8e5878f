// Shot diagrams: a shot drawn as a three-cushion player studies it, on the table of
// the run's display: each ball's path from start to rest in its colour, a ring where it
// started and a disc where it stopped, a numbered mark at every ball and cushion
// contact in the order they came, and a caption with the settings and the outcome.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/adapter.h"
#include "platform/framebuffer.h"

namespace screen {

struct DiagramContact {
    int ball = 0;            // the ball that made it (the one being moved)
    int other = -1;          // the ball it met, or -1 for a cushion
    core::i32 x = 0, y = 0;  // that ball's centre at the contact, table units
};

struct Diagram {
    int nballs = 0;
    // Per ball its centre before the launch and after every step, table units.
    std::array<std::vector<std::array<core::i32, 2>>, core::kMaxBalls> path;
    std::vector<DiagramContact> contacts;
    std::vector<std::string> caption;  // lines above the table
};

// The colour a ball shows on the cloth: the commonest colour its picture shows put by
// exclusive-or over the cloth (colour 2), other than the cloth's own, in the colours the
// mode has; in the two-colour modes always the one colour.
int ball_colour(const plat::Image& picture, const plat::Adapter& a);

// The colour of the contact marks and their numbers.
int mark_colour(const plat::Adapter& a);

// The caption line of a shot's settings: aim point, force, spin, massé.
std::string settings_caption(const core::ShotSettings& s);

// Where a contact mark's number is written (the top left of its 8-pixel-high text).
struct NumberPlace {
    int x = 0, y = 0;
};

// The places of the numbers of the marks at `marks` (screen pixels, in order), the
// number of mark k being k + 1: each beside its mark, up and right where that is free,
// else the nearest free place in the columns of places to the right and left of the
// mark, up and down, so that no number covers or touches another (a shot's contacts
// at one point, a corner's two cushions, are numbered side by side in a stack), and
// each within a screen of `width` x `height` where it fits.
std::vector<NumberPlace> number_places(const std::vector<std::array<int, 2>>& marks, int width,
                                       int height);

// Draw the diagram over `fb`, which holds the table drawn for geometry `geo`; the
// caption goes above the table. `colour` is each ball's path colour.
void draw_diagram(plat::Framebuffer& fb, const core::Geometry& geo, const Diagram& d,
                  const std::array<int, core::kMaxBalls>& colour, int marks);

}  // namespace screen
