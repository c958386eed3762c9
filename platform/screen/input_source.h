// Where the keyboard and the mouse come from: the machine is given one input source at
// boot (the terminal, a key script, none, or another a host makes) and asks it
// for the next item whenever a program waits for input or polls.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/input_event.h"
#include "platform/screen/key_script.h"
#include "platform/screen/terminal.h"

namespace screen {

// One thing a source hands over: an input event, with the bytes it came from when it
// came from a terminal (so a host can pass a key on unchanged, or encode it again when
// the bytes are empty), or a key script's Snap or trailing Wait.
struct SourceItem {
  using Kind = ScriptStep::Kind;
  Kind kind = Kind::Input;
  InputEvent event;
  std::string bytes;
};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // No input will come any more: the script's last step was taken, the terminal hung
  // up (or could not be opened), or there is no keyboard.
  virtual bool ended() = 0;
  // A source whose items fall due at known times (a key script): when the next one is
  // due, in microseconds of the machine's clock. nullopt: items come when they come.
  virtual std::optional<uint64_t> next_due_us() { return std::nullopt; }
  // The next item if there is one at `now_us`. A source without due times waits for
  // one in the event loop at most `timeout_ms` (negative: no limit; 0: not at all);
  // a source with them never waits: the caller moves the clock on to the due time.
  virtual std::optional<SourceItem> take(uint64_t now_us, int timeout_ms) = 0;
  // Whether the source reads the terminal now (its keyboard modes are on).
  virtual bool active() const { return false; }
  // The terminal's own modes come back (a hand-over, or a console program between its
  // waits for a key) until resume(). Only a terminal source does anything here.
  virtual void suspend() {}
  virtual void resume() {}
  enum class Kind { None, Script, Terminal };
  virtual Kind kind() const = 0;
};

// The steps of a key script, each due once the previous one was taken and its Wait
// time has passed.
std::unique_ptr<InputSource> make_script_source(std::vector<ScriptStep> steps);
// A keyboard of no keys: ended from the start.
std::unique_ptr<InputSource> make_no_input();
// The terminal's keys and mouse, opened on the first wait for input (so that a console
// program leaves the terminal alone until it asks for a key), or at once with
// `open_now` (raw mode before a display is made, so that it can ask the terminal where
// its cursor is); ended when it cannot be opened or hangs up.
std::unique_ptr<InputSource> make_terminal_source(const TerminalInputOptions& options, bool open_now = false);

}  // namespace screen
