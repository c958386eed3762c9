/*
 * Runs zezuda_main as a console program through the DOS layer.
 */
#include "platform/dos/program.h"
#include "tools/zezuda/zezuda.h"

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Console, zezuda::zezuda_main);
}
