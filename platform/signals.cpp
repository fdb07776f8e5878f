// The signal handlers: a note of the first signal, looked at between the run's steps;
// and the run's last words where it cannot unwind.
#include "platform/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

namespace plat {

volatile std::sig_atomic_t signal_note::caught = 0;

void signal_note::throw_interrupted() {
    throw Interrupted{signal_note::caught};
}

namespace {

volatile std::sig_atomic_t& g_caught = signal_note::caught;
// The pipe the handler writes a byte into, so that a poll() begun just after the signal
// wakes at once: its reading end and its writing end; -1 before catch_signals.
int g_wake[2] = {-1, -1};

std::function<void(int)>& last_words() {
    static std::function<void(int)> words;
    return words;
}

extern "C" void note_signal(int sig) {
    if (g_caught == 0) g_caught = sig;
    if (g_wake[1] >= 0) {
        const int saved = errno;
        const char byte = 1;
        if (::write(g_wake[1], &byte, 1) < 0) {
            // The pipe is full: it is awake already.
        }
        errno = saved;
    }
}

// Whether a write or a read at `fd` can be kept waiting by someone else: a pipe, a
// FIFO, a socket or a terminal; never a file, a disk or a device such as /dev/null.
bool may_wait(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode) || S_ISDIR(st.st_mode)) return false;
    return !S_ISCHR(st.st_mode) || ::isatty(fd) != 0;
}

// How long a write waits for room once a signal has come: a reader that is only behind
// takes the run's last lines, one that has stalled does not hold the run.
constexpr int kGraceMs = 250;

// Waits until `fd` is ready for `events`: 0 when it is, else the error number; EINTR
// once a signal has come and the descriptor has not been ready within the grace.
int wait_ready(int fd, short events) {
    std::optional<std::chrono::steady_clock::time_point> give_up;
    while (true) {
        const bool caught = g_caught != 0;
        int timeout = -1;
        if (caught) {
            const auto now = std::chrono::steady_clock::now();
            if (!give_up) give_up = now + std::chrono::milliseconds(kGraceMs);
            if (now >= *give_up) return EINTR;
            timeout = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(*give_up - now).count());
        }
        // Before a signal the wake-up pipe is watched too, so that one that comes just
        // before the poll ends it at once.
        pollfd p[2] = {{fd, events, 0}, {g_wake[0], POLLIN, 0}};
        const nfds_t n = !caught && g_wake[0] >= 0 ? 2 : 1;
        const int r = ::poll(p, n, timeout);
        if (r < 0 && errno != EINTR) return errno;
        if (r > 0 && (p[0].revents & (events | POLLERR | POLLHUP | POLLNVAL)) != 0) return 0;
    }
}

}  // namespace

void catch_signals() {
    // The wake-up pipe first, so that the handler finds it whole.
    if (g_wake[0] < 0) {
        if (::pipe(g_wake) != 0) g_wake[0] = g_wake[1] = -1;
        for (const int fd : g_wake) {
            if (fd < 0) continue;
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    }
    struct sigaction sa {};
    sa.sa_handler = note_signal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: a blocking read is cut short, so that it can see the note.
    sa.sa_flags = SA_RESETHAND;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

int caught_signal() {
    return g_caught;
}

int write_all(int fd, std::string_view data, std::size_t* done) {
    const bool waits = may_wait(fd);
    std::size_t at = 0;
    int error = 0;
    while (at < data.size()) {
        std::size_t chunk = data.size() - at;
        if (waits) {
            if ((error = wait_ready(fd, POLLOUT)) != 0) break;
            // Room for one pipe buffer is what the poll promises: no more, so that the
            // write itself never waits.
            chunk = std::min<std::size_t>(chunk, PIPE_BUF);
        }
        const ssize_t n = ::write(fd, data.data() + at, chunk);
        if (n < 0 && (errno == EINTR || (errno == EAGAIN && waits)))
            continue;  // a file's write begun again; a pipe's waited for, or stopped
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        at += static_cast<std::size_t>(n);
    }
    if (done) *done = at;
    return error;
}

int open_to_write(const char* path, int flags, mode_t mode) {
    struct stat st {};
    if (::stat(path, &st) == 0 && S_ISFIFO(st.st_mode)) {
        // Opened without waiting, which a FIFO refuses (ENXIO) while nobody reads it:
        // tried again every 20 ms until somebody does or a signal comes.
        while (true) {
            const int fd = ::open(path, flags | O_NONBLOCK, mode);
            if (fd >= 0) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                return fd;
            }
            if (errno != ENXIO && errno != EINTR) return -1;
            pollfd p = {g_wake[0], POLLIN, 0};
            if (g_caught == 0) ::poll(&p, g_wake[0] >= 0 ? 1 : 0, 20);
            if (g_caught != 0) {
                errno = EINTR;
                return -1;
            }
        }
    }
    while (true) {
        const int fd = ::open(path, flags, mode);
        if (fd >= 0 || errno != EINTR) return fd;
        if (g_caught != 0) return -1;
    }
}

int open_to_read(const char* path) {
    struct stat st {};
    const bool fifo = ::stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
    while (true) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC | (fifo ? O_NONBLOCK : 0));
        if (fd >= 0 || errno != EINTR) return fd;
        if (g_caught != 0) return -1;
    }
}

ssize_t read_some(int fd, char* buf, std::size_t n) {
    const bool waits = may_wait(fd);
    while (true) {
        if (g_caught != 0) {
            errno = EINTR;
            return -1;
        }
        if (waits) {
            if (const int error = wait_ready(fd, POLLIN); error != 0) {
                errno = error;
                return -1;
            }
        }
        const ssize_t got = ::read(fd, buf, n);
        if (got >= 0 || (errno != EINTR && errno != EAGAIN)) return got;
    }
}

void set_last_words(std::function<void(int)> words) {
    last_words() = std::move(words);
}

void end_now(std::string_view program, const Refusal& why) {
    if (auto words = std::exchange(last_words(), nullptr)) words(why.status);
    print_refusal(program, why);
    std::fflush(nullptr);
    std::_Exit(why.status);
}

}  // namespace plat
