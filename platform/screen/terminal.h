// The real terminal: a display that draws the PC screen on it (ncursesw), and the
// keyboard and mouse decoded from its input. Only changed cells are sent; the terminal
// is restored on exit, on SIGTERM, SIGHUP and SIGINT, and on a crash; a stop (SIGTSTP)
// gives it back until SIGCONT, which takes it again and redraws.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen/display.h"
#include "platform/screen/input_event.h"

namespace screen {

struct TerminalOptions {
  int out_fd = 1;
  // A program that ends (qdsetup, portinfo): after leaving the alternate screen, its
  // last screen is printed as text into the normal screen, so it stays readable.
  bool keep_final_screen = false;
  // Attribute bit 7 as a bright background (as with blinking switched off on the
  // adapter) rather than blinking text.
  bool blink_as_bright_background = false;
};

// A display on the terminal behind the given file descriptors (standard output and
// input by default). `error` says why there is none (no terminal, no terminfo entry).
std::unique_ptr<Display> make_terminal_display(std::string& error);
std::unique_ptr<Display> make_terminal_display(const TerminalOptions& options, std::string& error);
// The screen log of a headless run; `path` empty gives a headless display without a log.
// nullptr when the log cannot be created (`error` says why).
std::unique_ptr<Display> make_headless_display(const std::string& path, bool attributes,
                                               std::string& error);
std::unique_ptr<Display> make_headless_display(const std::string& path, bool attributes);
// A report program's display when its screen is shown nowhere: at the end its last
// screen goes to standard output as plain_text().
std::unique_ptr<Display> make_report_display();

// Keys and mouse from the terminal; reads standard input in raw mode while it exists.
// Make it before the display and end it before the display's finish (suspend and
// resume: the input first): in raw mode the display can ask the terminal where its
// cursor is, and the input takes the answer. Its modes are set at the first wait for
// input after a (re)start and undone when it ends, so inside the alternate screen.
class TerminalInput {
 public:
  virtual ~TerminalInput() = default;
  // Waits at most `timeout_ms` (negative: for ever) for the next event.
  // nullopt also when the terminal is gone (hung up): then `closed()` is true.
  // It waits in the event loop, so signals and other sources are served meanwhile.
  virtual std::optional<InputEvent> next(int timeout_ms) = 0;
  // The bytes the terminal sent for the event next() returned last.
  virtual const std::string& last_bytes() const = 0;
  virtual bool closed() const { return false; }
  // A child program takes over the terminal: its modes go back to what they were
  // (cooked, no mouse reports, no extended keys) until resume() (raw mode at once, the
  // reports at the next wait).
  virtual void suspend() {}
  virtual void resume() {}
};

struct TerminalInputOptions {
  int in_fd = 0, out_fd = 1;
  bool mouse = true;           // ask for mouse reports (1000/1002/1006)
  bool extended_keys = true;   // ask for the kitty protocol, else xterm modifyOtherKeys
};
// nullptr when standard input is not a terminal.
std::unique_ptr<TerminalInput> make_terminal_input();
std::unique_ptr<TerminalInput> make_terminal_input(const TerminalInputOptions& options);

// The decoder under TerminalInput, apart from I/O: answers Match (event set, `used`
// bytes consumed), NotMine (the first byte starts nothing the decoder knows, such as a
// stray UTF-8 continuation byte; the caller drops it), Partial (more bytes needed;
// the escape timer decides) or Ignored (`used` bytes form a complete sequence that
// carries no PC event: a key release, a terminal's reply, the mouse wheel).
enum class DecodeResult { Match, NotMine, Partial, Ignored };
DecodeResult decode_terminal_input(std::string_view bytes, InputEvent& event, size_t& used);
// The same once the escape timer has run out: what would be Partial is taken as it
// stands (a lone ESC is the Esc key, ESC O is Alt+Shift+O).
DecodeResult decode_terminal_input(std::string_view bytes, InputEvent& event, size_t& used,
                                   bool timer_expired);

}  // namespace screen
