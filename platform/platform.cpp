// The machine the game runs on, over one backend: adapter detection and the graphics
// mode, keys and waits that look at the signal note first.
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signals.h"

namespace plat {

void open_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is this one: those below it are open.
        const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) ::close(null);
    }
}

Platform::Platform(std::unique_ptr<Backend> backend, const Adapter& adapter)
    : backend_(std::move(backend)), adapter_(adapter) {
    backend_->attach(screen_);
}

void Platform::detect_adapter(int* gd, int* gm) const {
    *gd = adapter_.gd;
    *gm = adapter_.gm;
}

void Platform::enter_graphics() {
    screen_.fb.init(adapter_);
    screen_.mode = &adapter_;
    screen_.graphics = true;
}

void Platform::leave_graphics() {
    screen_.graphics = false;
    screen_.text.clear_screen();
}

Event Platform::next_event() {
    throw_if_interrupted();
    return backend_->next_event();
}

}  // namespace plat
