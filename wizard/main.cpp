/*
 * Runs the wizard as a console DOS program, passing it the command tail.
 */
#include "platform/dos/program.h"
#include "wizard/wizard.h"

namespace {
int wizard_main(const dos::ProgramArgs&) { return wizard::RunWizard(dos::command_tail()); }
}  // namespace

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Console, wizard_main);
}
