// Directory search with DOS wildcards.
//
// Names are matched in two parts, the name and the extension (after the last dot), as
// DOS matches the 8.3 fields: `?` matches one character or the end of the part, `*`
// matches the rest of the part, and a pattern without a dot has an empty extension, so
// "*" matches TEST but not TEST.EXE, while "*.*" matches every name. Host names longer
// than 8.3 are matched by the same rule with parts of any length, never truncated:
// "*.TXT" finds "meeting-notes.txt", "MEETING.*" does not.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/dos/dos_internal.h"

namespace dos {
namespace {

using namespace detail;

void split_name(std::string_view name, std::string_view& base, std::string_view& ext) {
  if (name == "." || name == "..") {
    base = name;
    ext = {};
    return;
  }
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    base = name;
    ext = {};
  } else {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
  }
}

bool match_part(std::string_view pattern, std::string_view name) {
  size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i >= name.size()) {
      if (p != '?') return false;  // `?` also matches the blank padding of a short name
      continue;
    }
    if (p != '?' && base::upper(p) != base::upper(name[i]))
      return false;
  }
  return i >= name.size();
}

// A host name a DOS program can see and name again: one a DOS path can carry, and
// without the final dot that a path drops.
bool listable(std::string_view name) { return valid_name(name) && name.back() != '.'; }

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || name.empty()) return false;
  std::string_view pb, pe, nb, ne;
  split_name(pattern, pb, pe);
  split_name(name, nb, ne);
  return match_part(pb, nb) && match_part(pe, ne);
}

Error find_first(std::string_view spec, uint8_t attributes, FindData& data) {
  data = FindData{};
  size_t cut = spec.find_last_of("\\/");
  std::string dir, pattern;
  if (cut != std::string_view::npos) {
    dir = std::string(spec.substr(0, cut + 1));
    pattern = std::string(spec.substr(cut + 1));
  } else if (spec.size() >= 2 && spec[1] == ':') {
    dir = std::string(spec.substr(0, 2)) + ".";
    pattern = std::string(spec.substr(2));
  } else {
    dir = ".";
    pattern = std::string(spec);
  }
  DosPath p;
  if (Error e = parse_path(dir, p)) return e == kInvalidDrive ? e : kPathNotFound;
  if (!drive_ready(p.drive)) return kNotReady;
  Resolved r = resolve(p);
  struct stat st;
  if (r.found != p.parts.size() || r.loop || ::stat(r.host.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode))
    return kPathNotFound;
  if (pattern.empty() || attributes == kVolume) return kNoMoreFiles;

  std::vector<std::string> names;
  if (DIR* d = ::opendir(r.host.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (n == "." || n == ".." || !listable(n)) continue;
      if (wildcard_match(pattern, n)) names.emplace_back(n);
    }
    ::closedir(d);
  } else {
    return kPathNotFound;
  }
  // Directory order on the host is arbitrary; listings keep one order.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    std::string ua = upper(a), ub = upper(b);
    return ua != ub ? ua < ub : a < b;
  });
  // A subdirectory lists `.` and `..` first, as DOS does; the root has neither.
  if (!p.parts.empty()) {
    for (const char* dot : {"..", "."})
      if (wildcard_match(pattern, dot)) names.insert(names.begin(), dot);
  }
  data.host_dir = r.host;
  data.pattern = pattern;
  data.search_attributes = attributes;
  data.entries = std::move(names);
  return find_next(data);
}

Error find_next(FindData& data) {
  while (data.next < data.entries.size()) {
    const std::string& name = data.entries[data.next++];
    std::string host = (data.host_dir == "/" ? "" : data.host_dir) + "/" + name;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) continue;  // gone, or a dangling link
    uint8_t a = attributes_of(st, name);
    if (a & (kHidden | kSystem | kDirectory) & ~data.search_attributes) continue;
    data.name = name;
    data.attributes = a;
    pack_time(st.st_mtime, data.time, data.date);
    data.size = S_ISDIR(st.st_mode) ? 0
                : st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu
                                          : static_cast<uint32_t>(st.st_size);
    return kOk;
  }
  return kNoMoreFiles;
}

}  // namespace dos
