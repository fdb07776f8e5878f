// Xlib's error handlers, reached through the library SDL has loaded: nothing is linked
// against X here, and a run without the window never loads it.
#include "platform/window/x11.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <string>

#include "platform/signals.h"

namespace plat::window {

namespace {

using IoHandler = int (*)(Display*);
using ErrorHandler = int (*)(Display*, XErrorEvent*);

// Xlib passes its handlers no argument of our own, so the name for the message is kept here.
std::string& program_name() {
    static std::string name;
    return name;
}

void* xlib() {
    // RTLD_NOLOAD gives a handle only if libX11 is already in the process. The static keeps the
    // first answer, even null, so the first call must come after SDL has loaded the library.
    static void* lib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    return lib;
}

std::string display_name(Display* d) {
    using Name = char* (*)(Display*);
    const auto name = reinterpret_cast<Name>(::dlsym(xlib(), "XDisplayString"));
    const char* s = name != nullptr && d != nullptr ? name(d) : nullptr;
    // A std::string must not be built from a null pointer, so an unknown display becomes an empty
    // name.
    return s != nullptr ? s : "";
}

int on_io_error(Display* d) {
    end_now(program_name(),
            failure("lost the connection to the display '" + shown(display_name(d)) + "'"));
}

int on_error(Display* d, XErrorEvent* e) {
    using Text = int (*)(Display*, int, char*, int);
    const auto text = reinterpret_cast<Text>(::dlsym(xlib(), "XGetErrorText"));
    // Starts empty so that the message still has a valid string when XGetErrorText is not found.
    char what[160] = "";
    if (text != nullptr) text(d, e->error_code, what, sizeof what);
    end_now(program_name(), failure("lost the window on the display '" + shown(display_name(d)) +
                                    "': " + shown(what, 100)));
}

}  // namespace

void watch_x11_display(const std::string& program) {
    if (xlib() == nullptr) return;
    const auto set_io =
        reinterpret_cast<IoHandler (*)(IoHandler)>(::dlsym(xlib(), "XSetIOErrorHandler"));
    const auto set_error =
        reinterpret_cast<ErrorHandler (*)(ErrorHandler)>(::dlsym(xlib(), "XSetErrorHandler"));
    // Both setters are looked up before either is called, so the handlers go in together or not at
    // all.
    if (set_io == nullptr || set_error == nullptr) return;
    program_name() = program;
    set_io(on_io_error);
    set_error(on_error);
}

}  // namespace plat::window
