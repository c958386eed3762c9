#include "platform/session/host.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/screen/event_loop.h"
#include "platform/screen/input_source.h"
#include "platform/screen/pc_keys.h"
#include "platform/screen/terminal.h"
#include "platform/session/pty_child.h"
#include "platform/session/pty_screen.h"
#include "platform/session/residents.h"

namespace session {
namespace {

constexpr int kCols = 80;
constexpr uint8_t kStatusAttr = 0x70;
// How often the loop looks up from the keyboard when nothing happens (a shell that
// ended, a terminal that went away).
constexpr int kLoopStepMs = 100;
// After the shell ended: how long its last output may take to arrive.
constexpr int kDrainMs = 200;
// After the hang-up: how long the shell may take to end before it is killed.
constexpr int kHangupMs = 2000;
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT};
// At most this much of the shell's output is taken before the screen is drawn and the
// keyboard looked at again, so a flood of output never locks the user out.
constexpr size_t kReadBudget = 1 << 20;
constexpr size_t kReadChunk = 256 << 10;

bool same_key(const screen::KeyPress& a, const screen::KeyPress& b) {
  auto mods = [](uint8_t m) { return uint8_t((m & screen::kShift ? screen::kShift : 0) | (m & ~screen::kShift)); };
  return a.make == b.make && mods(a.modifiers) == mods(b.modifiers);
}

class Host {
 public:
  Host(const HostOptions& options)
      : options_(options), term_screen_(kCols, options.rows), pc_screen_(kCols, options.rows) {}

  int run(std::string& error) {
    std::vector<std::string> command = options_.command;
    if (command.empty()) {
      const char* shell = std::getenv("SHELL");
      command = {shell && *shell ? shell : "/bin/sh"};
    }
    // Said on the normal screen, before the PC screen takes the terminal and would take
    // the child's own complaint away with it.
    if (!program_found(command[0], error)) return -1;
    // Asked to end: the session ends as when the shell ends, so that the terminal is
    // restored and the session's directory removed. Set before the display, which then
    // leaves these signals to the host.
    for (int sig : kEndingSignals)
      screen::event_loop::on_signal(sig, [this, sig] { ending_signal_ = sig; });
    display_ = screen::make_terminal_display(error);
    if (!display_) return -1;
    if (!display_->fits(kCols, options_.rows)) {
      display_->finish(shown_, 1);
      error = "tsrhost needs a terminal of at least " + std::to_string(kCols) + "x" +
              std::to_string(options_.rows);
      return -1;
    }
    status_line_ = display_->fits(kCols, options_.rows + 1);
    shown_.resize(kCols, options_.rows + (status_line_ ? 1 : 0));

    // The programs inside find the session through TSRHOST: its socket and memory.
    if (!residents_.open(options_.rows, error)) {
      display_->finish(shown_, 1);
      return -1;
    }
    residents_.remove_on_crash();
    pc_screen_.use_storage(residents_.video());
    setenv("TSRHOST", residents_.directory().c_str(), 1);
    residents_.on_screen([this](bool ended) {
      // A pop-up ended: the shell's screen comes back whole.
      if (ended) term_screen_.damage_all();
      else pc_screen_.damage_all();
      dirty_ = true;
      render();
    });
    residents_.on_bell([this] { display_->beep(); });
    residents_.on_rows([this](int rows, bool apply) { return switch_rows(rows, apply); });
    residents_.on_status([this](const std::string& message) {
      show_status(message);
      render();
    });

    if (!spawn_in_pty(command, kCols, options_.rows, child_, error)) {
      display_->finish(shown_, 1);
      return -1;
    }
    pty_ = std::make_unique<PtyScreen>(term_screen_, kCols, options_.rows,
                                       [this](std::string_view bytes) { to_child_.append(bytes); });
    screen::TerminalInputOptions input_options;
    input_ = screen::make_terminal_source(input_options);
    // Resident programs outlive the process that started them: the host takes them in
    // as their parent, so they are reaped when they end.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    screen::event_loop::on_signal(SIGCHLD, [this] { reap(); });
    int watch = screen::event_loop::watch(child_.master, [this] { read_child(); });
    show_status("");

    while (!child_done_) {
      std::optional<screen::SourceItem> item = input_->take(0, kLoopStepMs);
      if (item && item->kind == screen::SourceItem::Kind::Input) handle(item->event);
      write_child();
      residents_.check_popup();
      follow_terminal_size();
      render();
      if (input_->ended() || ending_signal_) {
        // The real terminal went away, or the host was asked to end: the shell is told
        // as a terminal would tell it.
        kill(child_.pid, SIGHUP);
        break;
      }
    }
    drain();
    screen::event_loop::unwatch(watch);
    screen::event_loop::on_signal(SIGCHLD, nullptr);
    if (!child_done_) reap_bounded();
    // Taken and dropped from here on: their default would end the host before the
    // terminal is restored and the session's directory removed.
    for (int sig : kEndingSignals) screen::event_loop::on_signal(sig, [] {});
    if (ending_signal_) exit_status_ = 128 + ending_signal_;
    input_.reset();
    display_->finish(shown_, exit_status_);
    close(child_.master);
    return exit_status_;
  }

 private:
  void handle(const screen::InputEvent& event) {
    if (const auto* key = std::get_if<screen::KeyPress>(&event)) {
      if (prefix_pending_) {
        prefix_pending_ = false;
        if (auto chord = chord_key(options_.prefix, *key)) {
          show_status("");
          send_key(*chord);
        } else {
          display_->beep();
          show_status(options_.prefix_name + " then . or - (or " + options_.prefix_name + " again)");
        }
        return;
      }
      if (same_key(*key, options_.prefix)) {
        prefix_pending_ = true;
        show_status(options_.prefix_name + " ...");
        return;
      }
      send_key(*key);
    } else if (const auto* change = std::get_if<screen::ModifierChange>(&event)) {
      if (residents_.route(event)) to_child_ += pty_->encode_modifier(*change);
    } else if (const auto* mouse = std::get_if<screen::MouseEvent>(&event)) {
      if (mouse->row < options_.rows && residents_.route(event)) to_child_ += pty_->encode_mouse(*mouse);
    }
  }

  // Through the resident programs' hooks (or to the pop-up that has the keyboard),
  // then to the shell.
  void send_key(const screen::KeyPress& key) {
    residents_.set_foreground_directory(foreground_directory());
    if (residents_.route(key)) to_child_ += pty_->encode_key(key);
  }

  // The working directory of the process group in the shell's terminal's foreground.
  std::string foreground_directory() {
    pid_t group = tcgetpgrp(child_.master);
    if (group <= 0) group = child_.pid;
    char path[4096];
    ssize_t n = readlink(("/proc/" + std::to_string(group) + "/cwd").c_str(), path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
  }

  // Reads as much as is there into one buffer before libvterm sees it, so its damage
  // (a whole screen when lines scroll) is taken once per buffer.
  void read_child() {
    if (read_buffer_.empty()) read_buffer_.resize(kReadChunk);
    size_t taken = 0;
    while (taken < kReadBudget && !child_closed_) {
      size_t filled = 0;
      while (filled < read_buffer_.size()) {
        ssize_t n = read(child_.master, read_buffer_.data() + filled, read_buffer_.size() - filled);
        if (n > 0) {
          filled += size_t(n);
          continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (n < 0 && errno != EAGAIN)) child_closed_ = true;  // EIO: no writer left
        break;
      }
      if (filled == 0) break;
      pty_->feed(std::string_view(read_buffer_.data(), filled));
      taken += filled;
      dirty_ = true;
      if (filled < read_buffer_.size()) break;  // all there was
    }
    if (int bells = pty_->take_bells(); bells > 0) display_->beep();
  }

  // What goes to the shell waits while its terminal's input is full, never blocking
  // the host (the shell may itself be blocked writing output the host must read).
  void write_child() {
    while (!to_child_.empty()) {
      ssize_t n = write(child_.master, to_child_.data(), to_child_.size());
      if (n > 0) {
        to_child_.erase(0, size_t(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      to_child_.clear();  // the shell's side is gone
      return;
    }
  }

  // A program switches the PC screen between 25, 43 and 50 rows: the shell's terminal
  // follows (the program gets SIGWINCH) and the real terminal shows the new screen with
  // the status line below it, when it has the room.
  bool switch_rows(int rows, bool apply) {
    if (rows != 25 && rows != 43 && rows != 50) return false;
    if (rows == options_.rows) return true;
    if (!display_->fits(kCols, rows)) return false;
    if (!apply) return true;
    read_child();  // what was written for the old size first
    options_.rows = rows;
    resize_pty(child_.master, kCols, rows);
    pty_->resize(kCols, rows);
    pc_screen_.resize(kCols, rows);
    status_line_ = display_->fits(kCols, rows + 1);
    shown_.resize(kCols, rows + (status_line_ ? 1 : 0));
    residents_.set_rows(rows);
    dirty_ = status_dirty_ = true;
    render();
    return true;
  }

  // The real terminal was resized: the status line goes when there is no row for it
  // (rather than the whole screen giving way to "too small"), and comes back with one.
  void follow_terminal_size() {
    bool room = display_->fits(kCols, options_.rows + 1);
    if (room == status_line_) return;
    status_line_ = room;
    shown_.resize(kCols, options_.rows + (room ? 1 : 0));
    pc_screen_.damage_all();
    dirty_ = status_dirty_ = true;
  }

  // The shell's screen goes into the PC's video buffer, except while a pop-up has it;
  // the real terminal shows the video buffer and the status line.
  void render() {
    if (!dirty_ && !status_dirty_) return;
    bool popup = residents_.popup_up();
    if (!popup) {
      copy_damage(term_screen_, pc_screen_);
      pc_screen_.set_cursor(term_screen_.cursor_col(), term_screen_.cursor_row());
      pc_screen_.set_cursor_shape(term_screen_.cursor_shape());
    }
    copy_damage(pc_screen_, shown_);
    if (popup) {
      shown_.set_cursor(residents_.cursor_col(), residents_.cursor_row());
      screen::CursorShape shape = shown_.cursor_shape();
      shape.visible = residents_.cursor_visible();
      shown_.set_cursor_shape(shape);
    } else {
      shown_.set_cursor(pc_screen_.cursor_col(), pc_screen_.cursor_row());
      shown_.set_cursor_shape(pc_screen_.cursor_shape());
    }
    if (status_line_ && status_dirty_) draw_status();
    display_->present(shown_);
    dirty_ = status_dirty_ = false;
  }

  void copy_damage(screen::TextScreen& from, screen::TextScreen& to) {
    for (int row = 0; row < options_.rows; ++row) {
      const screen::RowDamage& d = from.damage(row);
      for (int col = d.first; !d.empty() && col <= d.last; ++col) to.put(col, row, from.at(col, row));
    }
    from.clear_damage();
  }

  void show_status(std::string message) {
    status_message_ = std::move(message);
    status_dirty_ = true;
  }

  void draw_status() {
    // The chord always; with a message, in short, so that the message has the room.
    std::string line = status_message_.empty()
                           ? " tsrhost \xB3 " + options_.prefix_name + " . = Ctrl+.  " +
                                 options_.prefix_name + " - = Ctrl+-"
                           : " " + options_.prefix_name + " . - \xB3 " + status_message_;
    line.resize(kCols, ' ');
    shown_.write(0, options_.rows, line, kStatusAttr);
  }

  void reap() {
    int status = 0;
    for (pid_t pid; (pid = waitpid(-1, &status, WNOHANG)) > 0;)
      if (pid == child_.pid) note_exit(status);
  }
  // A shell that ignores the hang-up is given a little time, then killed.
  void reap_bounded() {
    int status = 0;
    for (int waited = 0; waited < kHangupMs; waited += 10) {
      if (waitpid(child_.pid, &status, WNOHANG) == child_.pid) return note_exit(status);
      poll(nullptr, 0, 10);
    }
    kill(child_.pid, SIGKILL);
    if (waitpid(child_.pid, &status, 0) == child_.pid) note_exit(status);
  }
  void note_exit(int status) {
    child_done_ = true;
    exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // The shell's last words, until its terminal has no writer left or a short time passed.
  void drain() {
    for (int waited = 0; !child_closed_ && waited < kDrainMs; waited += 10) {
      pollfd p{child_.master, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) read_child();
    }
    render();
  }

  HostOptions options_;
  Residents residents_;
  screen::TextScreen term_screen_;  // the shell's terminal, as libvterm keeps it
  screen::TextScreen pc_screen_;    // the PC's video buffer, shared with the programs
  screen::TextScreen shown_;      // what the real terminal shows: that and the status line
  std::unique_ptr<screen::Display> display_;
  std::unique_ptr<screen::InputSource> input_;
  std::unique_ptr<PtyScreen> pty_;
  PtyChild child_;
  std::string to_child_;
  std::vector<char> read_buffer_;
  bool status_line_ = false, dirty_ = true, status_dirty_ = true;
  bool prefix_pending_ = false;
  std::string status_message_;
  bool child_done_ = false, child_closed_ = false;
  int exit_status_ = 0;
  int ending_signal_ = 0;  // the signal that asked the host to end
};

}  // namespace

std::optional<screen::KeyPress> chord_key(const screen::KeyPress& prefix,
                                          const screen::KeyPress& second) {
  if (same_key(second, prefix)) return prefix;
  if (second.modifiers & (screen::kCtrl | screen::kAlt)) return std::nullopt;
  for (const char* name : {".", "-"}) {
    const screen::PcKey* key = screen::find_key(name);
    if (second.make == key->make) return screen::press(*key, screen::kCtrl);
  }
  return std::nullopt;
}

int run_host(const HostOptions& options, std::string& error) {
  Host host(options);
  return host.run(error);
}

}  // namespace session
