#include "harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  if (!m.drive_d.empty()) {
    file.drive_c.clear();
    file.sections = "[drives]\nC = " + root + "\nD = " + m.drive_d + "\ncurrent = C\n";
  }
  if (!m.devices.empty()) file.sections += "[devices]\n" + m.devices;
  file.key_script = key_script();
  // A full disk is a limit on the size of files, which a pipe does not have: the
  // screen log then comes through standard output.
  bool full_disk = m.full_disk_kb > 0;
  file.screen_log = full_disk ? "/dev/stdout" : screen_log();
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
           {"COMSPEC", m.comspec}};
  for (const auto& [name, value] : m.env) c.env[name] = value;
  if (!m.path.empty()) c.env["PATH"] = m.path;
  c.screen_log = screen_log();
  if (m.as_other_user && ::geteuid() == 0) {
    for (const std::string& d : {dir, root, host("MENU")}) (void)::chown(d.c_str(), 65534, 65534);
    c.args.insert(c.args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", c.program});
    c.program = "/usr/bin/setpriv";
  }
  if (!full_disk) return qtest::run_program(c);

  // The shell's limit is in 512-byte blocks, set as a user sets it: the signal a write
  // past it raises stays the default, which the program must survive, so the write
  // fails as on a full disk. The program's standard output is a pipe to cat, which
  // writes it out unlimited.
  const std::string status = beside("status");
  c.args.insert(c.args.begin(),
                {"-c",
                 "(ulimit -f " + std::to_string(m.full_disk_kb * 2) +
                     "; \"$0\" \"$@\"; echo $? > '" + status + "') | cat; exit $(cat '" +
                     status + "')",
                 c.program});
  c.program = "/bin/sh";
  c.screen_log.clear();
  Result r = qtest::run_program(c);
  r.log = r.out;
  static_cast<qtest::ScreenLog&>(r) = qtest::parse_screen_log(r.out);
  return r;
}

void CompileHelp(const qtest::TempDrive& d, const std::string& text, const std::string& out) {
  d.write("HELPSRC.TXT", text);
  qtest::Command c;
  c.program = qtest::built_program("helpc");
  c.args = {d.host("HELPSRC.TXT"), d.host(out)};
  qtest::Run r = qtest::run_program(c);
  EXPECT_EQ(r.status, 0) << r.err;
}

std::string ValidOptions(int tab_width, int screen_lines) {
  std::string b(227, '\0');
  b.replace(0, 14, "  Version 1.00");
  auto put16 = [&b](size_t at, int v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
  };
  put16(18, 1);
  put16(20, tab_width);
  put16(22, 1);
  for (size_t at : {24, 26, 28, 30}) put16(at, 1);
  put16(32, screen_lines);
  b.replace(34, 4, "Lpt1");
  return b;
}

}  // namespace corvanda_test
