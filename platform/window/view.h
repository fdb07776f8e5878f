// The window that shows the text screen and the graphics, always as a 4:3 picture,
// as a monitor showed every mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/event.h"
#include "platform/shown_screen.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace plat::window {

class View {
  public:
    // Opens the video and the window (shown at the text screen's size). Throws
    // std::runtime_error when the video cannot be opened.
    explicit View(const BackendOptions& opts);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void attach(const Screen& screen) { screen_ = &screen; }
    bool text_mode() const { return screen_ == nullptr || !screen_->graphics; }
    // Whether the screen differs from what the window shows (`cursor_on`: the text
    // cursor's blink phase).
    bool changed(bool cursor_on) const;
    // Show the screen now.
    void show(bool cursor_on);
    // The window must be drawn anew (uncovered, resized).
    void invalidate() { shown_.invalidate(); }
    // The window got this size, by the user or by us.
    void resized(int w, int h);
    void toggle_fullscreen();
    // The window's title: `text`, or the program's name again when empty.
    void set_title(const std::string& text);
    std::uint32_t window_id() const { return window_id_; }
    // The picture's pixel under the window's point (x, y), in the window's coordinates:
    // its scaling and its black bars undone.
    PicturePoint picture_at(int x, int y) const;

  private:
    void fit_window(int native_w);
    void fill_texture(bool cursor_on);

    const BackendOptions opts_;
    const Screen* screen_ = nullptr;
    SDL_Window* win_ = nullptr;
    SDL_Renderer* ren_ = nullptr;
    SDL_Texture* tex_ = nullptr;
    std::uint32_t window_id_ = 0;
    int tex_w_ = 0, tex_h_ = 0;
    int native_w_ = 0;           // width of the mode the window was sized for
    int set_w_ = 0, set_h_ = 0;  // the size we gave the window
    bool user_sized_ = false;    // the user has resized the window: keep his size
    bool fullscreen_ = false;
    ShownScreen shown_;  // what the window shows
};

}  // namespace plat::window
