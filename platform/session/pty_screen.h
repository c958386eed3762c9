// The screen of a program running in a pseudo-terminal, as the PC sees it. libvterm
// (behind this one adapter) interprets the program's output; its cells become PC
// cells (CP437 character, attribute) on a TextScreen, whose row damage then says what
// a display must send. The adapter also remembers what the program asked of its
// terminal (cursor-key mode, extended key reports), so that a key can be given back to
// it as the bytes the terminal it believes in would send.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/input_event.h"
#include "platform/screen/text_screen.h"
#include "platform/session/key_encoder.h"

namespace session {

class PtyScreen {
 public:
  // `reply` takes the bytes the terminal sends back to the program (answers to its
  // queries). The screen is resized to the terminal's size.
  using Reply = std::function<void(std::string_view)>;
  PtyScreen(screen::TextScreen& screen, int cols, int rows, Reply reply);
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // The program's output; the cells it changed are on the TextScreen afterwards. Plain
  // lines that would scroll off within the same output are skipped.
  void feed(std::string_view output);
  // New terminal size (the PC switched between 25, 43 and 50 rows).
  void resize(int cols, int rows);

  // The bytes a terminal sends for a key, in the form the program asked for; empty
  // when that form has none (a release in legacy mode).
  std::string encode_key(const screen::KeyPress& key, KeyEventType type = KeyEventType::Press);
  // A modifier pressed or released alone: only the kitty protocol with "every key as
  // an escape code" reports it.
  std::string encode_modifier(const screen::ModifierChange& change);

  // A mouse action as the report the program asked for (libvterm follows its mouse
  // modes and their encodings); empty when it asked for none.
  std::string encode_mouse(const screen::MouseEvent& event);
  bool wants_mouse() const { return mouse_mode_ != 0; }

  KeyModes key_modes() const;
  bool cursor_visible() const { return cursor_visible_; }
  bool alternate_screen() const { return alternate_screen_; }
  // Bells rung since the last call.
  int take_bells();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  bool cursor_visible_ = true;
  bool alternate_screen_ = false;
  int mouse_mode_ = 0;
};

// The PC attribute of a libvterm cell's colours and rendition, kept apart so its rules
// can be tested as a table: default colours are light grey on black, ANSI colour
// indexes map to PC colours, bold brightens the first eight, reverse swaps, an erased
// cell drops reverse (libvterm 0.1.4 lets it inherit the pen's).
struct CellStyle {
  // -1: the terminal's default colour; 0-255: a palette index; else 0xRRGGBB | 1 << 24.
  int fg = -1, bg = -1;
  bool bold = false, reverse = false, blink = false, erased = false;
};
uint8_t pc_attribute(const CellStyle& style);

// How much of `output` a screen of `rows` rows may skip: plain text (no control but tab,
// carriage return and line feed) up to the end of a line, followed by enough line feeds
// of plain text to scroll all of it off. Fed after a carriage return, the rest leaves the screen as the
// whole would, while the terminal is between escape sequences and scrolls as a whole.
size_t scrolled_off_prefix(std::string_view output, int rows);
// The nearest of the 16 PC colours to an xterm palette index (0-255) or an RGB value.
int pc_colour_of_index(int index);
int pc_colour_of_rgb(int r, int g, int b);

}  // namespace session
