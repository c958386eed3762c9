// Where a program keeps the files of its own directory.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/dos/program.h"

namespace dos {

namespace fs = std::filesystem;

std::string own_program_path(const std::string& host_program_path, std::string& warning) {
  warning.clear();
  fs::path self(host_program_path);
  fs::path dir = self.parent_path(), name = self.filename();
  if (dir.empty() || name.empty()) return host_program_path;
  // An installed program: its shipped files lie in <prefix>/share/quendal/<name>, and
  // its directory is no place to write (the user cannot; root should not). One that
  // ships none keeps nothing of its own there either.
  fs::path shipped = dir.parent_path() / "share" / "quendal" / name;
  std::error_code ec;
  bool installed = fs::is_directory(dir.parent_path() / "share" / "quendal", ec);
  if (installed ? !fs::is_directory(shipped, ec) : ::access(dir.c_str(), W_OK) == 0)
    return host_program_path;

  fs::path data_home;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (xdg && xdg[0] == '/') data_home = xdg;
  else if (home && home[0] == '/') data_home = fs::path(home) / ".local" / "share";
  else return host_program_path;
  fs::path own = data_home / "quendal" / name;

  fs::create_directories(own, ec);
  if (ec) {
    warning = name.string() + ": cannot make " + own.string() + " (" + ec.message() +
              "); its files stay in " + dir.string();
    return host_program_path;
  }
  // Laid out from the shipped files; what the user already has (saved options, a
  // changed file) is kept.
  for (fs::directory_iterator it(shipped, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    fs::path target = own / it->path().filename();
    if (fs::exists(target)) continue;
    std::error_code copy_error;
    fs::copy_file(it->path(), target, copy_error);
    if (!copy_error)
      fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, copy_error);
    if (copy_error && warning.empty())
      warning = name.string() + ": cannot copy " + it->path().string() + " to " +
                target.string() + " (" + copy_error.message() + ")";
  }
  return (own / name).string();
}

}  // namespace dos
