// Where the text screen is shown: the real terminal, or the screen log of a headless
// run. The machine owns one display; a null display stands in until one is made.
#pragma once
#include <string_view>

#include "platform/screen/text_screen.h"

namespace screen {

class Display {
 public:
  virtual ~Display() = default;
  // Make the display show the screen as it is now (terminal: send the damaged cells).
  virtual void present(TextScreen& screen) = 0;
  // The program is about to wait for input: the terminal flushes; the screen log
  // writes a snapshot if the screen differs from the last one.
  virtual void input_wait(TextScreen& screen) = 0;
  // A `Snap` token: the screen log writes a snapshot whatever the last one was.
  virtual void snap(TextScreen& screen) = 0;
  // The speaker sounded: BEL on a terminal, `=== beep` in the log.
  virtual void beep() = 0;
  // The process ends: the final snapshot (if it differs) and `=== exit N` in the log;
  // the terminal restored. Called once.
  virtual void finish(TextScreen& screen, int exit_status) = 0;
  // Whether the display can show a screen of this size (a terminal too small cannot).
  virtual bool fits(int cols, int rows) const = 0;
  // A child program takes over the terminal (a DOS shell): the terminal goes back to
  // its normal screen until resume(), which redraws the whole screen.
  virtual void suspend() {}
  virtual void resume(TextScreen&) {}
};

// Shows nothing; displays that act only at the end start from it.
class NullDisplay : public Display {
 public:
  void present(TextScreen&) override {}
  void input_wait(TextScreen&) override {}
  void snap(TextScreen&) override {}
  void beep() override {}
  void finish(TextScreen&, int) override {}
  bool fits(int, int) const override { return true; }
};

}  // namespace screen
