// Boxes: the generic message box over the "MsgBox" dialog and its three kinds, the
// momentary message, the busy indicator, the slider (progress) box, the critical-error
// box and the out-of-memory message.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/toolkit/dialog.h"
#include "platform/toolkit/window.h"

namespace tk {

// Dialog records the toolkit's boxes and searches are built on. The application may
// give its own (a null field keeps the toolkit's).
struct BoxDialogs {
  Dialog* message_box = nullptr;   // "MsgBox": text, ID_OK button, ID_CANCEL second control
  Dialog* slider_box = nullptr;    // "SliderBoxDB"
  Dialog* search_text = nullptr;   // "SearchTextDB"
  Dialog* replace_text = nullptr;  // "ReplaceTextDB"
};
void set_box_dialogs(const BoxDialogs& dialogs);
const BoxDialogs& box_dialogs();   // with the toolkit's own in the null places

enum class BoxKind : uint8_t { Error, Message, YesNo };

// The generic message box, filled into `record` (a "MsgBox" record: text, ID_OK button,
// ID_CANCEL second control) and laid out by lay_out_message_box: sized to the text (line
// feeds separate lines, cut to the screen) and centred, one or two buttons. True when
// ended through the first button's command (or Enter on it, or Y in a yes/no box),
// false through the second, Esc (or N) or closing, and when refused because the same
// record is already up (with the beep). Afterwards the second control is a non-button
// again.
bool generic_message(Dialog& record, Window parent, const char* title, std::string_view text,
                     int buttons, BoxKind kind, const char* first_text, const char* second_text,
                     uint16_t first_command, uint16_t second_command, bool modal);
// How the last generic message that answered false ended: true through its second
// button (or N), false through Esc or closing the box, which back out of a question.
bool last_box_declined();
// The usual forms over box_dialogs().message_box: "Error" with "   OK   "; a titled box with "   OK   "; a question
// without title with "  Yes   " and "   No   ".
bool error_box(std::string_view text);
bool message_box(const char* title, std::string_view text);
bool yes_no_box(std::string_view text);

// The dialog procedures of the kinds, for a caller that fills "MsgBox" itself.
int16_t error_box_proc(Window wnd, Msg msg, Param p1, Param p2);
int16_t message_box_proc(Window wnd, Msg msg, Param p1, Param p2);
int16_t yes_no_box_proc(Window wnd, Msg msg, Param p1, Param p2);

// A box that stays while the program works; close it with close_window. `attr` 0 uses
// the message-box colours.
Window momentary_message(std::string_view text, uint8_t attr = 0);
// A text box with border and shadow (or, `framed` false, neither) at a place of the
// caller's choice (cut at its right edge), kept until closed. `attr` 0: the text box
// colours of the scheme.
Window text_box_window(Window parent, const char* title, std::string_view text, int col,
                       int row, int height, int width, uint8_t attr, bool framed = true);

void show_busy();
void hide_busy();

// The progress box: title, a text, a bar `length` cells long and " Cancel ".
Window slider_box(int length, const char* title, const char* text);
// Shows the percentage; false when the user cancelled (the box is then closed).
bool update_slider(Window box, int percent);

// "Error accessing drive " and the letter; true for OK (retry), false for Cancel.
bool critical_error_box(char drive_letter);
void out_of_memory_message();

}  // namespace tk
