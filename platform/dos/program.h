// The start of every program: the machine from the environment (a bad machine file or
// key script ends the run with status 2 and a message naming file and line), the DOS
// state (drives, current directory, program path, command tail), then the program's
// own entry. Its result ends the process through dos::terminate.
#pragma once
#include "platform/pc/machine.h"

namespace dos {

struct ProgramArgs {
  int argc;
  char** argv;  // host arguments; programs read DOS forms through dos::command_tail()
};

[[noreturn]] void run_program(int argc, char** argv, pc::ProgramKind kind,
                              int (*program_main)(const ProgramArgs& args));

// Tests: the DOS state over the active machine, as run_program sets it up, without a
// process start (program path given as a host path).
void boot_for_test(const std::string& host_program_path, const std::string& tail = {});

}  // namespace dos
