// The setup's full-screen dialogs and its input: a framed notice that waits for Esc, a
// yes/no question, and the string and number editors. Keys come unechoed from the
// console, or, with standard input redirected, from its lines (LF as Enter).
#pragma once
#include <cstdint>
#include <string>

namespace qdsetup {

inline constexpr int kEnter = 0x0D, kEsc = 0x1B, kBackspace = 0x08;

// Clears the screen and draws a double-line frame, characters only.
void begin_screen(int right, int bottom);
void draw_frame(int left, int top, int right, int bottom);
void put_at(int col, int row, const std::string& text);
// Text from `col` on a full-width framed screen, cut before the frame (long modem
// strings in display form can be wider than the screen).
void put_inside(int col, int row, std::string text);

// One character as DOS hands it over: an extended key as 0, then its scan code.
int next_char();
// A menu choice or answer, in upper case (0 for an extended key).
int read_answer();

void show_notice(const std::string& message);
bool ask_yes_no(const std::string& question, bool default_answer);

// Edits `stored` in its display form, at most `size` - 1 characters of it; Enter
// stores the text back (its stored form is never longer), unless the text has no
// stored form, which a notice says and `stored` keeps its value. `raw` edits the text
// as typed, without the modem notation (file names).
void edit_string(const std::string& caption, std::string& stored, size_t size,
                 bool raw = false);
// Edits a number in decimal; an empty text leaves it unchanged, as does a number too
// large for 32 bits (after a notice).
void edit_number(const std::string& caption, const std::string& prompt, int32_t& number);

}  // namespace qdsetup
