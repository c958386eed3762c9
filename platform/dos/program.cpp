// The start and end of a program, and its console input, over the active machine.
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_internal.h"
#include "platform/dos/program.h"
#include "platform/pc/bios.h"
#include "platform/pc/machine.h"

namespace dos {

namespace {

std::string self_path(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<size_t>(n));
  return argv0 ? argv0 : "";
}

}  // namespace

bool input_is_console() { return ::isatty(0) || pc::keyboard_is_script(); }

std::string read_redirected_line() {
  pc::display().input_wait(bios::text_screen());
  std::string line;
  bool any = false;
  // Byte by byte: what follows the line stays in standard input for a child.
  for (;;) {
    char c;
    ssize_t n = ::read(0, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    line += c;
  }
  if (!any) pc::end_run(125, "input ended");
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void terminate(int exit_status) {
  detail::close_all();
  pc::end_run(exit_status);
}

void run_program(int argc, char** argv, pc::ProgramKind kind,
                 int (*program_main)(const ProgramArgs& args)) {
  pc::MachineConfig config;
  std::string error;
  if (!pc::machine_from_environment(config, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::fflush(stderr);
    ::_exit(2);
  }
  // The one place the process ends: whatever ended the run comes back here as a status.
  int status = pc::run_machine([&] {
    pc::boot(config, kind);
    std::string tail;
    for (int i = 1; i < argc; ++i) {
      if (i > 1) tail += ' ';
      tail += argv[i];
    }
    init(config, self_path(argc > 0 ? argv[0] : nullptr), tail);
    ProgramArgs args{argc, argv};
    terminate(program_main(args));
  });
  std::exit(status);
}

void boot_for_test(const std::string& host_program_path, const std::string& tail) {
  init(pc::config(), host_program_path, tail);
}

}  // namespace dos
