#include "platform/screen/terminal_restore.h"

#include "platform/screen/event_loop.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace screen::terminal_restore {
namespace {

// Fixed buffers: the handlers read them without allocating.
struct Part {
  char bytes[256];
  std::atomic<int> length{0};
  int fd = -1;
};
Part display_part, input_part;
termios saved_modes;
std::atomic<bool> have_modes{false};
int modes_fd = -1;
volatile sig_atomic_t resized = 0;
void (*resize_hook)(void*) = nullptr;
void* resize_context = nullptr;

void set_part(Part& part, int fd, std::string_view bytes) {
  part.length = 0;
  size_t n = std::min(bytes.size(), sizeof part.bytes);
  memcpy(part.bytes, bytes.data(), n);
  part.fd = fd;
  part.length = int(n);
}

void write_part(Part& part, bool keep = false) {
  int n = keep ? part.length.load() : part.length.exchange(0);
  const char* p = part.bytes;
  while (n > 0) {
    ssize_t w = write(part.fd, p, size_t(n));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    p += w, n -= int(w);
  }
}

void on_fatal_signal(int sig) {
  int saved_errno = errno;
  restore_now();
  // The crash signals come with SA_RESETHAND; the others are reset here. Raised again,
  // the signal does what it would have done without us (end, core dump).
  signal(sig, SIG_DFL);
  raise(sig);
  errno = saved_errno;
}


void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  atexit(restore_now);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;  // kept: the program's own or ignored
    struct sigaction sa {};
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(sig, &sa, nullptr);
  }
  // A resize wakes the event loop, which redraws even while the program waits for a key.
  event_loop::on_signal(SIGWINCH, [] {
    resized = 1;
    run_resize_hook();
  });
}

}  // namespace

void set_display_part(int fd, std::string_view bytes) {
  install_handlers();
  set_part(display_part, fd, bytes);
}

void set_input_part(int fd, std::string_view bytes, const termios* modes) {
  install_handlers();
  have_modes = false;
  if (modes) {
    saved_modes = *modes;
    modes_fd = fd;
    have_modes = true;
  }
  set_part(input_part, fd, bytes);
}

void write_input_bytes() { write_part(input_part, true); }

void restore_now() {
  write_part(input_part);
  write_part(display_part);
  if (have_modes.exchange(false)) tcsetattr(modes_fd, TCSANOW, &saved_modes);
}

bool take_resize() {
  if (event_loop::take_arrived(SIGWINCH)) resized = 1;
  if (!resized) return false;
  resized = 0;
  return true;
}

void set_resize_hook(void (*hook)(void*), void* context) {
  resize_hook = hook;
  resize_context = context;
}

void run_resize_hook() {
  if (resize_hook) resize_hook(resize_context);
}

}  // namespace screen::terminal_restore
