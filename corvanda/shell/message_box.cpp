/*
 * Reduces the message boxes of the program to one call into the toolkit, with thin wrappers that
 * fix the title, kind, buttons and commands. The momentary message goes a separate way and hands
 * back its open window instead of an answer.
 */
#include "corvanda/shell/message_box.h"

#include "corvanda/shell/commands.h"
#include "corvanda/shell/dialogs.h"
#include "corvanda/shell/options.h"

namespace corvanda {

// The toolkit lays the box out and runs it; the menu's own "MsgBox" record is the one
// filled in.
bool GenericMessage(tk::Window parent, const char* title, std::string_view text,
                    int button_count, tk::BoxKind kind, const char* first_text,
                    const char* second_text, uint16_t first_command, uint16_t second_command,
                    bool modal) {
  return tk::generic_message(MsgBoxDialog, parent, title, text, button_count, kind, first_text,
                             second_text, first_command, second_command, modal);
}

bool ErrorMessage(std::string_view text) {
  // With a button count of 1, the second text and command are just placeholders, null and 0.
  return GenericMessage(nullptr, "Error", text, 1, tk::BoxKind::Error, kOkText, nullptr, ID_OK,
                        0, true);
}

bool Message(const char* title, std::string_view text) {
  return GenericMessage(nullptr, title, text, 1, tk::BoxKind::Message, kOkText, nullptr, ID_OK,
                        0, true);
}

bool YesNoMessage(std::string_view text) {
  // Yes carries ID_OK and No carries ID_CANCEL, so true means Yes.
  return GenericMessage(nullptr, nullptr, text, 2, tk::BoxKind::YesNo, kYesText, kNoText, ID_OK,
                        ID_CANCEL, true);
}

// The scheme is looked up at each call, so a change of colours applies from the next box on.
uint8_t NoticeAttribute() { return Options().record.colour_scheme == kSchemeMono ? 0 : 0x2F; }

tk::Window MomentaryMessage(std::string_view text) {
  return tk::momentary_message(text, NoticeAttribute());
}

}  // namespace corvanda
