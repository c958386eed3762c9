#include "harness.h"

#include <filesystem>

namespace corvanda_test {

namespace fs = std::filesystem;

Drive::Drive() : TempDrive("corvanda-test") {
  mkdir("MENU");
  fs::copy_file(qtest::built_program("corvanda"), host("MENU/CORVANDA"));
  fs::permissions(host("MENU/CORVANDA"), fs::perms::owner_all, fs::perm_options::add);
}

Result Drive::run(const std::string& keys, const std::vector<std::string>& args,
                  const Machine& m, const std::string& cwd) const {
  qtest::MachineFile file;
  file.machine = "adapter = " + m.adapter + "\nvideo_mode = " + std::to_string(m.video_mode) +
                 "\nrows = " + std::to_string(m.rows) +
                 "\npopup_service = " + (m.popup_service ? "yes" : "no") + "\n";
  file.drive_c = root;
  file.key_script = key_script();
  file.screen_log = screen_log();
  file.attributes = m.attributes;
  if (!m.screen_text.empty()) {
    file.screen_text = beside("screen.txt");
    qtest::write_file(file.screen_text, m.screen_text);
  }
  write_machine(file);
  qtest::write_file(key_script(), keys);

  qtest::Command c;
  c.program = host("MENU/CORVANDA");
  c.args = args;
  c.cwd = host(cwd);
  c.env = {{"QUENDAL_MACHINE", machine_file()}, {"HOME", dir}, {"SHELL", "/bin/sh"},
           {"COMSPEC", "/bin/true"}};
  c.screen_log = screen_log();
  return qtest::run_program(c);
}

}  // namespace corvanda_test
