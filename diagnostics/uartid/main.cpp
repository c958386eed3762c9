/*
 * Hands the command line to the DOS program runner as a console program, with uartid_main as its
 * body and kOptions for the usage and version texts.
 */
#include "diagnostics/uartid/uartid.h"

namespace {
const dos::StandardOptions kOptions{
    "usage: uartid\n"
    "Tells which UART (8250, 16450, 16550, 16550A) sits at ports 2F8h and 3F8h of the PC\n"
    "that QUENDAL_MACHINE describes (simulated UARTs, or the PC's own with ports = direct).\n",
    "uartid (quendal) " QUENDAL_VERSION};
}

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Console, uartid::uartid_main, &kOptions);
}
