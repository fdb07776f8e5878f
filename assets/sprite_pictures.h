// The sprite pictures: balls, the cursor, the massé markers, gauge cells and the score
// field, drawn pixel by pixel into a framebuffer at a rectangle of it.
//
// Balls, the cursor and the massé markers are exclusive-or images: on a colour screen
// they land on the green cloth (colour 2), so a pixel that must show colour c holds
// c ^ 2, and a 0 leaves the cloth as it is. On a monochrome screen the cloth is black
// and a 1 shows white.
#pragma once

#include "core/mapping.h"
#include "platform/framebuffer.h"

namespace pictures {

// Where a picture goes and how big it is: the block's rectangle on the screen and the
// centre pixel and radii of the ball-like shape inside it.
struct Canvas {
    plat::Framebuffer& fb;
    core::Rect r;
    bool mono;
    int cx, cy;                // centre, screen pixels
    double ax, ay;             // radii of the shape, pixels
    bool four_colour = false;  // the file is also read in a four-colour mode
};

struct Shade {
    int body, rim, highlight;
    int outline = -1;  // the ball's edge pixels, when not -1
};

enum class MonoBall { solid, ring, hatched };

// Set the rectangle to colour 0.
void clear(plat::Framebuffer& fb, const core::Rect& r);

// A round shaded ball: a highlight up and left of the centre, a darker rim that is
// wider on the side away from the light. `dot` (when dot_c >= 0) is a small mark at
// the offset (dotx, doty) from the centre, in ball radii.
void draw_colour_ball(const Canvas& cv, Shade s, double dotx = 0, double doty = 0, int dot_c = -1);
// A monochrome ball: a white disc with a black mark, a white ring, or a white rim
// around a checkered face, so that the three balls tell apart on the black cloth.
void draw_mono_ball(const Canvas& cv, MonoBall kind, double dotx = 0, double doty = 0);
// The aiming cursor, also the spin marker.
void draw_cursor(const Canvas& cv);
// The outer massé marker (the cue point).
void draw_outer_marker(const Canvas& cv);
// The inner massé marker (the hit point on the ball).
void draw_inner_marker(const Canvas& cv);
// A force gauge cell, empty or filled.
void draw_cell(const Canvas& cv, bool filled);
// The score field.
void draw_score_field(const Canvas& cv);

}  // namespace pictures
