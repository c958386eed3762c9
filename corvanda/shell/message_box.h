// Every notice, question and error of the menu: the generic message box over the
// "MsgBox" dialog in its three kinds, and the momentary message.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/toolkit/boxes.h"

namespace corvanda {

inline constexpr char kOkText[] = "   OK   ";
inline constexpr char kYesText[] = "  Yes   ";
inline constexpr char kNoText[] = "   No   ";
inline constexpr char kCancelText[] = " Cancel ";

// True when ended through the first button's command (OK or Yes, or Enter on it),
// false through the second button, Esc or closing. The parent is always none and the
// box modal in this program.
bool GenericMessage(tk::Window parent, const char* title, std::string_view text,
                    int button_count, tk::BoxKind kind, const char* first_text,
                    const char* second_text, uint16_t first_command, uint16_t second_command,
                    bool modal);

bool ErrorMessage(std::string_view text);                     // "Error", "   OK   "
bool Message(const char* title, std::string_view text);        // one "   OK   "
bool YesNoMessage(std::string_view text);                      // no title, Yes and No

// White on green, the colour of the notices and name boxes, unless the monochrome
// scheme is in effect.
uint8_t NoticeAttribute();

// Shows the text in a box at once and returns the box; the caller closes it.
tk::Window MomentaryMessage(std::string_view text);

}  // namespace corvanda
