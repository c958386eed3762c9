// Internal to platform/screen: what puts the terminal back as it was, kept ready for
// a signal handler (a crash cannot build strings). The display and the input each
// register their part; exit, SIGTERM, SIGHUP, SIGINT and the crash signals write
// them, reset the terminal modes and let the signal go on. A stop (SIGTSTP) does the
// same and stops; on SIGCONT the parts' modes are set again and the display redraws.
#pragma once
#include <termios.h>

#include <string_view>

namespace screen::terminal_restore {

// The bytes that undo the display's modes (alternate screen, autowrap, cursor, SGR),
// written last, and those that set them again after a stop; empty when the display
// is not active.
void set_display_part(int fd, std::string_view bytes, std::string_view again = {});
// The bytes that undo the input's modes (mouse reports, extended keys), written
// first, and the terminal modes to put back; `modes` nullptr when none are changed.
// `again` and `raw`: the bytes and modes that take the terminal again after a stop.
void set_input_part(int fd, std::string_view bytes, const termios* modes,
                    std::string_view again = {}, const termios* raw = nullptr);
// Writes the input part's bytes now and keeps them (the display leaving the alternate
// screen: kitty keeps a key-mode stack per screen, so it must be popped first).
void write_input_bytes();
// Writes both parts and puts the modes back (once; the parts are then cleared).
void restore_now();

// Where the terminal's cursor stood before the display entered its screen. Some
// terminals (libvterm) keep the cursor saved by ESC 7 and the one saved on entering the
// alternate screen in one slot: a display that saves its cursor with ESC 7 must put the
// cursor back there itself after leaving, so it does so only once the terminal has told
// it where that is (its answer to CSI 6 n).
//
// The display enters its screen: true when it is to ask (CSI 6 n, just before entering),
// which it may only while the input reads the terminal in raw mode (the answer is then
// read, not echoed) and the terminal has not shown that it never answers. The previous
// entry's position is forgotten either way. A stop and continue asks by itself.
bool ask_position_on_entry();
// The input: whether an answer is still to come (a CSI row;col R is then no key).
bool position_expected();
// The input read an answer (1-based, as the terminal sends it). The last one expected
// is the current entry's.
void position_answered(int row, int col);
// The terminal did not answer (it answered a later request first, or not in time).
void position_unanswered();
// A new input, perhaps on another terminal: nothing is expected of it yet.
void forget_position_answers();
// The current entry's position is known.
bool position_known();
// What moves the cursor back after leaving the alternate screen; empty while the
// position is not known.
std::string_view return_move();

// SIGWINCH arrived since the last call.
bool take_resize();
// The process was stopped and continued since the last call: the terminal shows a
// cleared alternate screen with the pen, cursor and shape reset.
bool take_continued();
// Run from the event loop when the terminal was resized, so the display redraws even
// while the program waits for a key.
void set_resize_hook(void (*hook)(void*), void* context);
void run_resize_hook();

}  // namespace screen::terminal_restore
