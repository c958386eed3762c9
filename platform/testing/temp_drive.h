// A private drive for a test: a fresh temporary directory whose c/ is drive C:, with room
// beside the drive for the machine file, key script and screen log of a run. Everything
// goes when the drive does.
#pragma once
#include <string>

namespace qtest {

// A file's bytes; "" when it cannot be read.
std::string read_file(const std::string& path);
// Writes `bytes` to `path`, making its directories first.
void write_file(const std::string& path, const std::string& bytes);

// A headless machine on a virtual clock, as a test runs it.
struct MachineFile {
  std::string machine;      // further [machine] keys, "key = value\n" each
  std::string sections;     // further sections, as they stand in the file
  std::string drive_c;      // host directory behind C:, the current drive; "" for the default
  std::string screen_text;  // [screen] text file; "" for none
  std::string key_script;   // [keyboard] script; "" for none
  std::string screen_log;   // [log] screen; "" for none
  bool attributes = false;  // [log] attributes
};

// The file's text: [machine] (clock and display, then `machine`), `sections`, and the
// rest in the order of the fields. `sections` starts on line 4.
std::string machine_text(const MachineFile& m);

class TempDrive {
 public:
  // `tag` names the directory: /tmp/<tag>-XXXXXX.
  explicit TempDrive(const std::string& tag = "quendal-test");
  ~TempDrive();
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;

  // The host path of a path on C: ("WORK/LOGIN.SCR"); "" is the root.
  std::string host(const std::string& rel) const;
  void write(const std::string& rel, const std::string& bytes) const;
  std::string read(const std::string& rel) const;
  bool exists(const std::string& rel) const;
  void mkdir(const std::string& rel) const;

  // Files of a run, beside the drive.
  std::string beside(const std::string& name) const { return dir + "/" + name; }
  std::string machine_file() const { return beside("machine.ini"); }
  std::string key_script() const { return beside("keys.txt"); }
  std::string screen_log() const { return beside("screen.log"); }
  // Writes `m` to machine_file().
  void write_machine(const MachineFile& m) const;

  std::string dir;   // the temporary directory (canonical)
  std::string root;  // the host directory behind C:, dir/c
};

}  // namespace qtest
