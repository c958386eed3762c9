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
