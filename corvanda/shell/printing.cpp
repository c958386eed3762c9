// Printing a document with the margins of the options, and the printer setup dialog.
// A printer port name opens what the machine maps it to: a device, a file, or a
// command such as the user's print queue.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "corvanda/shell/commands.h"
#include "corvanda/shell/dialogs.h"
#include "corvanda/shell/documents.h"
#include "corvanda/shell/message_box.h"
#include "corvanda/shell/options.h"
#include "corvanda/shell/printing.h"
#include "platform/dos/dos.h"
#include "platform/screen/cp437.h"
#include "platform/toolkit/editbox.h"

namespace corvanda {

PrinterState& Printer() {
  static PrinterState state;
  return state;
}

// Both overloads test the size after appending, so a block may run past 4096 bytes by the end of
// its last piece. Whatever stays below that mark waits for an explicit flush.
void PrinterStream::put(char c) {
  buffer += c;
  if (buffer.size() >= 4096) flush();
}

void PrinterStream::put(std::string_view s) {
  buffer += s;
  if (buffer.size() >= 4096) flush();
}

void PrinterStream::flush() {
  if (buffer.empty()) return;
  if (error == dos::kOk) {
    size_t written = 0;
    error = dos::write(handle, buffer.data(), buffer.size(), written);
    // A short write comes back without an error code, so it is turned into kDiskFull here; the
    // lost tail would otherwise go unnoticed.
    if (error == dos::kOk && written < buffer.size()) error = dos::kDiskFull;
  }
  // Cleared after a failure as well, so the rest of a long document does not pile up in memory.
  buffer.clear();
}

void PrintCharacter(PrinterStream& stream, char c) {
  PrinterState& p = Printer();
  const OptionsRecord& o = Options().record;
  // Both reasons for a new line share one branch, so a newline arriving exactly at the right
  // margin ends the line once, not twice. With the default margins 6 and 70 a line holds 64
  // characters; the 65th finds column 70 and starts the next line.
  if (c == '\n' || p.column == o.right_margin) {
    stream.put("\r\n");
    ++p.line;
    // The count is 0 at the start of a print but top_margin after a form feed. With the defaults 3
    // and 55, the first page takes 55 lines and each later one 52.
    if (p.line == o.bottom_margin) {
      stream.put('\f');
      for (int i = 0; i < o.top_margin; ++i) stream.put("\r\n");
      p.line = o.top_margin;
    }
    p.column = 0;
    // Returning before the left margin is written keeps empty lines free of trailing spaces.
    if (c == '\n') return;
  }
  if (p.column == 0) {
    for (int i = 0; i < o.left_margin; ++i) {
      stream.put(' ');
      ++p.column;
    }
  }
  ++p.column;
  stream.put(c);
}

namespace {

const char* const kPortChoices[] = {"Lpt1", "Lpt2", "Lpt3", "Com1", "Com2", "Com3", "Com4"};

// The margin lists count down from their top value, so an entry's index is top - value.
struct MarginList {
  uint16_t id;
  int top;
  // A pointer to member lets one loop fill the four lists and another store them.
  uint16_t OptionsRecord::*margin;
};
constexpr MarginList kMarginLists[] = {{ID_LEFTMARGIN, 80, &OptionsRecord::left_margin},
                                       {ID_RIGHTMARGIN, 80, &OptionsRecord::right_margin},
                                       {ID_TOPMARGIN, 66, &OptionsRecord::top_margin},
                                       {ID_BOTTOMMARGIN, 66, &OptionsRecord::bottom_margin}};

std::string PrinterFailure(dos::Error e) {
  switch (e) {
    case dos::kDiskFull: return "The disk is full.";
    case dos::kAccessDenied: return "Access denied.";
    case dos::kNotReady: return "The printer is not ready.";
    case dos::kWriteFault: return "The printer did not take the text.";
    default: return "DOS error " + std::to_string(int(e)) + ".";
  }
}

// A character as the printer gets it: a UTF-8 document prints in UTF-8, as its file
// holds it, one column for each character.
void PrintDocumentCharacter(PrinterStream& stream, char c, bool utf8) {
  if (!utf8 || static_cast<unsigned char>(c) < 0x80) {
    PrintCharacter(stream, c);
    return;
  }
  // Only the first byte goes through PrintCharacter, which may wrap the line and write the margin
  // before it; the rest go straight to the stream and leave the column alone. Byte 0x82 (é)
  // becomes C3 A9 and counts as one column.
  std::string bytes;
  screen::append_utf8(bytes, screen::cp437_to_unicode(static_cast<unsigned char>(c)));
  PrintCharacter(stream, bytes[0]);
  stream.put(std::string_view(bytes).substr(1));
}

}  // namespace

void PrintDocument(tk::Window wnd) {
  std::string port = Options().record.printer_port.data();
  if (port.empty()) {
    Message("Error", "No printer selected");
    return;
  }
  PrinterStream stream;
  dos::Error e = dos::open(port, dos::Access::Write, stream.handle);
  // An existing device or file is opened as it is; a new file is created only when the name is not
  // found.
  if (e == dos::kFileNotFound) e = dos::create(port, 0, stream.handle);
  if (e != dos::kOk) {
    Message("Error", "Cannot open printer file");
    return;
  }
  tk::Window slider = tk::slider_box(20, tk::title(wnd).c_str(), "Printing");
  Printer() = PrinterState{};
  // In a text of two or more characters the first one gives at most 50 percent, so starting from
  // 100 makes the slider update at once. After that only a change of whole percent does.
  int shown = 100;
  bool printing = true;
  std::string text;
  // The port and the slider are already open, so running out of memory here has to close both
  // before leaving.
  try {
    text = tk::edit_text(wnd);
    // The last line's end is printed too, as it was read: the printer ends that line.
    if (DocumentEndsWithBreak(wnd)) text += '\n';
  } catch (const std::bad_alloc&) {
    tk::close_window(slider);
    dos::close(stream.handle);
    tk::out_of_memory_message();
    return;
  }
  const bool utf8 = DocumentIsUtf8(wnd);
  for (size_t count = 0; count < text.size() && printing;) {
    PrintDocumentCharacter(stream, text[count], utf8);
    ++count;
    int percent = int(uint64_t(count) * 100 / text.size());
    if (percent != shown) {
      shown = percent;
      printing = tk::update_slider(slider, percent);
    }
    // Errors appear only when a block is written, so the loop may run on for up to about 4096
    // bytes before it sees one.
    if (stream.error != dos::kOk) printing = false;
  }
  if (printing && shown < 100) tk::update_slider(slider, 100);
  if (tk::is_window(slider)) tk::close_window(slider);
  tk::set_focus(wnd);  // the slider had it
  // Stopping at the slider sets no error, so the question still comes and the text buffered so far
  // is still written.
  if (stream.error == dos::kOk && YesNoMessage("Form Feed?")) stream.put('\f');
  stream.flush();
  dos::Error closed = dos::close(stream.handle);
  // What the printer refused is said, naming it, rather than passing for printed.
  dos::Error failed = stream.error != dos::kOk ? stream.error : closed;
  if (failed != dos::kOk) ErrorMessage("Printing to " + port + " failed.\n" + PrinterFailure(failed));
  if (tk::is_window(wnd)) tk::set_focus(wnd);
}

int16_t PrinterSetupProc(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2) {
  tk::Dialog& d = PrintSetupDialog;
  OptionsRecord& o = Options().record;
  if (msg == tk::Msg::Create) {
    int16_t r = tk::default_proc(wnd, msg, p1, p2);
    tk::set_control_text(d, ID_PRINTERPORT, o.printer_port.data());
    tk::clear_list(d, ID_PRINTERPORT);
    for (const char* port : kPortChoices) tk::add_list_entry(d, ID_PRINTERPORT, port);
    for (const MarginList& m : kMarginLists) {
      tk::clear_list(d, m.id);
      for (int n = m.top; n >= 0; --n) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "%3d", n);
        tk::add_list_entry(d, m.id, entry);
      }
      // A stored margin above the list's top is cut to the top, which is entry 0. A left margin of
      // 6 in the list from 80 selects entry 74.
      tk::set_list_selection(d, m.id, m.top - std::min<int>(o.*m.margin, m.top));
    }
    return r;
  }
  if (msg == tk::Msg::Command && p1 == ID_OK && p2 == tk::kPressed) {
    // Four characters at most, so the fifth byte of printer_port stays the terminating NUL; the
    // fill below also wipes the rest of a longer old name.
    std::string port = tk::control_text(d, ID_PRINTERPORT).substr(0, 4);
    o.printer_port.fill(0);
    std::memcpy(o.printer_port.data(), port.data(), port.size());
    // The reverse of the selection made at creation: entry 74 of the list from 80 stores 6. A
    // negative selection is taken as entry 0, the top value.
    for (const MarginList& m : kMarginLists)
      o.*m.margin = uint16_t(m.top - std::max(tk::list_selection(d, m.id), 0));
  }
  return tk::default_proc(wnd, msg, p1, p2);
}

void RunPrinterSetup() { tk::run_dialog(PrintSetupDialog, true, PrinterSetupProc); }

}  // namespace corvanda
