// The environment in DOS form: PATH, COMSPEC and TEMP through the drive map.
#include <cstdlib>

#include "platform/dos/dos_internal.h"

namespace dos {
namespace detail {

std::string host_shell() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    const char* v = ::getenv(name);
    if (v && *v == '/') return v;
  }
  return "/bin/sh";
}

}  // namespace detail

std::optional<std::string> getenv(std::string_view name) {
  using namespace detail;
  std::string key = upper(name);
  if (key == "COMSPEC") {
    if (auto on_drive = dos_path_of_host(host_shell())) return on_drive;
    // The user's shell lies on no drive: the name DOS gives its interpreter, on the
    // boot drive, which program execution runs as the host shell.
    std::vector<int> mapped = drives();
    int boot = drive_exists(2) || mapped.empty() ? 2 : mapped.front();
    return std::string(1, char('A' + boot)) + ":\\COMMAND.COM";
  }
  const char* v = ::getenv(std::string(name).c_str());
  if (!v) v = ::getenv(key.c_str());
  if (!v) return std::nullopt;
  if (key == "TEMP" || key == "TMP") return dos_path_of_host(v);
  if (key == "PATH") {
    // Directories on no drive are left out; the rest keep their order.
    std::string out;
    for (const std::string& dir : base::split(v, ':')) {
      if (dir.empty() || dir[0] != '/') continue;
      if (auto d = dos_path_of_host(dir)) {
        if (!out.empty()) out += ';';
        out += *d;
      }
    }
    return out;
  }
  return std::string(v);
}

}  // namespace dos
