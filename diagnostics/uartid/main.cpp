#include "diagnostics/uartid/uartid.h"

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Console, uartid::uartid_main);
}
