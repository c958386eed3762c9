/*
 * Runs a program on the child side of a pseudo-terminal and keeps a libvterm screen in step with
 * its output. Bytes read from the master go into the emulator, which updates the cells that row
 * and shows look at and leaves its answers in replies_. pump sends those answers back, while key
 * borrows the same buffer to collect encoded key presses. Both reading loops, in pump and
 * write_all, advance the byte count and the time of the last output, which callers compare before
 * and after an action.
 */
#include "bench/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

namespace bench {

PtySession::PtySession(const std::vector<std::string>& argv, const Env& env, int cols, int rows)
    : cols_(cols), rows_(rows) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &PtySession::on_output, this);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);

  winsize ws{};
  ws.ws_col = uint16_t(cols), ws.ws_row = uint16_t(rows);
  // The clock starts before the fork, so every figure includes the cost of fork and exec.
  start_ = std::chrono::steady_clock::now();
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("TMUX");
    for (const auto& [name, value] : env) {
      // An empty value removes the variable, so a caller can clear one inherited from the
      // benchmark's own environment.
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // A failed exec still counts as started, since the fork succeeded; it shows only as missing
    // output.
    _exit(127);
  }
  // With a blocking master, write_all could hang on a full input queue while the program hangs on
  // its own full output.
  if (pid_ > 0) fcntl(master_, F_SETFL, O_NONBLOCK);
}

PtySession::~PtySession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (vt_) vterm_free(vt_);
}

double PtySession::elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void PtySession::on_output(const char* s, size_t len, void* self) {
  static_cast<PtySession*>(self)->replies_.append(s, len);
}

size_t PtySession::pump(int ms) {
  size_t got = 0;
  char buf[65536];
  // Waits for the first bytes at most `ms`, then takes only what is there already.
  for (int wait = ms;; wait = 0) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, wait) <= 0) break;
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) break;  // the program ended
    got += size_t(n);
    // Stamped before the emulator parses the bytes, so its work is not charged to the program.
    last_output_ = elapsed();
    vterm_input_write(vt_, buf, size_t(n));
    if (!replies_.empty()) {
      std::string r;
      // Emptied before sending, because write_all may feed the emulator and gather new answers in
      // replies_.
      r.swap(replies_);
      write_all(r);
    }
  }
  total_ += got;
  return got;
}

// Each read restarts the quiet period. The deadline is checked only between pumps, so the call can
// overrun max_ms by a quiet period.
size_t PtySession::settle(int quiet_ms, int max_ms) {
  size_t got = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    size_t n = pump(quiet_ms);
    if (n == 0) break;
    got += n;
  }
  return got;
}

bool PtySession::wait_for(const std::vector<std::string>& texts, int max_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
  // The screen is looked at only when something arrived.
  for (bool fresh = true;; fresh = pump(5) > 0) {
    // All texts must be on the screen at once; the check precedes the deadline, so the last bytes
    // read still count.
    if (fresh && std::all_of(texts.begin(), texts.end(), [&](const std::string& t) { return shows(t); }))
      return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
}

void PtySession::write_all(std::string_view bytes) {
  char buf[65536];
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(size_t(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    // The program's input is full: take its output meanwhile, so neither side blocks.
    pollfd p{master_, POLLIN | POLLOUT, 0};
    poll(&p, 1, 100);
    if (p.revents & POLLIN) {
      ssize_t r = read(master_, buf, sizeof buf);
      if (r > 0) {
        // These bytes enter the total but not the result of pump or settle.
        total_ += size_t(r);
        last_output_ = elapsed();
        vterm_input_write(vt_, buf, size_t(r));
      }
    }
  }
}

void PtySession::type(std::string_view text) { write_all(text); }

// All presses are encoded first and leave in one write: three Downs give three escape sequences,
// nine bytes.
void PtySession::key(int vterm_key, int count) {
  std::string keys;
  for (int i = 0; i < count; ++i) {
    vterm_keyboard_key(vt_, VTermKey(vterm_key), VTERM_MOD_NONE);
    keys += replies_;
    replies_.clear();
  }
  write_all(keys);
}

std::string PtySession::row(int r) const {
  VTermScreen* screen = vterm_obtain_screen(vt_);
  std::string out;
  for (int c = 0; c < cols_; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
    uint32_t ch = cell.chars[0];
    // Zero is an empty cell and 0xFFFFFFFF the second half of a wide character; each becomes a
    // space.
    if (ch == 0 || ch == 0xFFFFFFFF) ch = ' ';
    if (ch < 0x80) {
      out += char(ch);
    } else if (ch < 0x800) {
      out += char(0xC0 | (ch >> 6)), out += char(0x80 | (ch & 0x3F));
    } else {
      out += char(0xE0 | (ch >> 12)), out += char(0x80 | ((ch >> 6) & 0x3F)), out += char(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

// Rows are searched separately, so a text wrapped across two rows is not found.
bool PtySession::shows(const std::string& text) const {
  for (int r = 0; r < rows_; ++r)
    if (row(r).find(text) != std::string::npos) return true;
  return false;
}

// Whole lines only, so the file may pass `bytes`: asking for 100 gives two lines of 53, 106 bytes.
void write_document(const std::string& path, size_t bytes) {
  std::string text;
  text.reserve(bytes + 100);
  for (int n = 1; text.size() < bytes; ++n)
    text += "Line " + std::to_string(n) + ": the quick brown fox jumps over the lazy dog.\n";
  std::ofstream(path, std::ios::binary) << text;
}

bool brief() { return std::getenv("QUENDAL_BENCH_BRIEF") != nullptr; }

// Sorts its own copy; an even count averages the middle pair, so 4, 1, 3, 2 gives 2.5.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace bench
