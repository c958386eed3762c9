// Drives, DOS paths and directories over the host file system.
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <unordered_map>

#include "platform/dos/dos_internal.h"
#include "platform/pc/machine_config.h"

namespace dos {
namespace detail {

State& state() {
  static State s;
  return s;
}

// Characters DOS never allows in a name, and names the host cannot hold (NUL, longer
// than a host name may be). Others that DOS 8.3 names lack (+ , ; = [ ]) stay allowed:
// host files carry them and must stay reachable.
bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > NAME_MAX) return false;
  if (name.find_first_not_of('.') == std::string_view::npos) return false;  // "...", not . or ..
  for (unsigned char c : name)
    if (c < 0x20 || c == '*' || c == '?' || c == ':' || c == '"' || c == '<' || c == '>' ||
        c == '|' || c == '/' || c == '\\' || c == 0x7F)
      return false;
  return true;
}

std::string join_host(const std::string& root, const std::vector<std::string>& parts) {
  std::string out = root;
  for (const auto& p : parts) {
    out += '/';
    out += p;
  }
  return out.empty() ? "/" : out;
}

Error errno_to_dos(int err, Error missing) {
  switch (err) {
    case ENOENT: return missing;
    case ENOTDIR: case ELOOP: case ENAMETOOLONG: return kPathNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: case EEXIST: case ENOTEMPTY:
    case ETXTBSY: case EBUSY: return kAccessDenied;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case ENOMEM: return kInsufficientMemory;
    case ENOSPC: case EDQUOT: return kAccessDenied;  // a full directory or disk on create
    case EXDEV: return kNotSameDevice;
    case EINVAL: return kAccessDenied;  // e.g. a directory moved into itself
    case EIO: return kGeneralFailure;
    default: return kGeneralFailure;
  }
}

Error parse_path(std::string_view path, DosPath& out) {
  State& s = state();
  out = {};
  if (path.empty()) return kPathNotFound;
  char letter = s.current;
  if (path.size() >= 2 && path[1] == ':') {
    if (!std::isalpha(static_cast<unsigned char>(path[0]))) return kInvalidDrive;
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    path.remove_prefix(2);
  }
  auto drive = s.drives.find(letter);
  if (drive == s.drives.end()) return kInvalidDrive;
  out.drive = letter;
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) {
    // from the root
  } else {
    out.parts = drive->second.cwd;
  }
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!out.parts.empty()) out.parts.pop_back();  // never above the drive's root
      continue;
    }
    // DOS keeps no dot at the end of a name: "README." is README.
    while (part.size() > 1 && part.back() == '.' && part.find_first_not_of('.') != part.npos)
      part.remove_suffix(1);
    if (!valid_name(part)) return kPathNotFound;
    out.parts.emplace_back(part);
  }
  return kOk;
}

int64_t listing_settle_ns = 50'000'000;

namespace {

// The names of a directory by their upper-case form, each list sorted. Kept while the
// directory is unchanged: the same file with the same change time as when it was read.
// A directory read within a moment of its last change is not kept, as a change in the
// same tick of the file system's clock would leave that time as it was; the layer's own
// changes forget the directory at once.
// Until a lookup needs the whole directory, only the names found by looking directly
// are kept (the name asked for, and the one it found), so a path is resolved without
// reading every directory on the way.
struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  timespec changed{};
  bool complete = false;
  std::unordered_map<std::string, std::vector<std::string>> names;  // complete only
  std::unordered_map<std::string, std::string> looked_up;
};

std::unordered_map<std::string, Listing>& listings() {
  static std::unordered_map<std::string, Listing> all;
  return all;
}

bool same_directory(const Listing& l, const struct stat& st) {
  return l.dev == st.st_dev && l.ino == st.st_ino && l.changed.tv_sec == st.st_ctim.tv_sec &&
         l.changed.tv_nsec == st.st_ctim.tv_nsec;
}

bool settled(const struct stat& dir_st) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return (now.tv_sec - dir_st.st_ctim.tv_sec) * 1'000'000'000L + (now.tv_nsec - dir_st.st_ctim.tv_nsec) >
         listing_settle_ns;
}

Listing* kept_listing(const std::string& dir, const struct stat& dir_st) {
  auto& all = listings();
  auto it = all.find(dir);
  if (it == all.end()) return nullptr;
  if (same_directory(it->second, dir_st)) return &it->second;
  all.erase(it);
  return nullptr;
}

// Reads `dir`; kept for the next lookups when `dir_st` (its status) says it may be.
const Listing* read_listing(const std::string& dir, const struct stat* dir_st) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return nullptr;
  Listing l;
  l.complete = true;
  while (dirent* e = ::readdir(d)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    l.names[upper(n)].emplace_back(n);
  }
  ::closedir(d);
  for (auto& [key, variants] : l.names) std::sort(variants.begin(), variants.end());
  static Listing passing;  // one lookup's listing, not kept
  bool settled = dir_st && (now.tv_sec - dir_st->st_ctim.tv_sec) * 1'000'000'000L +
                                   (now.tv_nsec - dir_st->st_ctim.tv_nsec) > listing_settle_ns;
  if (!settled) {
    passing = std::move(l);
    return &passing;
  }
  l.dev = dir_st->st_dev, l.ino = dir_st->st_ino, l.changed = dir_st->st_ctim;
  auto& all = listings();
  if (all.size() >= 256) all.clear();
  return &(all[dir] = std::move(l));
}

// `name` asked for in `dir` was found as `found` by looking directly: kept for the next
// lookups on the same terms as a listing.
void remember_found(const std::string& dir, const struct stat* dir_st, const std::string& name,
                    const std::string& found) {
  if (!dir_st || !settled(*dir_st)) return;
  auto& all = listings();
  Listing* l = kept_listing(dir, *dir_st);
  if (!l) {
    if (all.size() >= 256) all.clear();
    l = &all[dir];
    l->dev = dir_st->st_dev, l->ino = dir_st->st_ino, l->changed = dir_st->st_ctim;
  }
  if (!l->complete && l->looked_up.size() < 1024) l->looked_up[name] = found;
}

// The status of `name` in the directory `prefix` ("" for the root) when it is there; a
// symlink loop sets `loop`.
bool file_in(const std::string& prefix, const std::string& name, struct stat& st, bool& loop) {
  if (::stat((prefix + "/" + name).c_str(), &st) == 0) return true;
  if (errno == ELOOP) loop = true;
  return false;
}

// `name` looked for directly in `prefix`: as it is, then in lower case. The name found.
bool look_directly(const std::string& prefix, const std::string& name, const std::string& lower_name,
                   std::string& found, struct stat& st, bool& loop) {
  for (const std::string* candidate : {&name, &lower_name}) {
    if (candidate == &lower_name && lower_name == name) break;
    if (file_in(prefix, *candidate, st, loop)) {
      found = *candidate;
      return true;
    }
    if (loop) return false;
  }
  return false;
}

// The on-disk name in `dir` that matches `name` without regard to case; the exact name
// wins, then the name in lower case (as Linux names mostly are), then the first in
// sorted order, so the answer never depends on directory order. The first two are
// looked at directly: most lookups then need no listing of the directory.
// `st` is the file's status (or zeroed when it cannot be had, e.g. a closed directory).
// `dir_st` is the directory's own status, when known, for its kept listing.
// `looked_directly`: the caller looked for the first two already.
bool match_in_dir(const std::string& dir, const struct stat* dir_st, const std::string& name,
                  std::string& found, struct stat& st, bool& loop, bool looked_directly = false) {
  std::string prefix = dir == "/" ? "" : dir;
  const std::string lower_name = base::lower(name);
  auto exists = [&](const std::string& candidate) { return file_in(prefix, candidate, st, loop); };
  const Listing* listing = dir_st ? kept_listing(dir, *dir_st) : nullptr;
  if (listing && !listing->complete) {
    auto known = listing->looked_up.find(name);
    if (known != listing->looked_up.end()) {
      found = known->second;
      if (exists(found)) return true;
      if (loop) return false;
    }
    listing = nullptr;
  }
  if (!listing) {
    if (!looked_directly && look_directly(prefix, name, lower_name, found, st, loop)) {
      if (found != name) remember_found(dir, dir_st, name, found);
      return true;
    }
    if (loop) return false;
    listing = read_listing(dir, dir_st);
    if (!listing) return false;
  }
  auto it = listing->names.find(upper(name));
  if (it == listing->names.end()) return false;
  const std::vector<std::string>& variants = it->second;
  for (const std::string* candidate : {&name, &lower_name}) {
    if (std::find(variants.begin(), variants.end(), *candidate) == variants.end()) continue;
    if (exists(*candidate)) {
      found = *candidate;
      return true;
    }
    if (loop) return false;
  }
  found = variants.front();
  if (!exists(found)) {
    if (loop) return false;
    st = {};  // a dangling link: a name, but nothing behind it
  }
  return true;
}

bool is_dir(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

namespace {

// The directories a lookup walked through, by their DOS form: where each is on the host
// and the names of its parts. Taken as they are for a moment after the walk checked them,
// so that the files of one directory are found without walking its path again each
// time; a file not found that way is looked up by the whole walk, so a directory gone,
// moved or replaced is seen at once, and only a directory made beside the layer under
// another case of a name already walked can go unseen for that moment. The layer's own
// directory changes forget them all.
struct WalkedDirectory {
  std::string host;
  std::vector<std::string> names;
  int64_t checked_ns = 0;
};
constexpr int64_t kWalkedTrustNs = 50'000'000;

std::unordered_map<std::string, WalkedDirectory>& walked() {
  static std::unordered_map<std::string, WalkedDirectory> all;
  return all;
}

int64_t monotonic_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t(now.tv_sec) * 1'000'000'000L + now.tv_nsec;
}

std::string walked_key(char drive, const std::vector<std::string>& parts, size_t count) {
  std::string key(1, drive);
  for (size_t i = 0; i < count; ++i) {
    key += '\\';
    key += upper(parts[i]);
  }
  return key;
}

}  // namespace

void forget_directories() { walked().clear(); }

void forget_listing(const std::string& host) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return;
  listings().erase(slash == 0 ? std::string("/") : host.substr(0, slash));
}

bool drive_ready(char letter) {
  auto it = state().drives.find(letter);
  if (it == state().drives.end()) return false;
  std::string root = it->second.root.empty() ? "/" : it->second.root;
  return is_dir(root) && ::access(root.c_str(), R_OK | X_OK) == 0;
}

namespace {

// The last part looked up in a directory walked a moment ago: looked at directly first
// (exact, then lower case), then as any lookup in that directory. False when the
// directory is not there any more (or a link loops), and the whole walk has to say.
bool resolve_in_walked(const DosPath& path, Resolved& r) {
  if (path.parts.size() < 2) return false;
  auto it = walked().find(walked_key(path.drive, path.parts, path.parts.size() - 1));
  if (it == walked().end() || monotonic_ns() - it->second.checked_ns > kWalkedTrustNs) return false;
  const WalkedDirectory& dir = it->second;
  const std::string prefix = dir.host == "/" ? "" : dir.host;
  const std::string& name = path.parts.back();
  auto found_as = [&](const std::string& on_disk, size_t found) {
    r.root_ok = true;
    r.names = dir.names;
    if (found > dir.names.size()) r.names.push_back(on_disk);
    r.found = found;
    r.host = prefix + "/" + on_disk;
    return true;
  };
  struct stat st;
  std::string on_disk;
  bool loop = false;
  if (look_directly(prefix, name, base::lower(name), on_disk, st, loop)) return found_as(on_disk, path.parts.size());
  if (loop) return false;
  struct stat dir_st;
  if (::stat(dir.host.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode)) return false;
  if (match_in_dir(dir.host, &dir_st, name, on_disk, st, loop, true)) return found_as(on_disk, path.parts.size());
  if (loop) return false;
  return found_as(name, path.parts.size() - 1);  // a new name keeps its case
}

// What the walk found of the directories on the way, for resolve_in_walked.
void remember_walk(const DosPath& path, const Resolved& r, const std::string& root) {
  size_t dirs = std::min(r.found, path.parts.size() - 1);
  if (path.parts.empty() || dirs == 0) return;
  auto& all = walked();
  if (all.size() >= 1024) all.clear();
  const int64_t now = monotonic_ns();
  std::vector<std::string> names(r.names.begin(), r.names.begin() + long(dirs));
  WalkedDirectory& d = all[walked_key(path.drive, path.parts, dirs)];
  d.host = join_host(root, names);
  d.names = std::move(names);
  d.checked_ns = now;
}

Resolved walk(const DosPath& path);

}  // namespace

Resolved resolve(const DosPath& path) {
  Resolved r;
  if (resolve_in_walked(path, r)) return r;
  r = walk(path);
  remember_walk(path, r, state().drives.at(path.drive).root);
  return r;
}

namespace {

Resolved walk(const DosPath& path) {
  Resolved r;
  const Drive& drive = state().drives.at(path.drive);
  std::string host = drive.root.empty() ? "/" : drive.root;
  struct stat dir_st;
  if (::stat(host.c_str(), &dir_st) != 0 || !S_ISDIR(dir_st.st_mode)) {
    r.host = join_host(drive.root, path.parts);
    return r;
  }
  r.root_ok = true;
  // Most paths name the files as they are on disk: one look at the whole path then
  // finds every component as itself, which is what matching them one by one gives.
  if (!path.parts.empty()) {
    std::string exact = join_host(drive.root, path.parts);
    struct stat st;
    if (::stat(exact.c_str(), &st) == 0) {
      r.names = path.parts;
      r.found = path.parts.size();
      r.host = exact;
      return r;
    }
  }
  std::string dir = host;
  bool dir_known = true;
  for (size_t i = 0; i < path.parts.size(); ++i) {
    std::string name;
    struct stat st;
    if (!match_in_dir(dir, dir_known ? &dir_st : nullptr, path.parts[i], name, st, r.loop)) break;
    std::string next = (dir == "/" ? "" : dir) + "/" + name;
    // Only directories lead on; a file in the middle of a path ends the match.
    if (i + 1 < path.parts.size() && !S_ISDIR(st.st_mode)) break;
    r.names.push_back(name);
    dir = next;
    dir_st = st;
    dir_known = S_ISDIR(st.st_mode);
    ++r.found;
  }
  std::vector<std::string> all = r.names;
  for (size_t i = r.found; i < path.parts.size(); ++i) all.push_back(path.parts[i]);
  r.host = join_host(drive.root, all);
  return r;
}

}  // namespace

Error resolve_file(std::string_view path, std::string& host, bool& exists) {
  DosPath p;
  if (Error e = parse_path(path, p)) return e;
  Resolved r = resolve(p);
  if (!r.root_ok) return kPathNotFound;
  if (p.parts.empty()) {
    host = r.host;
    exists = true;
    return kOk;
  }
  if (r.found + 1 < p.parts.size()) return kPathNotFound;
  if (r.loop) return r.found + 1 == p.parts.size() ? kFileNotFound : kPathNotFound;
  host = r.host;
  exists = r.found == p.parts.size();
  return kOk;
}

namespace {

// Absolute and without ".", ".." or doubled slashes; no symlinks are followed.
std::string normalize_host(const std::string& path) {
  std::string abs = path;
  if (abs.empty() || abs[0] != '/') {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf)) abs = std::string(buf) + "/" + abs;
  }
  std::vector<std::string> parts;
  for (std::string& part : base::split(abs, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  return join_host("", parts);
}

std::string root_form(const std::string& dir) {
  char buf[PATH_MAX];
  std::string r = ::realpath(dir.c_str(), buf) ? std::string(buf) : normalize_host(dir);
  return r == "/" ? "" : r;
}

// Whether the host path (normalized) lies in `root`; `parts` are the names below it.
bool below_root(const std::string& host, const std::string& root,
                std::vector<std::string>& parts) {
  bool inside = root.empty() || host == root ||
                (host.size() > root.size() && host.compare(0, root.size(), root) == 0 &&
                 host[root.size()] == '/');
  if (!inside) return false;
  parts.clear();
  for (std::string& part : base::split(std::string_view(host).substr(std::min(root.size(), host.size())), '/'))
    if (!part.empty()) parts.push_back(std::move(part));
  return true;
}

// The drive whose root holds `host`, the longest root winning; the names below it.
// Host names a DOS path cannot carry (a backslash or colon in them) have no DOS form.
bool drive_of_host(const std::string& host, char& letter, std::vector<std::string>& parts) {
  bool any = false;
  size_t best = 0;
  for (const auto& [l, d] : state().drives) {
    std::vector<std::string> p;
    if (below_root(host, d.root, p) && (!any || d.root.size() > best)) {
      any = true;
      best = d.root.size();
      letter = l;
      parts = std::move(p);
    }
  }
  if (!any) return false;
  for (const auto& p : parts)
    if (p.find('\\') != std::string::npos || p.find(':') != std::string::npos) return false;
  return true;
}

Error sync_process_directory() {
  State& s = state();
  const Drive& d = s.drives.at(s.current);
  std::string host = join_host(d.root, d.cwd);
  if (::chdir(host.c_str()) != 0) return errno_to_dos(errno, kPathNotFound);
  return kOk;
}

}  // namespace

std::string dos_form(char letter, const std::vector<std::string>& parts) {
  std::string out = std::string(1, letter) + ":\\";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '\\';
    out += upper(parts[i]);
  }
  return out;
}

}  // namespace detail

using namespace detail;

void detail::map_drives(const pc::MachineConfig& config, const std::string& host_program_path) {
  listings().clear();
  forget_directories();
  State& s = state();
  s = State{};
  for (const auto& [letter, dir] : config.drives) {
    char l = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    if (l < 'A' || l > 'Z') continue;
    s.drives[l] = Drive{root_form(dir), {}};
  }
  s.devices.clear();
  for (const auto& [name, target] : config.devices) s.devices[upper(name)] = target;
  s.current = static_cast<char>(std::toupper(static_cast<unsigned char>(config.current_drive)));
  if (!s.drives.count(s.current) && !s.drives.empty()) s.current = s.drives.begin()->first;

  // The program's own directory is always reachable: Z: (or the last free letter).
  s.program_host_path = host_program_path.empty() ? "" : normalize_host(host_program_path);
  if (!s.program_host_path.empty()) {
    size_t slash = s.program_host_path.rfind('/');
    std::string dir = slash == 0 ? std::string("/") : s.program_host_path.substr(0, slash);
    if (!dos_path_of_host(dir)) {
      for (char l = 'Z'; l >= 'A'; --l)
        if (!s.drives.count(l)) {
          s.drives[l] = Drive{root_form(dir), {}};
          break;
        }
    }
    s.program_path = dos_path_of_host(s.program_host_path).value_or("");
  }
}

void init(const pc::MachineConfig& config, const std::string& host_program_path,
          const std::string& tail) {
  close_all();
  init_kernel();
  map_drives(config, host_program_path);
  State& s = state();
  s.command_tail = tail;
  s.version_major = static_cast<uint8_t>(config.dos_major);
  s.version_minor = static_cast<uint8_t>(config.dos_minor);
  s.files.assign(5, OpenFile{});
  for (int h = 0; h < 3; ++h) {
    s.files[h].in_use = true;
    s.files[h].fd = h;
    s.files[h].access = h == 0 ? Access::Read : Access::Write;
    s.files[h].is_device = true;
  }

  // Current directories from the process's working directory where it lies on a drive.
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf))
    for (auto& [l, d] : s.drives) below_root(buf, d.root, d.cwd);
  if (s.drives.count(s.current) && sync_process_directory() != kOk) {
    s.drives.at(s.current).cwd.clear();  // the process is elsewhere: the drive's root
    sync_process_directory();
  }
}

uint8_t version_major() { return state().version_major; }
uint8_t version_minor() { return state().version_minor; }

int current_drive() { return state().current - 'A'; }

bool drive_exists(int drive) {
  return drive >= 0 && drive < 26 && state().drives.count(static_cast<char>('A' + drive));
}

Error set_current_drive(int drive) {
  if (!drive_exists(drive)) return kInvalidDrive;
  if (!drive_ready(static_cast<char>('A' + drive))) return kNotReady;
  State& s = state();
  char old = s.current;
  s.current = static_cast<char>('A' + drive);
  if (Error e = sync_process_directory()) {
    s.drives.at(s.current).cwd.clear();
    if (sync_process_directory() != kOk) {
      s.current = old;
      return e;
    }
  }
  return kOk;
}

std::vector<int> drives() {
  std::vector<int> out;
  for (const auto& [l, d] : state().drives) out.push_back(l - 'A');
  return out;
}

Error current_directory(int drive, std::string& out) {
  State& s = state();
  char letter = drive == 0 ? s.current : static_cast<char>('A' + drive - 1);
  auto it = s.drives.find(letter);
  if (drive < 0 || drive > 26 || it == s.drives.end()) return kInvalidDrive;
  out.clear();
  if (!drive_ready(letter)) return kNotReady;
  // A directory removed behind the program's back is no current directory any more.
  if (!is_dir(join_host(it->second.root, it->second.cwd))) return kPathNotFound;
  for (size_t i = 0; i < it->second.cwd.size(); ++i) {
    if (i) out += '\\';
    out += upper(it->second.cwd[i]);
  }
  return kOk;
}

Error change_directory(std::string_view path) {
  DosPath p;
  if (Error e = parse_path(path, p)) return e == kInvalidDrive ? e : kPathNotFound;
  if (!drive_ready(p.drive)) return kNotReady;
  Resolved r = resolve(p);
  if (r.found != p.parts.size() || r.loop || !is_dir(r.host)) return kPathNotFound;
  State& s = state();
  std::vector<std::string> old = s.drives.at(p.drive).cwd;
  s.drives.at(p.drive).cwd = r.names;
  if (p.drive == s.current) {
    if (Error e = sync_process_directory()) {
      s.drives.at(p.drive).cwd = old;
      return e;
    }
  }
  return kOk;
}

Error make_directory(std::string_view path) {
  std::string host;
  bool exists = false;
  if (Error e = resolve_file(path, host, exists)) return e;
  if (exists) return kAccessDenied;
  forget_listing(host);
  forget_directories();
  if (::mkdir(host.c_str(), 0777) != 0) return errno_to_dos(errno, kPathNotFound);
  return kOk;
}

Error remove_directory(std::string_view path) {
  DosPath p;
  if (Error e = parse_path(path, p)) return e;
  Resolved r = resolve(p);
  if (r.found != p.parts.size() || r.loop || !is_dir(r.host)) return kPathNotFound;
  if (p.parts.empty()) return kAccessDenied;
  // A drive's current directory cannot go (DOS refuses with its own code).
  for (const auto& [l, d] : state().drives)
    if (join_host(d.root, d.cwd) == r.host) return kRemoveCurrentDirectory;
  forget_listing(r.host);
  forget_directories();
  if (::rmdir(r.host.c_str()) != 0) return errno_to_dos(errno, kPathNotFound);
  return kOk;
}

Error full_path(std::string_view path, std::string& out) {
  DosPath p;
  if (Error e = parse_path(path, p)) return e;
  Resolved r = resolve(p);
  if (!r.root_ok) return kPathNotFound;
  if (!p.parts.empty() && r.found + 1 < p.parts.size()) return kPathNotFound;
  out = dos_form(p.drive, p.parts);
  return kOk;
}

Error host_path(std::string_view path, std::string& out) {
  bool exists = false;
  return resolve_file(path, out, exists);
}

std::optional<std::string> dos_path_of_host(const std::string& host) {
  char letter;
  std::vector<std::string> parts;
  std::string norm = normalize_host(host);
  if (drive_of_host(norm == "/" ? "" : norm, letter, parts) ||
      drive_of_host(norm, letter, parts))
    return dos_form(letter, parts);
  // Through symlinks (a drive given as /tmp, the host path as its real name).
  char buf[PATH_MAX];
  if (::realpath(norm.c_str(), buf) && drive_of_host(buf, letter, parts))
    return dos_form(letter, parts);
  // A name not made yet, in a directory reached through symlinks.
  size_t slash = norm.rfind('/');
  if (slash != std::string::npos && slash > 0 && ::realpath(norm.substr(0, slash).c_str(), buf) &&
      drive_of_host(std::string(buf) + norm.substr(slash), letter, parts))
    return dos_form(letter, parts);
  return std::nullopt;
}

}  // namespace dos
