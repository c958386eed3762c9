/*
 * Hands the command line and the setup's entry point to the DOS program runner.
 */
#include "platform/dos/program.h"
#include "qdsetup/setup.h"

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Report, qdsetup::qdsetup_main);
}
