// What the toolkit needs from the PC, behind one small interface: the screen it draws
// into, the events it reads, the beep, the clock, and the row switching. Production
// runs over the BIOS and the machine's input; tests feed a queue and look at a screen
// of their own, so the widget layer never sees the terminal.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/pc/machine_config.h"
#include "platform/screen/input_event.h"
#include "platform/screen/text_screen.h"
#include "platform/toolkit/keys.h"

namespace tk {

class Host {
 public:
  virtual ~Host() = default;
  virtual screen::TextScreen& screen() = 0;
  // Blocks for the next event; `deadline_us` (on the clock) lets timers end the wait.
  virtual std::optional<screen::InputEvent> wait_input(std::optional<uint64_t> deadline_us) = 0;
  virtual std::optional<screen::InputEvent> poll_input() = 0;
  virtual void beep() = 0;
  virtual uint64_t now_us() = 0;
  // Time of day for the status-bar clock.
  virtual int minutes_of_day() = 0;
  virtual pc::AdapterKind adapter() = 0;
  // Switches the text screen to 25, 43 or 50 rows; false when the adapter cannot.
  virtual bool set_rows(int rows) = 0;
  // Whether the display can show a screen this large.
  virtual bool fits(int cols, int rows) = 0;
  // The screen as it is now goes out to the display.
  virtual void present() = 0;
  // True once the input has run out for good (a test's script); the toolkit then
  // stops as a key script's end would stop the program.
  virtual bool input_ended() { return false; }
};

// The production host over bios:: and pc:: (the machine must be booted).
Host& bios_host();

// A host for tests: events come from a queue, time is virtual and only moves when the
// toolkit waits with a deadline and the queue is empty, beeps are counted.
class TestHost final : public Host {
 public:
  explicit TestHost(int cols = 80, int rows = 25, pc::AdapterKind adapter = pc::AdapterKind::VGA)
      : screen_(cols, rows), adapter_(adapter) {}

  std::deque<screen::InputEvent> events;
  int beeps = 0;
  uint64_t clock_us = 0;
  int wall_minutes = 0;
  // The largest screen the pretend display can show.
  int display_rows = 50;
  // Set when the toolkit asked for input with an empty queue and no deadline: the test
  // script has run out. The wait then answers nothing.
  bool starved = false;

  screen::TextScreen& screen() override { return screen_; }
  std::optional<screen::InputEvent> wait_input(std::optional<uint64_t> deadline_us) override;
  std::optional<screen::InputEvent> poll_input() override;
  void beep() override { ++beeps; }
  uint64_t now_us() override { return clock_us; }
  int minutes_of_day() override { return wall_minutes; }
  pc::AdapterKind adapter() override { return adapter_; }
  bool set_rows(int rows) override;
  bool fits(int, int rows) override { return rows <= display_rows; }
  void present() override {}
  bool input_ended() override { return starved; }
  // Called when the queue is empty and the toolkit wants input: a test looks at the
  // screen here, or queues more events.
  std::function<void()> on_idle;

  // Helpers for building scripts.
  void key(uint8_t scan, uint8_t ascii, uint8_t modifiers = 0);
  // A key by the toolkit's code (keys.h): plain characters, extended and shifted keys.
  void key(KeyCode code);
  void type(const std::string& text);         // plain characters, Enter for '\n'
  void click(int col, int row);                // press and release, left button
  void double_click(int col, int row);
  void press(int col, int row);
  void drag(int col, int row);
  void release(int col, int row);
  void alt_tap();                              // Alt pressed and released on its own
  // The text of one screen row, and its attributes.
  std::string row_text(int row) const;
  uint8_t attr_at(int col, int row) const { return screen_.at(col, row).attr; }

 private:
  screen::TextScreen screen_;
  pc::AdapterKind adapter_;
};

}  // namespace tk
