// The modem-string notation both ways over arbitrary bytes, taken once as a stored
// string and once as typed display text. The display form escapes every control
// character and reads back as the very bytes it shows; typed text either is refused
// with a reason or gives a stored string without NUL (which would end it early) that
// survives being shown and typed again.
#include <cstdint>
#include <string>

#include "fuzz/common/fault.h"
#include "qdsetup/modem_string.h"

namespace {
const char* const kTarget = "modem strings";
using fuzz::fault;
using fuzz::shown;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // As stored: what comes before the first NUL (the string's end).
  const std::string stored = bytes.substr(0, bytes.find('\0'));
  const std::string display = qdsetup::display_form(stored);
  for (unsigned char c : display)
    if (c < 0x20) fault(kTarget, "a control character is shown as itself", shown(stored));
  qdsetup::StoredForm back = qdsetup::stored_form(display);
  if (!back.error.empty()) fault(kTarget, "a shown string is refused", shown(stored) + ": " + back.error);
  if (back.bytes != stored)
    fault(kTarget, "a shown string reads back otherwise", shown(stored) + " -> " + shown(back.bytes));

  // As typed.
  qdsetup::StoredForm typed = qdsetup::stored_form(bytes);
  if (!typed.error.empty()) return 0;
  if (typed.bytes.find('\0') != std::string::npos)
    fault(kTarget, "a stored string holds a NUL", shown(bytes));
  qdsetup::StoredForm again = qdsetup::stored_form(qdsetup::display_form(typed.bytes));
  if (!again.error.empty() || again.bytes != typed.bytes)
    fault(kTarget, "a typed string does not survive being shown", shown(bytes));
  return 0;
}
