// Screenshots taken at any moment with F12: the screen as a PNG at the game's own
// resolution, into the user's pictures folder, named after the program and the time.
#pragma once

#include <ctime>
#include <string>

#include "platform/backend.h"
#include "platform/refusal.h"

namespace plat {

// Write the screen as it is (the graphics in its mode's palette, or the text screen)
// as a PNG, whole or not at all; the refusal names it "the screenshot".
Result<> write_screen_png(const Screen& screen, const std::string& path);

// Where F12 pictures go: the folder `xdg-user-dir PICTURES` names, else ~/Pictures,
// else the current folder; only a folder that exists is taken.
std::string pictures_folder();

// A name not yet taken in `folder` for a picture of `program` taken at `t` (local
// time): PROGRAM-YYYYMMDD-HHMMSS.png, with -2, -3, ... before the suffix when taken.
std::string picture_path(const std::string& folder, const std::string& program, std::time_t t);

// The whole F12: the screen written now into the pictures folder. Gives the path, or
// the refusal saying why it could not be written.
Result<std::string> take_screenshot(const Screen& screen, const std::string& program);

}  // namespace plat
