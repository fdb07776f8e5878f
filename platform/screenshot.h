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

// Where F12 pictures go: the folder `xdg-user-dir PICTURES` names (unless that is HOME
// itself, which it names when no pictures folder is set up), else ~/Pictures, else
// HOME, else the current folder; only a folder that exists is taken.
std::string pictures_folder();

// A name not yet taken in `folder` for a picture of `program` taken at `t` (local
// time): PROGRAM-YYYYMMDD-HHMMSS.png, with -2, -3, ... before the suffix when taken.
std::string picture_path(const std::string& folder, const std::string& program, std::time_t t);

// The F12 pictures of one run: the pictures folder is looked for once, at the first
// (again only when HOME or PATH have changed since), and at most kMost are taken.
class Pictures {
  public:
    static constexpr int kMost = 100;
    // The screen written now into the pictures folder. Gives the path, or the refusal
    // saying why it could not be written. Past the most, the first F12 gets a refusal
    // saying so and every later one a refusal with no line: nothing to say.
    Result<std::string> take(const Screen& screen, const std::string& program);

  private:
    int taken_ = 0;
    std::string folder_, asked_with_;  // the folder, and the HOME and PATH it was found with
};

// The whole F12, as the run's Pictures take it.
Result<std::string> take_screenshot(const Screen& screen, const std::string& program);

}  // namespace plat
