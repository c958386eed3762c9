// A small program over run_program, for tests that drive a real process: it answers
// from the DOS state it was started with.
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/program.h"

namespace {

int probe_main(const dos::ProgramArgs& args) {
  std::string what = args.argc > 1 ? args.argv[1] : "";
  if (what == "state") {
    std::string cwd;
    dos::current_directory(0, cwd);
    dos::write_stdout("tail=" + dos::command_tail() + "\n");
    dos::write_stdout("program=" + dos::program_path() + "\n");
    // Drive numbers count from 0 for A, so 2 prints C:. The backslash is added here because the
    // directory comes back without a leading one.
    dos::write_stdout("cwd=" + std::string(1, char('A' + dos::current_drive())) + ":\\" +
                      cwd + "\n");
    dos::write_stdout(std::string("console=") + (dos::input_is_console() ? "yes" : "no") +
                      "\n");
    return 7;
  }
  if (what == "lines") {
    // The loop has no exit of its own: once the redirected input is used up, the read ends the
    // whole run, so the return below is not reached from here.
    for (;;) dos::write_stdout("[" + dos::read_redirected_line() + "]\n");
  }
  if (what == "exec" && args.argc > 2) {
    std::string tail = args.argc > 3 ? args.argv[3] : "";
    uint16_t value = 0;
    dos::Error e = dos::exec(args.argv[2], tail, value);
    dos::write_stdout("error=" + std::to_string(e) + " value=" + std::to_string(value) + "\n");
    // The child's value becomes the probe's own status, cut to a byte. A failed start shows only
    // in the printed error.
    return value & 0xFF;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Console, probe_main);
}
