// The PC BIOS: the data area at 0040:0000, video services (INT 10h) over the text
// screen, keyboard services (INT 16h). Programs call these as they would call the BIOS.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/pc/machine_config.h"
#include "platform/screen/input_event.h"
#include "platform/screen/text_screen.h"

namespace bios {

// The data area, segment 0040h.
uint8_t peek8(uint16_t offset);
uint16_t peek16(uint16_t offset);
void poke8(uint16_t offset, uint8_t value);
void poke16(uint16_t offset, uint16_t value);

inline constexpr uint16_t kComTable = 0x00;     // four words, COM1..COM4
inline constexpr uint16_t kShiftFlags = 0x17;
inline constexpr uint16_t kKeyBufferHead = 0x1A, kKeyBufferTail = 0x1C;
inline constexpr uint16_t kVideoMode = 0x49;
inline constexpr uint16_t kColumns = 0x4A;
inline constexpr uint16_t kTimerTicks = 0x6C;   // dword
inline constexpr uint16_t kRowsMinusOne = 0x84;

// Video services.
pc::AdapterKind adapter();
uint8_t video_mode();                 // INT 10h 0Fh (bit 7 as stored)
void set_video_mode(uint8_t mode);    // INT 10h 00h: clears the screen
bool is_text_mode();                  // modes 0-3 and 7
int columns();
int rows();
// INT 10h 11h: 25, 43 or 50 rows on EGA/VGA; false when the adapter or the display
// cannot show them. The screen is cleared, the cursor kept.
bool set_rows(int rows);
screen::TextScreen& text_screen();    // the video buffer
void set_cursor(int col, int row);    // INT 10h 02h
int cursor_col();
int cursor_row();
void set_cursor_shape(screen::CursorShape shape);
screen::CursorShape cursor_shape();
void teletype(uint8_t ch);            // INT 10h 0Eh: CR, LF, BS, BEL handled
// The display shows the screen as it is now (the terminal is flushed).
void present();

// Keyboard services. A key press reaches the keyboard interrupt (INT 09h) first; the
// default handler puts it in the BIOS buffer, from which these take it.
uint16_t read_key();                  // INT 16h 10h: waits; scan code high, ASCII low
std::optional<uint16_t> peek_key();   // INT 16h 11h: polls (1 ms passes on a virtual clock)
uint8_t shift_flags();                // INT 16h 12h, low byte
// A wait for a key with its own limit that a key cuts short (and consumes); nullopt
// when the time ran out.
std::optional<uint16_t> wait_key(uint64_t limit_ms);

// The speaker beep: PIT channel 2 at about 100 Hz from one timer tick to the next.
void beep();

}  // namespace bios

namespace pc {

// What the toolkit reads: the next key that came through the INT 09h chain, a bare
// modifier change, or a mouse action. `deadline_us` (on the clock) lets timers such as
// a clock on screen end the wait; it still counts as a request for input, so a key
// script that has run out ends the run here.
std::optional<screen::InputEvent> wait_input(std::optional<uint64_t> deadline_us);
// Polls without blocking (long work checking for a key).
std::optional<screen::InputEvent> poll_input();

}  // namespace pc
