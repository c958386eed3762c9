// The start and end of a program, and its console input, over the active machine.
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_internal.h"
#include "platform/dos/program.h"
#include "platform/pc/bios.h"
#include "platform/pc/hosted.h"
#include "platform/pc/machine.h"
#include "platform/pc/popup_service.h"

namespace dos {

namespace {

std::string self_path(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<size_t>(n));
  return argv0 ? argv0 : "";
}

// An argument that is a host path rather than a DOS one: "./x" and "../x", or an
// absolute path whose first name exists at the host's root ("/home/u/x"; DOS options
// such as "/C" or "/W/P" name nothing there).
bool is_host_path(const std::string& arg) {
  if (arg == "." || arg == ".." || arg.rfind("./", 0) == 0 || arg.rfind("../", 0) == 0) return true;
  if (arg.size() < 2 || arg[0] != '/' || arg[1] == '/') return false;
  struct stat st;
  return ::stat(arg.substr(0, arg.find('/', 1)).c_str(), &st) == 0;
}

// What a refused path is refused for: the machine file, whose drives it lies outside.
std::string no_drive_message(const std::string& program, const std::string& what,
                             const pc::MachineConfig& config) {
  std::string drives;
  for (const auto& [letter, dir] : config.drives)
    drives += std::string(drives.empty() ? "" : ", ") + letter + ": is " + dir;
  return program + ": " + what + " lies on no drive of " +
         (config.source.empty() ? std::string("the built-in default PC") : "the machine file " + config.source) +
         " (" + drives + ")";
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
  // After registering with the pop-up service a program ends as DOS sees it and the
  // service keeps it; the end of a pop-up's own run goes back to the service.
  if (pc::popup_registered() && !pc::popup_running()) detail::stay_for_service(exit_status);
  pc::end_run(exit_status);
}

void run_program(int argc, char** argv, pc::ProgramKind kind,
                 int (*program_main)(const ProgramArgs& args),
                 const StandardOptions* standard_options) {
  if (standard_options && argc == 2) {
    std::string arg = argv[1];
    if (arg == "--help" || arg == "--version") {
      std::fputs(arg == "--help" ? standard_options->usage : standard_options->version, stdout);
      if (arg == "--version") std::fputc('\n', stdout);
      std::exit(std::fflush(stdout) == 0 ? 0 : 1);
    }
  }
  // A file that outgrows the user's size limit (ulimit -f) is a write that fails, as
  // on a full disk: reported and survived, not a signal that ends the program with the
  // terminal left raw and the work lost. What the program starts gets the default back.
  ::signal(SIGXFSZ, SIG_IGN);
  pc::MachineConfig config;
  std::string error;
  if (!pc::machine_from_environment(config, error) || !pc::hosted::connect(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::fflush(stderr);
    ::_exit(2);
  }
  // Host paths on the command line become DOS paths; one that lies on no drive, like
  // a current directory on none, ends the run before anything starts, rather than
  // letting the program take a different file of that name.
  std::string warning;
  std::string self = own_program_path(self_path(argc > 0 ? argv[0] : nullptr), warning);
  if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  std::string name = argc > 0 ? argv[0] : "";
  name = name.substr(name.rfind('/') + 1);
  detail::map_drives(config, self);
  auto refuse = [&](const std::string& what) {
    std::fprintf(stderr, "%s\n", no_drive_message(name, what, config).c_str());
    std::fflush(stderr);
    ::_exit(2);
  };
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) && !dos_path_of_host(cwd))
    refuse(std::string("the current directory ") + cwd);
  std::vector<std::string> words(argv, argv + argc);
  for (int i = 1; i < argc; ++i) {
    if (!is_host_path(words[size_t(i)])) continue;
    std::optional<std::string> dos = dos_path_of_host(words[size_t(i)]);
    if (!dos) refuse(words[size_t(i)]);
    words[size_t(i)] = *dos;
  }
  std::vector<char*> pointers;
  for (std::string& w : words) pointers.push_back(w.data());
  pointers.push_back(nullptr);

  // The one place the process ends: whatever ended the run comes back here as a status.
  int status = pc::run_machine([&] {
    pc::boot(config, kind);
    std::string tail;
    for (int i = 1; i < argc; ++i) {
      if (i > 1) tail += ' ';
      tail += words[size_t(i)];
    }
    init(config, self, tail);
    ProgramArgs args{argc, pointers.data()};
    terminate(program_main(args));
  });
  detail::release_kernel();
  std::exit(status);
}

void boot_for_test(const std::string& host_program_path, const std::string& tail) {
  init(pc::config(), host_program_path, tail);
}

}  // namespace dos
