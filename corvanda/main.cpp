/*
 * Starts corvanda::ProgramEntry through the DOS runner as a Screen program.
 */
#include "corvanda/shell/startup.h"
#include "platform/dos/program.h"

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Screen, corvanda::ProgramEntry);
}
