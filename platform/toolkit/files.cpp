// Directory and file lists for dialogs, path completion, and searches that ask about
// drive errors.
#include <algorithm>

#include "platform/toolkit/boxes.h"
#include "platform/toolkit/files.h"
#include "platform/toolkit/internal.h"

namespace tk {

namespace {

bool has_wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

char current_letter() { return char('A' + dos::current_drive()); }

// The directory comes back without a leading backslash and is empty in the root, so the result is
// "C:\" there and "C:\DATA\" inside DATA. A failed read gives the same text as the root.
std::string current_path() {
  std::string dir;
  if (dos::current_directory(0, dir) != dos::kOk) dir.clear();
  std::string out = std::string(1, current_letter()) + ":\\" + dir;
  if (!dir.empty()) out += '\\';
  return out;
}

// A drive or directory change that may meet a drive error: OK in the box tries again.
template <typename F>
dos::Error asking(char letter, F op) {
  // The whole operation runs again after each OK, so it must be repeatable. Success and ordinary
  // errors return at once without a box; the letter is used just for the box.
  while (true) {
    dos::Error e = op();
    if (!is_critical_error(e) || !critical_error_box(letter)) return e;
  }
}

bool less_name(const std::string& a, const std::string& b) {
  // Names differing only in case compare as equal. The casts matter because toupper is undefined
  // for negative char values.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

bool is_critical_error(dos::Error e) {
  // Other failures, such as a file not found, are ordinary answers: asking() hands them back
  // without a box.
  return e == dos::kNotReady || e == dos::kReadFault || e == dos::kWriteFault ||
         e == dos::kGeneralFailure || e == dos::kWriteProtect;
}

dos::Error find_first_asking(std::string_view spec, uint8_t attributes, dos::FindData& data) {
  char letter = spec.size() >= 2 && spec[1] == ':' ? char(std::toupper(spec[0])) : current_letter();
  return asking(letter, [&] { return dos::find_first(spec, attributes, data); });
}

bool fill_directory_list(Dialog& dialog, std::string_view spec, uint16_t list_id, uint16_t path_id,
                         ListKind kind) {
  // Saved before anything changes, so give_up can go back. It selects the old drive first because
  // the directory change applies to the current drive, and adds the backslash that old_dir lacks.
  int old_drive = dos::current_drive();
  std::string old_dir;
  dos::current_directory(0, old_dir);
  auto give_up = [&] {
    dos::set_current_drive(old_drive);
    dos::change_directory("\\" + old_dir);
    return false;
  };
  std::string rest(spec);
  if (rest.size() >= 2 && rest[1] == ':') {
    int drive = std::toupper(static_cast<unsigned char>(rest[0])) - 'A';
    // Nothing has changed yet, so a plain return is enough here; later failures go through
    // give_up.
    if (!dos::drive_exists(drive)) return false;
    // Reading the directory belongs to the same attempt, so a drive error met there also brings up
    // the box, and OK repeats both steps.
    dos::Error e = asking(char('A' + drive), [&] {
      dos::Error r = dos::set_current_drive(drive);
      if (r != dos::kOk) return r;
      std::string probe;
      return dos::current_directory(0, probe);
    });
    if (e != dos::kOk) return give_up();
    rest = rest.substr(2);
  }
  // "\DATA\*.TXT" splits into "\DATA" and "*.TXT". With the only backslash in front, as in
  // "\*.TXT", the directory stays "\" instead of becoming empty; "..\" leaves an empty pattern,
  // which later becomes "*.*".
  size_t slash = rest.find_last_of('\\');
  std::string pattern = slash == std::string::npos ? rest : rest.substr(slash + 1);
  if (slash != std::string::npos) {
    std::string dir = slash == 0 ? "\\" : rest.substr(0, slash);
    if (asking(current_letter(), [&] { return dos::change_directory(dir); }) != dos::kOk)
      return give_up();
  }
  if (!pattern.empty() && !has_wildcard(pattern)) {
    // A bare directory name lists that directory.
    uint8_t attr = 0;
    // A name that is not a directory stays as the pattern, so a file list then shows just that
    // file.
    if (dos::get_attributes(pattern, attr) == dos::kOk && (attr & dos::kDirectory)) {
      if (dos::change_directory(pattern) != dos::kOk) return give_up();
      pattern.clear();
    }
  }
  if (pattern.empty()) pattern = "*.*";

  std::vector<std::string> entries;
  dos::FindData fd;
  if (kind == ListKind::Files) {
    dos::Error e = find_first_asking(pattern, 0, fd);
    // A search that merely finds nothing is not critical: the list ends up empty and the call
    // still succeeds.
    if (is_critical_error(e)) return give_up();
    for (; e == dos::kOk; e = dos::find_next(fd))
      if (!(fd.attributes & (dos::kDirectory | dos::kVolume))) entries.push_back(fd.name);
    std::sort(entries.begin(), entries.end(), less_name);
  } else {
    // The pattern plays no part in this list. The search returns plain files along with
    // directories, hence the attribute test in the loop.
    dos::Error e = find_first_asking("*.*", dos::kDirectory, fd);
    if (is_critical_error(e)) return give_up();
    bool parent_listed = false;
    std::vector<std::string> dirs;
    for (; e == dos::kOk; e = dos::find_next(fd)) {
      if (!(fd.attributes & dos::kDirectory) || fd.name == ".") continue;
      if (fd.name == "..") { parent_listed = true; continue; }
      dirs.push_back(fd.name);
    }
    std::sort(dirs.begin(), dirs.end(), less_name);
    std::string here;
    dos::current_directory(0, here);
    // Outside the root the parent entry is added even if the search did not report one.
    if (!here.empty() || parent_listed) entries.push_back("[..]");
    for (const std::string& d : dirs) entries.push_back("[" + d + "]");
    for (int drive : dos::drives()) entries.push_back(std::string("[") + char('A' + drive) + ":]");
  }
  // The old entries go only after the reading is done, so giving up leaves the list as it was.
  clear_list(dialog, list_id);
  for (const std::string& e : entries) add_list_entry(dialog, list_id, e);
  if (path_id) set_control_text(dialog, path_id, current_path());
  return true;
}

bool complete_path(std::string_view argument, std::string& directory, std::string& pattern) {
  std::string arg(argument);
  // A colon also ends the directory part: "C:A.TXT" gives "C:" and "A.TXT".
  size_t cut = arg.find_last_of("\\:");
  std::string dir_part = cut == std::string::npos ? "" : arg.substr(0, cut + 1);
  std::string name = cut == std::string::npos ? arg : arg.substr(cut + 1);
  std::string full;
  std::string probe = dir_part.empty() ? "." : dir_part;
  // "C:" becomes "C:.", the current directory of that drive. A trailing backslash is dropped from
  // "C:\DATA\" but kept in "C:\" and "\", where it means the root.
  if (probe.size() == 2 && probe[1] == ':') probe += '.';
  if (probe.size() > 1 && probe.back() == '\\' && probe[probe.size() - 2] != ':') probe.pop_back();
  if (dos::full_path(probe, full) != dos::kOk) return false;
  uint8_t attr = 0;
  // A full path of at most three characters, like "C:\", is a root and skips the attribute check.
  bool root = full.size() <= 3;
  if (!root && (dos::get_attributes(full, attr) != dos::kOk || !(attr & dos::kDirectory))) return false;
  if (full.empty() || full.back() != '\\') full += '\\';
  // Both results are set only on success; a false return leaves them untouched.
  directory = full;
  pattern = full + (name.empty() ? "*.*" : name);
  return true;
}

}  // namespace tk
