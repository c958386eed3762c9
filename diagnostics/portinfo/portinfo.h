// portinfo: the COM ports the BIOS reports, and the IRQ line each one interrupts on.
#pragma once
#include <cstdint>
#include <string>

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

// With ports = direct and no [bios] line, when the PC's own table cannot be read:
// the screen says so (and `why`) instead of showing a table. Returns the exit status.
int show_unknown_table(const std::string& why);

int portinfo_main(const dos::ProgramArgs& args);

}  // namespace portinfo
