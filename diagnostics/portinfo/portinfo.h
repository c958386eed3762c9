// portinfo: the COM ports the BIOS reports, and the IRQ line each one interrupts on.
#pragma once
#include <cstdint>

#include "platform/dos/program.h"

namespace portinfo {

// The port under test.
struct Globals {
  uint16_t Port = 0;  // the serial kit's port number: 0 for COM1 ... 3 for COM4
  uint16_t Addr = 0;  // its base address
};
extern Globals g;

// Tests the port given by g.Port and g.Addr; writes its verdict at the cursor.
void test_irq();

int portinfo_main(const dos::ProgramArgs& args);

}  // namespace portinfo
