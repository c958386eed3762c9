// Printing documents: the printer state, the stream the characters go to, and the
// printer setup dialog's procedure.
#pragma once
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/toolkit/window.h"

namespace corvanda {

// Where the print head is: set to 0 when a print starts.
struct PrinterState {
  int column = 0;
  int line = 0;
};
PrinterState& Printer();

// The printer port's handle, written in blocks; the first failure is kept and nothing
// more is written after it.
struct PrinterStream {
  dos::Handle handle = -1;
  std::string buffer;
  dos::Error error = dos::kOk;
  void put(char c);
  void put(std::string_view s);
  void flush();
};

// One character of the text, with the left margin before each printed line, a new line
// at the right margin, and a form feed and the top margin when a page is full.
void PrintCharacter(PrinterStream& stream, char c);
int16_t PrinterSetupProc(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2);

}  // namespace corvanda
