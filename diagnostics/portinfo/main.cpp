/*
 * Hands the command line to the DOS program runner as a report program, with portinfo_main as the
 * body and the help and version texts.
 */
#include "diagnostics/portinfo/portinfo.h"

namespace {
const dos::StandardOptions kOptions{
    "usage: portinfo\n"
    "Shows COM1 to COM4 from the BIOS table of the PC that QUENDAL_MACHINE describes, and\n"
    "whether each port's interrupts arrive on IRQ 4 or IRQ 3. Piped, it prints the report.\n",
    "portinfo (quendal) " QUENDAL_VERSION};
}

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Report, portinfo::portinfo_main, &kOptions);
}
