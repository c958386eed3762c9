// The real terminal: a display that draws the PC screen on it (ncursesw), and the
// keyboard and mouse decoded from its input. Only changed cells are sent; the terminal
// is restored on exit, on SIGTERM, SIGHUP and SIGINT, and on a crash.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/screen/display.h"
#include "platform/screen/input_event.h"

namespace screen {

// A display on the terminal behind the given file descriptors (standard output and
// input by default). `error` says why there is none (no terminal, no terminfo entry).
std::unique_ptr<Display> make_terminal_display(std::string& error);
// The screen log of a headless run; `path` empty gives a headless display without a log.
std::unique_ptr<Display> make_headless_display(const std::string& path, bool attributes);

// Keys and mouse from the terminal; reads standard input in raw mode while it exists.
class TerminalInput {
 public:
  virtual ~TerminalInput() = default;
  // Waits at most `timeout_ms` (negative: for ever) for the next event.
  virtual std::optional<InputEvent> next(int timeout_ms) = 0;
};
std::unique_ptr<TerminalInput> make_terminal_input();

// The decoder under TerminalInput, apart from I/O: answers Match (event set, `used`
// bytes consumed), NotMine (the first byte is no sequence it knows; taken as a plain
// key by the caller) or Partial (more bytes needed; the escape timer decides).
enum class DecodeResult { Match, NotMine, Partial };
DecodeResult decode_terminal_input(std::string_view bytes, InputEvent& event, size_t& used);

}  // namespace screen
