/*
 * Runs the full-screen dialogs and feeds them characters from the keyboard or from redirected
 * standard input. All input comes through next_char, which spreads an extended key over two calls
 * by parking the scan code in the shared setup state, and keeps the unread rest of a redirected
 * line there too. A caller that gets 0 must therefore read once more before it takes a character
 * for a key. The editors work on a copy of the text and store it back after Enter, once it has
 * been checked.
 */
#include "qdsetup/dialogs.h"

#include <cctype>
#include <cstdint>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/bios.h"
#include "platform/pc/console.h"
#include "qdsetup/modem_string.h"
#include "qdsetup/setup_state.h"

namespace qdsetup {
namespace {

// Shows `text` from (col,row) followed by a blank.
void show_field(int col, int row, const std::string& text) { put_inside(col, row, text + " "); }

// With a text wider than the screen the cursor stays in column 79, inside the frame, while the
// editing position moves on.
void place_cursor(int col, int row) { console::goto_xy(col < 79 ? col : 79, row); }

// The line editor both editors share: `text` at (col,row), at most `size` - 1
// characters. Returns when Enter is read.
void edit_line(std::string& text, size_t size, int col, int row, bool digits_only) {
  size_t cursor = text.size();
  // A printable character as the very first key replaces the old text; any other first key, even a
  // rejected one, keeps it for editing.
  bool first_key = true;
  for (;;) {
    show_field(col, row, text);
    place_cursor(col + int(cursor), row);
    int c = next_char();
    bool was_first = first_key;
    first_key = false;
    if (c == kEnter) return;
    if (c == kBackspace) {
      if (cursor > 0) text.erase(--cursor, 1);
    } else if (c >= 0x20 && c <= 0x7E) {
      if (digits_only && (c < '0' || c > '9')) continue;
      if (was_first) {
        // The old text is blanked first, because show_field clears just one cell past the new,
        // shorter text.
        show_field(col, row, std::string(text.size(), ' '));
        text.clear();
        cursor = 0;
      }
      // `size` must be at least 1, or the subtraction wraps. A text that came in over the limit
      // can be shortened but takes no new characters until it is below it.
      if (text.size() < size - 1) text.insert(cursor++, 1, char(c));
    } else if (c == 0) {
      int scan = next_char();
      // Delete, Left and Right. Other extended keys are swallowed, so their scan codes are not
      // read as characters.
      if (scan == 0x53 && cursor < text.size()) text.erase(cursor, 1);
      else if (scan == 0x4B && cursor > 0) --cursor;
      else if (scan == 0x4D && cursor < text.size()) ++cursor;
    }
  }
}

}  // namespace

void draw_frame(int left, int top, int right, int bottom) {
  screen::TextScreen& s = bios::text_screen();
  auto set = [&s](int col, int row, uint8_t ch) {
    // Columns and rows count from 1 here and from 0 in the text screen. The cell is read first so
    // that what it holds besides the character survives.
    screen::Cell cell = s.at(col - 1, row - 1);
    cell.ch = ch;
    s.put(col - 1, row - 1, cell);
  };
  for (int c = left + 1; c < right; ++c) {
    set(c, top, 0xCD);
    set(c, bottom, 0xCD);
  }
  for (int r = top + 1; r < bottom; ++r) {
    set(left, r, 0xBA);
    set(right, r, 0xBA);
  }
  set(left, top, 0xC9);
  set(right, top, 0xBB);
  set(left, bottom, 0xC8);
  set(right, bottom, 0xBC);
}

void begin_screen(int right, int bottom) {
  console::clear_screen();
  draw_frame(1, 1, right, bottom);
}

void put_at(int col, int row, const std::string& text) {
  console::goto_xy(col, row);
  console::put(text);
}

void put_inside(int col, int row, std::string text) {
  // Column 80 belongs to the frame: from column 3 there is room for 77 characters. `col` must not
  // exceed 80, or the unsigned size wraps.
  size_t room = size_t(80 - col);
  if (text.size() > room) text.resize(room);
  put_at(col, row, text);
}

int next_char() {
  SetupState& st = state();
  if (dos::input_is_console()) {
    if (st.pending_scan >= 0) {
      int scan = st.pending_scan;
      st.pending_scan = -1;
      return scan;
    }
    uint16_t key = bios::read_key();
    int ascii = key & 0xFF, scan = key >> 8;
    // The Left key, 4B00h, comes out as 0 and, on the next call, 4Bh. E0h marks the separate
    // cursor keys of an enhanced keyboard; with scan code 0 it is an ordinary character.
    if (ascii == 0 || (ascii == 0xE0 && scan != 0)) {
      st.pending_scan = scan;
      return 0;
    }
    return ascii;
  }
  // The added LF makes an empty line read as one Enter.
  if (st.pending_input.empty()) st.pending_input = dos::read_redirected_line() + "\n";
  int c = uint8_t(st.pending_input[0]);
  st.pending_input.erase(0, 1);
  return c == '\n' ? kEnter : c;
}

// On the console a single key is the answer. With redirected input, blank lines are skipped and
// the first character decides; the rest of its line is thrown away, so "yes" does not leave "es"
// for the next question.
int read_answer() {
  SetupState& st = state();
  if (dos::input_is_console()) {
    int c = next_char();
    if (c == 0) {
      next_char();  // the scan code: no answer
      return 0;
    }
    return std::toupper(c);
  }
  int c;
  do c = next_char();
  while (c == kEnter);
  size_t end = st.pending_input.find('\n');
  st.pending_input.erase(0, end == std::string::npos ? std::string::npos : end + 1);
  return c == 0 ? 0 : std::toupper(c);
}

void show_notice(const std::string& message) {
  begin_screen(80, 5);
  put_at(3, 2, " Quendal  Setup Notice:");
  console::goto_xy(3, 3);
  dos::write_stdout(message);
  put_at(54, 4, "Press <ESC> to continue:");
  for (;;) {
    int c = next_char();
    if (c == kEsc) return;
    // The scan code is dropped, since it can be 1Bh too and would pass for Esc.
    if (c == 0) next_char();
  }
}

bool ask_yes_no(const std::string& question, bool default_answer) {
  begin_screen(62, 5);
  put_at(3, 2, "QUENDAL Simplified Setup");
  put_at(3, 4, question + " (y/n): ");
  for (;;) {
    int c = read_answer();
    if (c == 'Y') return true;
    if (c == 'N') return false;
    // With redirected input read_answer never returns Enter, so there it takes an Esc to get the
    // default.
    if (c == kEnter || c == kEsc) return default_answer;
  }
}

void edit_string(const std::string& caption, std::string& stored, size_t size, bool raw) {
  // The whole display form, however long: cutting it could split a notation and so
  // change the string on Enter.
  std::string text = raw ? stored : display_form(stored);
  begin_screen(80, 6);
  put_at(3, 2, "QUENDAL  Program " + caption + " Selection");
  put_at(3, 4, "Edit existing string:");
  edit_line(text, size, 3, 5, false);
  std::string bytes = text;
  if (!raw) {
    StoredForm form = stored_form(text);
    if (!form.error.empty()) {
      show_notice(form.error + "; the string is unchanged");
      return;
    }
    bytes = form.bytes;
  }
  stored = bytes;
}

void edit_number(const std::string& caption, const std::string& prompt, int32_t& number) {
  std::string text = std::to_string(number);
  begin_screen(80, 5);
  put_at(3, 2, "Quendal   Program " + caption + " Selection");
  put_at(3, 4, prompt + ": ");
  // Size 20 allows 19 typed digits, which fit in 64 bits, so the range check sees the true value:
  // 2147483647 is taken, 2147483648 refused.
  edit_line(text, 20, 3 + int(prompt.size()) + 2, 4, true);
  if (text.empty()) return;
  uint64_t value = 0;
  for (char c : text) value = value * 10 + uint64_t(c - '0');
  if (value > uint64_t(INT32_MAX)) {
    show_notice(text + " is too large a number; it is unchanged");
    return;
  }
  number = int32_t(value);
}

}  // namespace qdsetup
