// The window: an SDL renderer with one streaming texture of the screen's own size,
// stretched to 4:3 and letterboxed in whatever size the window has.
#include "platform/window/view.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/quiet_stderr.h"
#include "platform/render.h"
#include "platform/window/sdl_calls.h"
#include "platform/window/x11.h"

namespace plat::window {
namespace {

std::uint32_t argb(const Rgb& c) {
    return 0xFF000000u | (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
}

// The largest rectangle of 4:3 that fits in w x h, centred.
SDL_Rect fit_43_rect(int w, int h) {
    const Rect r = fit_43(w, h);
    return {r.x, r.y, r.w, r.h};
}

// The window size for a mode `native_w` pixels wide: the largest whole scale of that
// width whose 4:3 picture fits the display, or the scale asked for.
SDL_Point window_size(int native_w, int scale, int display) {
    const int native_h = native_w * 3 / 4;
    if (scale <= 0) {
        scale = 1;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(std::max(0, display), &usable) == 0) {
            scale = std::max(1, std::min(usable.w / native_w, usable.h / native_h));
        }
    }
    return {native_w * scale, native_h * scale};
}

// Whether the renderer is OpenGL drawn by the processor (Mesa's llvmpipe, softpipe or
// swrast) rather than by a graphics card.
bool gl_in_software(SDL_Renderer* ren) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(ren, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get == nullptr) return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto* name = reinterpret_cast<const char*>(get(kGlRenderer));
    if (name == nullptr) return false;
    const std::string n = name;
    return n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
           n.find("Software Rasterizer") != std::string::npos;
}

// Whether the machine has a graphics card's render device at all.
bool has_render_device() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
}

// SDL's own renderer, drawing straight into the window's shared memory.
SDL_Renderer* software_renderer(SDL_Window* win) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
}

// The renderer for the window: OpenGL on a graphics card; where OpenGL would be drawn
// by the processor, SDL's own renderer, which costs several times less for our one
// picture a frame. A renderer named in SDL_RENDER_DRIVER is used as it is.
SDL_Renderer* open_renderer(SDL_Window* win) {
    if (std::getenv("SDL_RENDER_DRIVER") != nullptr) return SDL_CreateRenderer(win, -1, 0);
    SDL_Renderer* ren = nullptr;
    if (!has_render_device()) {
        ren = software_renderer(win);
    } else {
        ren = SDL_CreateRenderer(win, -1, 0);
        if (ren != nullptr && gl_in_software(ren)) {
            SDL_DestroyRenderer(ren);
            ren = software_renderer(win);
        }
    }
    return ren != nullptr ? ren : SDL_CreateRenderer(win, -1, 0);
}

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

}  // namespace

View::View(const BackendOptions& opts) : opts_(opts) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // INT, TERM and HUP are the run's own (platform/signals.h), not a quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    int video = 0;
    {
        const QuietStderr quiet;  // the drivers SDL tries on the way have much to say
        video = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (video != 0) fail("cannot open the video");
    // Without a desktop SDL falls back on drivers that draw nowhere; a window nobody
    // can see would wait for keys for ever. Only a driver asked for by name is kept.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver != nullptr &&
        (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || SDL_strcmp(asked, driver) != 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        const bool named =
            SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
        throw std::runtime_error(std::string("no display to open the window on") +
                                 (named ? "" : " (is DISPLAY set?)") +
                                 "; --headless runs without one");
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    if (opts_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    fullscreen_ = opts_.fullscreen;
    // The text screen first, at the size of a 640-pixel-wide mode.
    const SDL_Point size = window_size(kTextW, opts_.scale, 0);
    set_w_ = size.x;
    set_h_ = size.y;
    native_w_ = kTextW;
    win_ = SDL_CreateWindow(opts_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            set_w_, set_h_, flags);
    if (win_ == nullptr) {
        std::string err = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot open the window: " + err);
    }
    window_id_ = SDL_GetWindowID(win_);
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) watch_x11_display(opts_.title);
    ren_ = open_renderer(win_);
    if (ren_ == nullptr) {
        std::string err = SDL_GetError();
        SDL_DestroyWindow(win_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot draw in the window: " + err);
    }
    SDL_RenderSetVSync(ren_, 0);
    SDL_SetWindowMinimumSize(win_, 320, 240);
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
    SDL_RenderClear(ren_);
    SDL_RenderPresent(ren_);
    SDL_StartTextInput();
}

PicturePoint View::picture_at(int x, int y) const {
    if (win_ == nullptr || ren_ == nullptr || screen_ == nullptr) return {};
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(win_, &ww, &wh);
    SDL_GetRendererOutputSize(ren_, &ow, &oh);
    if (ww <= 0 || wh <= 0) return {};
    // The picture is laid out in the renderer's pixels, which a high-density display
    // makes more than the window's.
    const auto [w, h] = picture_size(*screen_);
    return picture_point(ow, oh, w, h, static_cast<double>(x) * ow / ww,
                         static_cast<double>(y) * oh / wh);
}

View::~View() {
    if (tex_ != nullptr) SDL_DestroyTexture(tex_);
    SDL_DestroyRenderer(ren_);
    SDL_DestroyWindow(win_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void View::fit_window(int native_w) {
    if (native_w == native_w_) return;
    native_w_ = native_w;
    if (user_sized_) return;
    const SDL_Point size = window_size(native_w, opts_.scale, SDL_GetWindowDisplayIndex(win_));
    set_w_ = size.x;
    set_h_ = size.y;
    if (fullscreen_) return;  // the size to come back to
    // Keep the window's centre where it was.
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(win_, &x, &y);
    SDL_GetWindowSize(win_, &w, &h);
    SDL_SetWindowSize(win_, set_w_, set_h_);
    SDL_SetWindowPosition(win_, std::max(0, x + (w - set_w_) / 2),
                          std::max(0, y + (h - set_h_) / 2));
    shown_.invalidate();
}

void View::resized(int w, int h) {
    if (!fullscreen_ && (w != set_w_ || h != set_h_)) user_sized_ = true;
    shown_.invalidate();
}

void View::toggle_fullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(win_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!fullscreen_ && !user_sized_ && set_w_ > 0) SDL_SetWindowSize(win_, set_w_, set_h_);
    shown_.invalidate();
}

bool View::changed(bool cursor_on) const {
    return screen_ == nullptr || shown_.differs(*screen_, cursor_on);
}

void View::fill_texture(bool cursor_on) {
    void* raw = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex_, nullptr, &raw, &pitch) != 0) return;
    paint_screen(*screen_, cursor_on, static_cast<std::uint32_t*>(raw),
                 static_cast<std::size_t>(pitch) / sizeof(std::uint32_t), argb);
    SDL_UnlockTexture(tex_);
}

void View::show(bool cursor_on) {
    if (screen_ == nullptr) return;
    const Screen& s = *screen_;
    const auto [w, h] = picture_size(s);
    fit_window(w);
    if (tex_ == nullptr || w != tex_w_ || h != tex_h_) {
        if (tex_ != nullptr) SDL_DestroyTexture(tex_);
        tex_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        tex_w_ = w;
        tex_h_ = h;
    }
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
    SDL_RenderClear(ren_);
    if (tex_ != nullptr) {
        fill_texture(cursor_on);
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(ren_, &ow, &oh);
        const SDL_Rect dst = fit_43_rect(ow, oh);
        SDL_RenderCopy(ren_, tex_, nullptr, &dst);
    }
    SDL_RenderPresent(ren_);
    shown_.take(s, cursor_on);
}

void View::set_title(const std::string& text) {
    if (win_) SDL_SetWindowTitle(win_, text.empty() ? opts_.title.c_str() : text.c_str());
}

}  // namespace plat::window
