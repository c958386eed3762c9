/*
 * Gives a test a temporary directory and the text of a machine file to put in it. The constructor
 * makes the directory with c/ inside, paths on the drive are resolved against c/, and run files
 * such as the machine file lie beside it. The destructor deletes the whole tree and ignores errors
 * on the way.
 */
#include "platform/testing/temp_drive.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qtest {

namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  fs::path parent = fs::path(path).parent_path();
  // A bare file name has an empty parent, and then there is no directory to make.
  if (!parent.empty()) fs::create_directories(parent);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string machine_text(const MachineFile& m) {
  // The extra keys must come before any other section, or they would no longer belong to
  // [machine].
  std::string t = "[machine]\nclock = virtual\ndisplay = headless\n" + m.machine + m.sections;
  if (!m.drive_c.empty()) t += "[drives]\nC = " + m.drive_c + "\ncurrent = C\n";
  if (!m.screen_text.empty()) t += "[screen]\ntext = " + m.screen_text + "\n";
  if (!m.key_script.empty()) t += "[keyboard]\nscript = " + m.key_script + "\n";
  if (!m.screen_log.empty())
    t += "[log]\nscreen = " + m.screen_log + "\nattributes = " + (m.attributes ? "yes" : "no") + "\n";
  return t;
}

TempDrive::TempDrive(const std::string& tag) {
  std::string name = "/tmp/" + tag + "-XXXXXX";
  // mkdtemp replaces the X's in the string's own buffer, so afterwards `name` is the real path.
  if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a directory like " + name);
  // With symbolic links resolved, the path equals what a program started there reports as its
  // working directory.
  dir = fs::canonical(name).string();
  root = dir + "/c";
  fs::create_directory(root);
}

TempDrive::~TempDrive() {
  // A test may have taken the rights away; give them back so everything can go.
  std::error_code ec;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  // The iterator opens a directory only on the increment after visiting it, so the rights are
  // restored just before it descends.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it); it.increment(ec))
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir, ec);
}

std::string TempDrive::host(const std::string& rel) const {
  return rel.empty() ? root : root + "/" + rel;
}

void TempDrive::write(const std::string& rel, const std::string& bytes) const {
  write_file(host(rel), bytes);
}

std::string TempDrive::read(const std::string& rel) const { return read_file(host(rel)); }

bool TempDrive::exists(const std::string& rel) const { return fs::exists(host(rel)); }

void TempDrive::mkdir(const std::string& rel) const { fs::create_directories(host(rel)); }

void TempDrive::write_machine(const MachineFile& m) const { write_file(machine_file(), machine_text(m)); }

}  // namespace qtest
