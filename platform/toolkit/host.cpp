// The test host: a queue of events, a screen of its own, virtual time.
#include "platform/toolkit/host.h"

namespace tk {

std::optional<screen::InputEvent> TestHost::wait_input(std::optional<uint64_t> deadline_us) {
  // Runs before the queue is tested again, so events queued by on_idle are delivered by this same
  // call.
  if (events.empty() && on_idle) on_idle();
  if (!events.empty()) {
    screen::InputEvent ev = events.front();
    events.pop_front();
    clock_us += 1000;  // every event takes a millisecond, so double clicks can be told apart
    return ev;
  }
  starved = true;
  // The clock never goes back: at 2000 a deadline of 5000 moves it to 5000, while one of 1000
  // leaves it alone.
  if (deadline_us && *deadline_us > clock_us) clock_us = *deadline_us;
  return std::nullopt;
}

std::optional<screen::InputEvent> TestHost::poll_input() {
  if (events.empty()) {
    // An empty poll costs a millisecond, so a loop polling until some time has passed comes to an
    // end. A delivered event costs nothing here, unlike in wait_input.
    clock_us += 1000;
    return std::nullopt;
  }
  screen::InputEvent ev = events.front();
  events.pop_front();
  return ev;
}

bool TestHost::set_rows(int rows) {
  if (adapter_ != pc::AdapterKind::EGA && adapter_ != pc::AdapterKind::VGA) return false;
  if (rows == 50 && adapter_ != pc::AdapterKind::VGA) return false;
  // Read before the resize and clamped after it: row 49 becomes 24 when going to 25 rows.
  int col = screen_.cursor_col(), row = screen_.cursor_row();
  screen_.resize(screen_.cols(), rows);
  screen_.set_cursor(col, std::min(row, rows - 1));
  return true;
}

void TestHost::key(uint8_t scan, uint8_t ascii, uint8_t modifiers) {
  events.push_back(screen::KeyPress{scan, ascii, scan, modifiers});
}

void TestHost::key(KeyCode code) {
  if (code < kExtended) {
    events.push_back(screen::KeyPress{0, uint8_t(code), 0, 0});
  } else if ((code & 0xFF00) == kShifted) {
    // A shifted key carries its scan code in the low byte, with 0xE0 in place of a character.
    events.push_back(screen::KeyPress{uint8_t(code), 0xE0, uint8_t(code), screen::kLeftShift});
  } else {
    // Only the keys tested here get Alt; other extended keys go out without modifiers.
    uint8_t mods = alt_letter(code) || code == key::kAltMinus || code == key::kAltBS ||
                           code == key::kAltF4 || code == key::kAltF6
                       ? uint8_t(screen::kAlt)
                       : 0;
    events.push_back(screen::KeyPress{uint8_t(code), 0, uint8_t(code), mods});
  }
}

void TestHost::type(const std::string& text) {
  // The cast keeps characters above 127 from becoming negative and turning into a different key
  // code.
  for (char c : text) key(KeyCode(c == '\n' ? '\r' : uint8_t(c)));
}

void TestHost::press(int col, int row) {
  using M = screen::MouseEvent;
  events.push_back(M{M::Action::Press, M::Button::Left, col, row});
}
void TestHost::release(int col, int row) {
  using M = screen::MouseEvent;
  events.push_back(M{M::Action::Release, M::Button::Left, col, row});
}
void TestHost::drag(int col, int row) {
  using M = screen::MouseEvent;
  events.push_back(M{M::Action::Move, M::Button::Left, col, row});
}
void TestHost::click(int col, int row) {
  press(col, row);
  release(col, row);
}
void TestHost::double_click(int col, int row) {
  // Read through wait_input, the two presses are 2000 microseconds apart on the same cell, well
  // inside the limit of 500000 in events.cpp.
  click(col, row);
  click(col, row);
}

void TestHost::alt_tap() {
  // With no key queued between press and release, modifier_event takes this as Alt alone.
  events.push_back(screen::ModifierChange{screen::kAlt, 0x38, false});
  events.push_back(screen::ModifierChange{0, 0x38, true});
}

std::string TestHost::row_text(int row) const {
  std::string out;
  // One character per column, so trailing blanks are part of the result.
  for (int c = 0; c < screen_.cols(); ++c) out += char(screen_.at(c, row).ch);
  return out;
}

}  // namespace tk
