// tsrhost [--machine FILE] [--prefix KEY] [--no-popup-service] [command...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/pc/machine_config.h"
#include "platform/screen/key_script.h"
#include "platform/session/host.h"

namespace {

constexpr const char* kUsage =
    "usage: tsrhost [--machine FILE] [--prefix KEY] [--no-popup-service] [command...]\n"
    "Runs the command (the user's shell by default) as the PC of the Quendal programs.\n"
    "  --machine FILE  the machine file (else QUENDAL_MACHINE's, else the built-in PC)\n"
    "  --prefix KEY    the prefix chord's first key, as a key script names it (Ctrl+])\n"
    "  --no-popup-service  no resident pop-up service: corvanda runs its normal mode\n";

// Hands back the exit status, so main can report an error and leave in one statement.
int fail(const std::string& message) {
  std::fprintf(stderr, "tsrhost: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  session::HostOptions options;
  std::string prefix = "Ctrl+]";
  // The host is the resident pop-up service of the programs inside, unless told not to
  // be; said to them whatever an enclosing host said.
  setenv("TSRHOST_POPUP_SERVICE", "yes", 1);
  int i = 1;
  // Stops at the first word that is not an option and leaves i there. With --prefix Ctrl+A vi
  // --help, i ends at 3, so the command is vi --help and that --help is not taken as the host's
  // own.
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("tsrhost 1.0");
      return 0;
    }
    if (arg == "--no-popup-service") {
      setenv("TSRHOST_POPUP_SERVICE", "no", 1);
      continue;
    }
    // With no word after it, either option fails the bounds test and falls through to the unknown
    // option error.
    if ((arg == "--machine" || arg == "--prefix") && i + 1 < argc) {
      std::string value = argv[++i];
      if (arg == "--prefix") {
        prefix = value;
      } else {
        // The programs started inside see the same machine.
        char* absolute = realpath(value.c_str(), nullptr);
        if (!absolute) return fail("cannot read the machine file " + value);
        // Absolute, so it names the same file from another working directory. setenv copies the
        // string, so realpath's buffer can be freed.
        setenv("QUENDAL_MACHINE", absolute, 1);
        std::free(absolute);
      }
      continue;
    }
    if (arg == "--") ++i;
    else if (arg.rfind("--", 0) == 0) return fail("unknown option " + arg + "\n" + kUsage);
    break;
  }
  for (; i < argc; ++i) options.command.push_back(argv[i]);

  pc::MachineConfig machine;
  std::string error;
  if (!pc::machine_from_environment(machine, error)) return fail(error);
  options.rows = machine.rows;

  std::vector<screen::ScriptStep> steps;
  // Checked after the loop, so the default passes through the same parser and only the last
  // --prefix counts. The size test must come before steps[0] is read.
  if (!screen::parse_key_script(prefix, "--prefix", steps, error) || steps.size() != 1 ||
      !std::holds_alternative<screen::KeyPress>(steps[0].event))
    return fail("--prefix wants one key, such as Ctrl+] or Ctrl+A: " + prefix);
  options.prefix = std::get<screen::KeyPress>(steps[0].event);
  options.prefix_name = prefix;

  int status = session::run_host(options, error);
  // A negative status is the host's own failure; any other becomes the exit status.
  if (status < 0) return fail(error);
  return status;
}
