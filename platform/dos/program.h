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

// What a program whose own command line takes no arguments answers to --help and
// --version (the only argument), before any machine is built.
struct StandardOptions {
  const char* usage;    // the --help text, ending in a line break
  const char* version;  // the --version line, without its line break
};

[[noreturn]] void run_program(int argc, char** argv, pc::ProgramKind kind,
                              int (*program_main)(const ProgramArgs& args),
                              const StandardOptions* standard_options = nullptr);

// The program path the DOS state gives a program started from `host_program_path`:
// that path itself (a run from the build tree, an installed program that ships no
// files), or, for an installed program with files in <prefix>/share/quendal/<name>/ or
// one whose directory the user cannot write, the same name in
// $XDG_DATA_HOME/quendal/<name>/ (else ~/.local/share/quendal/<name>/), made and laid
// out from the shipped files on first use. `warning` says why the directory could not be made or laid out.
std::string own_program_path(const std::string& host_program_path, std::string& warning);

// Tests: the DOS state over the active machine, as run_program sets it up, without a
// process start (program path given as a host path).
void boot_for_test(const std::string& host_program_path, const std::string& tail = {});

}  // namespace dos
