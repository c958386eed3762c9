#include "platform/screen/terminal_restore.h"

#include "platform/screen/event_loop.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace screen::terminal_restore {
namespace {

// Fixed buffers: the handlers read them without allocating.
struct Part {
  char bytes[256];
  std::atomic<int> length{0};
  int fd = -1;
  char again[256];  // what takes the terminal again after a stop
  int again_length = 0;
};
Part display_part, input_part;
termios saved_modes, raw_modes;
std::atomic<bool> have_modes{false};
bool have_raw = false;
int modes_fd = -1;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t continued = 0;
void (*resize_hook)(void*) = nullptr;
std::atomic<int> positions_asked{0};  // answers still to come
std::atomic<bool> never_answers{false};
char return_bytes[32];  // CSI row;col H
std::atomic<int> return_length{0};
void* resize_context = nullptr;

void set_part(Part& part, int fd, std::string_view bytes, std::string_view again) {
  part.length = 0;
  size_t n = std::min(bytes.size(), sizeof part.bytes);
  memcpy(part.bytes, bytes.data(), n);
  size_t a = std::min(again.size(), sizeof part.again);
  memcpy(part.again, again.data(), a);
  part.again_length = int(a);
  part.fd = fd;
  part.length = int(n);
}

void write_bytes(int fd, const char* p, int n) {
  while (n > 0) {
    ssize_t w = write(fd, p, size_t(n));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    p += w, n -= int(w);
  }
}

void write_part(Part& part, bool keep = false) {
  int n = keep ? part.length.load() : part.length.exchange(0);
  write_bytes(part.fd, part.bytes, n);
}

// The display's part, then the move back to where the cursor stood before it entered.
void write_display_part(bool keep) {
  bool active = display_part.length > 0;
  write_part(display_part, keep);
  if (active) write_bytes(display_part.fd, return_bytes, return_length);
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

// Job control: the terminal as the shell had it while stopped, ours again afterwards.
// Only what is async-signal-safe: prepared bytes, tcsetattr, flags.
void on_stop(int) {
  int saved_errno = errno;
  bool modes = have_modes;
  bool ours = display_part.length > 0 || input_part.length > 0 || modes;
  write_part(input_part, true);
  write_display_part(true);
  if (modes) tcsetattr(modes_fd, TCSANOW, &saved_modes);

  struct sigaction dfl {}, ours_sa {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(SIGTSTP, &dfl, &ours_sa);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);  // stopped here until SIGCONT
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &ours_sa, nullptr);

  if (ours) {
    // The screen first, then the keyboard's modes inside it (kitty keeps its key
    // modes per screen).
    bool raw = modes && have_raw;
    if (raw) tcsetattr(modes_fd, TCSANOW, &raw_modes);
    // The shell may have moved the cursor meanwhile: asked again before entering.
    return_length = 0;
    if (raw && display_part.length > 0 && !never_answers) {
      write_bytes(display_part.fd, "\x1b[6n", 4);
      ++positions_asked;
    }
    write_bytes(display_part.fd, display_part.again, display_part.again_length);
    write_bytes(input_part.fd, input_part.again, input_part.again_length);
    continued = 1;
    resized = 1;  // the window may have changed meanwhile too
    event_loop::notify_from_signal(SIGWINCH);
  }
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
  struct sigaction old {};
  if (sigaction(SIGTSTP, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
    struct sigaction sa {};
    sa.sa_handler = on_stop;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &sa, nullptr);
  }
  // A resize wakes the event loop, which redraws even while the program waits for a key.
  event_loop::on_signal(SIGWINCH, [] {
    resized = 1;
    run_resize_hook();
  });
}

}  // namespace

void set_display_part(int fd, std::string_view bytes, std::string_view again) {
  install_handlers();
  set_part(display_part, fd, bytes, again);
}

void set_input_part(int fd, std::string_view bytes, const termios* modes, std::string_view again,
                    const termios* raw) {
  install_handlers();
  have_modes = false;
  have_raw = false;
  if (modes) {
    saved_modes = *modes;
    modes_fd = fd;
    if (raw) raw_modes = *raw;
    have_raw = raw != nullptr;
    have_modes = true;
  }
  set_part(input_part, fd, bytes, again);
}

void write_input_bytes() { write_part(input_part, true); }

void restore_now() {
  write_part(input_part);
  write_display_part(false);
  if (have_modes.exchange(false)) tcsetattr(modes_fd, TCSANOW, &saved_modes);
}

bool ask_position_on_entry() {
  return_length = 0;
  if (!have_modes || !have_raw || never_answers) return false;
  ++positions_asked;
  return true;
}

bool position_expected() { return positions_asked > 0; }

void position_answered(int row, int col) {
  if (positions_asked <= 0 || --positions_asked > 0) return;  // none asked, or an earlier entry's
  return_length = 0;
  int n = snprintf(return_bytes, sizeof return_bytes, "\x1b[%d;%dH", row, col);
  if (n > 0 && size_t(n) < sizeof return_bytes) return_length = n;
}

void position_unanswered() {
  never_answers = true;
  positions_asked = 0;
}

void forget_position_answers() {
  never_answers = false;
  positions_asked = 0;
}

bool position_known() { return return_length > 0; }

std::string_view return_move() { return {return_bytes, size_t(return_length.load())}; }

bool take_continued() {
  if (!continued) return false;
  continued = 0;
  return true;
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
