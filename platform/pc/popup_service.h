// The resident pop-up service of the in-process machine (`popup_service = yes`) on the
// DOS multiplex interrupt 2Fh, function F2h:
//   AX = F200h  installation check: AL = FFh
//   AX = F201h  register the pop-up record at ES:BX; AX = FFFFh when refused
//   AX = F202h  end the registration (after the pop-up running now returns)
// When the hot key comes (its scan code with every bit of the shift mask held in the
// BIOS shift flags), the key is swallowed and the service calls the record's entry like
// an interrupt handler, from the keyboard wait the program was in: a moment when DOS
// may be used. No second pop-up starts while one runs.
#pragma once
#include <cstdint>
#include <utility>

#include "platform/pc/interrupts.h"

namespace pc {

struct PopupRecord {
  uint16_t psp = 0;
  Vector entry;  // the entry's far address, as a handler of the machine
  uint8_t shift_mask = 0;
  uint8_t scan_code = 0;
};

// Puts a record where INT 2Fh F201h can find it; returns the segment and offset to
// load into ES:BX.
std::pair<uint16_t, uint16_t> place_popup_record(const PopupRecord& record);

// Whether a program is registered (the machine then keeps it after its process ends).
bool popup_registered();
// Whether the registered program's pop-up runs now.
bool popup_running();

}  // namespace pc
