/*
 * Shows error, message and yes/no boxes by refilling one shared dialog record and running it. The
 * wrappers choose title, buttons and kind, and GenericMessage does the rest: it measures the text
 * against the screen, fits it, fills the controls, runs the dialog and puts the second button back
 * to its resting state. Because the record is shared, only one such box can be up at a time. The
 * momentary message bypasses the record and hands its window to the caller.
 */
#include "corvanda/remote/message_box.h"

#include <string>

#include "corvanda/remote/message_box_layout.h"
#include "corvanda/shell/commands.h"
#include "corvanda/shell/dialogs.h"
#include "corvanda/shell/options.h"
#include "platform/pc/bios.h"

namespace corvanda {

namespace {

// The screen limits the box: rows from the BIOS on EGA and VGA, else 25.
int ScreenRows() {
  // The BIOS byte is one less than the row count, so 49 there means 50 rows; other adapters get 25
  // without reading it.
  pc::AdapterKind a = bios::adapter();
  if (a == pc::AdapterKind::EGA || a == pc::AdapterKind::VGA)
    return bios::peek8(bios::kRowsMinusOne) + 1;
  return 25;
}
int ScreenColumns() { return bios::peek8(bios::kColumns); }

tk::WindowProc KindProc(tk::BoxKind kind) {
  switch (kind) {
    case tk::BoxKind::Error: return tk::error_box_proc;
    case tk::BoxKind::Message: return tk::message_box_proc;
    case tk::BoxKind::YesNo: return tk::yes_no_box_proc;
  }
  return tk::message_box_proc;
}

}  // namespace

bool GenericMessage(tk::Window /*parent*/, const char* title, std::string_view text,
                    int button_count, tk::BoxKind kind, const char* first_text,
                    const char* second_text, uint16_t first_command, uint16_t second_command,
                    bool modal) {
  // One record serves every box. A box asked for while one is up (help from F1 inside a
  // box) cannot be shown without spoiling the first: it is refused with the beep.
  static bool running = false;
  // The body control keeps only a pointer into this string, so it must outlive the filling and
  // stay unchanged while the box is up.
  static std::string shown_text;
  // Tested before anything is written, so a refused call leaves the text and controls of the open
  // box intact. Its false is the same value a declined box gives.
  if (running) {
    tk::beep();
    return false;
  }
  // The layout needs a real string, so a missing title is measured as empty, while the record
  // itself keeps the null.
  MessageBoxLayout l = LayOutMessageBox(title ? title : "", text, button_count,
                                        ScreenColumns(), ScreenRows());
  shown_text = FitMessageText(text, l.text_height, l.text_width);

  tk::Dialog& d = MsgBoxDialog;
  d.title = title;
  d.col = d.row = -1;
  d.height = int16_t(l.height);
  d.width = int16_t(l.width);
  tk::Control& body = d.controls[0];
  body.height = int16_t(l.text_height);
  body.width = int16_t(l.text_width);
  body.text = shown_text.c_str();
  tk::Control& first = d.controls[1];
  first.col = int16_t(l.first_button_col);
  first.row = int16_t(l.button_row);
  first.text = first_text;
  first.command = first_command;
  tk::Control& second = d.controls[2];
  second.col = int16_t(l.second_button_col);
  second.row = int16_t(l.button_row);
  second.text = second_text;
  // A one-button box skips this and relies on the second control still being Normal with
  // ID_CANCEL, as the end of the previous call left it.
  if (button_count == 2) {
    second.command = second_command;
    tk::set_control_class(second, tk::WindowClass::Button);
  }
  first.inactive = second.inactive = false;

  running = true;
  bool answer = tk::run_dialog(d, modal, KindProc(kind));
  running = false;

  // Without this the next one-button box would inherit a second button from a yes/no box.
  tk::set_control_class(second, tk::WindowClass::Normal);
  second.command = ID_CANCEL;
  return answer;
}

bool ErrorMessage(std::string_view text) {
  return GenericMessage(nullptr, "Error", text, 1, tk::BoxKind::Error, kOkText, nullptr, ID_OK,
                        0, true);
}

bool Message(const char* title, std::string_view text) {
  return GenericMessage(nullptr, title, text, 1, tk::BoxKind::Message, kOkText, nullptr, ID_OK,
                        0, true);
}

bool YesNoMessage(std::string_view text) {
  // Yes carries ID_OK and No carries ID_CANCEL, so the answer comes back as from an OK/Cancel
  // dialog.
  return GenericMessage(nullptr, nullptr, text, 2, tk::BoxKind::YesNo, kYesText, kNoText, ID_OK,
                        ID_CANCEL, true);
}

tk::Window MomentaryMessage(std::string_view text) {
  // White on green, unless the monochrome scheme is in effect.
  uint8_t attr = Options().record.colour_scheme == kSchemeMono ? 0 : 0x2F;
  return tk::momentary_message(text, attr);
}

}  // namespace corvanda
