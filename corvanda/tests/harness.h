// Drives the real corvanda binary headless: a private drive C: with the program copied
// to C:\MENU, a virtual clock, a key script in and the screen log out.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/testing/run_program.h"
#include "platform/testing/temp_drive.h"

namespace corvanda_test {

using Screen = qtest::Snapshot;
using Result = qtest::Run;

struct Machine {
  std::string adapter = "vga";
  int video_mode = 3;
  int rows = 25;
  bool attributes = false;
  bool popup_service = false;
  std::string screen_text;  // initial screen, empty for none
  std::string drive_d;      // host directory behind D:, empty for no D:
  // Not the machine file's, but what the run has: the command interpreter the DOS
  // shell runs, and a disk that is full once a file reaches this many KB (0: never).
  std::string comspec = "/bin/true";
  int full_disk_kb = 0;
  // Run as user 65534, whose the drive's directories become, when the tests run as
  // root (setpriv), so that the files root keeps are another user's.
  bool as_other_user = false;
  std::string path;     // the host PATH of the run, empty for the test runner's default
  std::string devices;  // lines of a [devices] section, empty for none
  std::map<std::string, std::string> env;  // further environment of the run
};

class Drive : public qtest::TempDrive {
 public:
  Drive();
  // Runs C:\MENU\CORVANDA with the arguments in `cwd` (relative to C:, "" for the root).
  Result run(const std::string& keys, const std::vector<std::string>& args = {},
             const Machine& machine = {}, const std::string& cwd = "") const;
};

// The bytes of a valid options file: the stamp, insert, wrap and the frame parts on,
// the printer on Lpt1, the tab width and the screen rows given.
std::string ValidOptions(int tab_width, int screen_lines = 25);

// Runs the help compiler as a user does: `text` in, the database at `out` (a path on
// the drive).
void CompileHelp(const qtest::TempDrive& d, const std::string& text, const std::string& out);

}  // namespace corvanda_test
