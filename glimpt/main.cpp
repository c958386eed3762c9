/*
 * Hands the command line to glimpt_main inside a DOS console program.
 */
#include "glimpt/resident.h"
#include "platform/dos/program.h"

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Console, [](const dos::ProgramArgs& args) {
    return glimpt::glimpt_main(args.argc, args.argv);
  });
}
