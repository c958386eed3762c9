// Keys and mouse from the real terminal: raw mode, the escape timer, and the reports
// the terminal is asked for (mouse, kitty keyboard protocol or modifyOtherKeys).
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "platform/screen/event_loop.h"
#include "platform/screen/terminal.h"
#include "platform/screen/terminal_restore.h"

namespace screen {
namespace {

using Clock = std::chrono::steady_clock;

// A lone ESC (or the start of a sequence) that stays alone this long is the Esc key.
constexpr int kEscapeTimeoutMs = 50;
// How long the terminal may take to answer the keyboard-protocol query at start.
constexpr int kQueryTimeoutMs = 300;

// kitty flags: disambiguate 1, event types 2, alternate keys 4 (the shifted key, as
// the layout has it), all keys as escapes 8 (bare Alt presses and releases need 2|8).
constexpr std::string_view kKittyPush = "\x1b[>15u";
constexpr std::string_view kKittyPop = "\x1b[<u";
constexpr std::string_view kModifyOtherKeysOn = "\x1b[>4;2m";
constexpr std::string_view kModifyOtherKeysOff = "\x1b[>4m";
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

class TtyInput final : public TerminalInput {
 public:
  // Raw mode at once; the reports are asked for at the first wait for input, so a
  // display made next can ask where the cursor is and draw without waiting.
  TtyInput(const TerminalInputOptions& options, const termios& saved) : opt_(options), saved_(saved) {
    terminal_restore::forget_position_answers();
    start();
  }
  ~TtyInput() override { stop(); }

  std::optional<InputEvent> next(int timeout_ms) override {
    auto deadline = timeout_ms < 0 ? Clock::time_point::max()
                                   : Clock::now() + std::chrono::milliseconds(timeout_ms);
    if (!modes_on_) take_modes();
    while (true) {
      if (!buffer_.empty()) {
        if (terminal_restore::position_expected() && take_position_report(0)) continue;
        bool expired = partial_since_ && Clock::now() >= *partial_since_ + std::chrono::milliseconds(kEscapeTimeoutMs);
        InputEvent event;
        size_t used = 0;
        DecodeResult r = decode_terminal_input(buffer_, event, used, expired || closed_);
        if (r != DecodeResult::Partial) {
          partial_since_.reset();
          size_t taken = r == DecodeResult::NotMine ? 1 : used;
          if (r == DecodeResult::Match) last_bytes_.assign(buffer_, 0, taken);
          buffer_.erase(0, taken);
          if (r == DecodeResult::Match) return event;
          continue;
        }
        if (!partial_since_) partial_since_ = Clock::now();
      }
      if (closed_) return std::nullopt;
      // Wait for bytes, for the escape timer, or for the caller's time limit.
      auto until = deadline;
      if (partial_since_) until = std::min(until, *partial_since_ + std::chrono::milliseconds(kEscapeTimeoutMs));
      int wait_ms = -1;
      if (until != Clock::time_point::max()) {
        auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        wait_ms = int(std::max<long long>(0, std::min<long long>(left, 1 << 30)));
      }
      // Time up: a sequence still incomplete waits for the next call.
      if (!read_some(wait_ms) && Clock::now() >= deadline) return std::nullopt;
    }
  }

  bool closed() const override { return closed_; }
  const std::string& last_bytes() const override { return last_bytes_; }

  void suspend() override { stop(); }
  // The modes come at the next wait for input, inside the display's screen (kitty keeps
  // its key modes per screen), which is entered after this.
  void resume() override {
    if (active_) return;
    start();
  }

 private:
  // Raw mode and the restore part; the reports are asked for by take_modes().
  void start() {
    termios raw = saved_;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(opt_.in_fd, TCSANOW, &raw);  // keys typed ahead are kept
    raw_ = raw;
    active_ = true;
    terminal_restore::set_input_part(opt_.out_fd, "", &saved_, "", &raw_);
    watch_ = event_loop::watch(opt_.in_fd, [this] { read_ready(); });
    event_loop::set_input_waiting([this] { return input_waiting(); });
  }

  void stop() {
    if (!active_) return;
    await_position_reports();
    active_ = false;
    event_loop::unwatch(watch_);
    event_loop::set_input_waiting(nullptr);
    terminal_restore::set_input_part(opt_.out_fd, "", nullptr);
    if (modes_on_) send(off_);
    modes_on_ = false;
    tcsetattr(opt_.in_fd, TCSADRAIN, &saved_);
  }

  // The mouse and key reports, asked for once and then set at each (re)start.
  void take_modes() {
    if (!detected_) detect_kitty();
    detected_ = true;
    send(on_);
    modes_on_ = true;
    terminal_restore::set_input_part(opt_.out_fd, off_, &saved_, on_, &raw_);
  }

  // A cursor position report (CSI row;col R) starting at `at`: taken out of the input
  // and handed on. Called only while one is expected (legacy Shift+F3 has the same form).
  bool take_position_report(size_t at) {
    auto number = [&](size_t& i, int& n) {
      size_t start = i;
      for (n = 0; i < buffer_.size() && i - start < 5 && buffer_[i] >= '0' && buffer_[i] <= '9'; ++i)
        n = n * 10 + (buffer_[i] - '0');
      return i > start && i < buffer_.size();
    };
    size_t i = at + 2;
    int row, col;
    if (buffer_.compare(at, 2, "\x1b[") != 0 || !number(i, row) || buffer_[i++] != ';' || !number(i, col) ||
        buffer_[i] != 'R')
      return false;
    buffer_.erase(at, i + 1 - at);
    terminal_restore::position_answered(row, col);
    return true;
  }

  // Takes the position reports in the first `end` bytes of the input (npos: all of it);
  // true when none is expected any more.
  bool take_position_reports(size_t end) {
    size_t at = 0;
    while (terminal_restore::position_expected() && (at = buffer_.find('\x1b', at)) < end) {
      size_t before = buffer_.size();
      if (!take_position_report(at)) ++at;
      else if (end != std::string::npos) end -= before - buffer_.size();
    }
    return !terminal_restore::position_expected();
  }

  // Before the terminal is given back: no answer may be left for whoever reads it next.
  void await_position_reports() {
    auto deadline = Clock::now() + std::chrono::milliseconds(kQueryTimeoutMs);
    while (!closed_ && !take_position_reports(std::string::npos) && Clock::now() < deadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      read_some(int(std::max<long long>(left, 0)));
    }
    if (terminal_restore::position_expected()) terminal_restore::position_unanswered();
  }

  // Asks whether the terminal speaks the kitty keyboard protocol: its answer to
  // CSI ? u comes before the answer to the device-attributes request CSI c, which
  // every terminal gives. So does the answer to a cursor position request sent before
  // (by the display entering): without one the terminal does not answer those. Keys
  // typed meanwhile stay in the buffer.
  void detect_kitty() {
    bool kitty = false;
    if (opt_.extended_keys || terminal_restore::position_expected()) {
      send(opt_.extended_keys ? "\x1b[?u\x1b[c" : "\x1b[c");
      auto deadline = Clock::now() + std::chrono::milliseconds(kQueryTimeoutMs);
      while (Clock::now() < deadline) {
        size_t da = buffer_.find("\x1b[?");
        bool answered = false;
        while (da != std::string::npos) {
          size_t end = da + 3;
          while (end < buffer_.size() && ((buffer_[end] >= '0' && buffer_[end] <= '9') || buffer_[end] == ';')) ++end;
          if (end < buffer_.size() && buffer_[end] == 'u') kitty = true;
          if (end < buffer_.size() && buffer_[end] == 'c') {
            answered = true;
            if (!take_position_reports(da)) terminal_restore::position_unanswered();
            break;
          }
          da = buffer_.find("\x1b[?", end);
        }
        if (answered) break;
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (!read_some(int(std::max<long long>(left, 0))) && closed_) break;
      }
    }
    on_ = std::string(opt_.mouse ? kMouseOn : "");
    off_ = std::string(opt_.mouse ? kMouseOff : "");
    if (opt_.extended_keys) {
      on_ += kitty ? kKittyPush : kModifyOtherKeysOn;
      off_ = std::string(kitty ? kKittyPop : kModifyOtherKeysOff) + off_;
    }
    terminal_restore::set_input_part(opt_.out_fd, off_, &saved_, on_, &raw_);
  }

  // Waits in the event loop at most `wait_ms`; false when no bytes came meanwhile.
  bool read_some(int wait_ms) {
    size_t before = buffer_.size();
    event_loop::run_once(wait_ms);
    return buffer_.size() > before;
  }

  // Bytes typed but not handed over yet, or readable now: more input is waiting. The
  // terminal's answer to where its cursor is is no input: taken here already, so that it
  // holds no frame back.
  bool input_waiting() {
    pollfd p{opt_.in_fd, POLLIN, 0};
    if (terminal_restore::position_expected()) {
      if (!closed_ && poll(&p, 1, 0) > 0) read_ready();
      take_position_reports(std::string::npos);
    }
    if (!buffer_.empty()) return true;
    return poll(&p, 1, 0) > 0;
  }

  void read_ready() {
    char bytes[4096];
    ssize_t n = read(opt_.in_fd, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
      closed_ = true;  // end of file or EIO: the terminal hung up
      event_loop::unwatch(watch_);  // a hung-up descriptor stays readable for ever
      watch_ = -1;
      return;
    }
    buffer_.append(bytes, size_t(n));
  }

  void send(std::string_view s) {
    while (!s.empty()) {
      ssize_t n = write(opt_.out_fd, s.data(), s.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      s.remove_prefix(size_t(n));
    }
  }

  TerminalInputOptions opt_;
  termios saved_;
  termios raw_{};
  bool active_ = false;
  bool detected_ = false;  // the terminal was asked which key reports it has
  bool modes_on_ = false;  // on_ was sent since the last start()
  bool closed_ = false;
  std::string on_, off_;
  std::string buffer_;
  std::string last_bytes_;
  int watch_ = -1;
  std::optional<Clock::time_point> partial_since_;
};

}  // namespace

std::unique_ptr<TerminalInput> make_terminal_input(const TerminalInputOptions& options) {
  termios saved;
  if (!isatty(options.in_fd) || tcgetattr(options.in_fd, &saved) != 0) return nullptr;
  return std::make_unique<TtyInput>(options, saved);
}

std::unique_ptr<TerminalInput> make_terminal_input() { return make_terminal_input(TerminalInputOptions{}); }

}  // namespace screen
