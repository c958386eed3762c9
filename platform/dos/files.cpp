// Handles, files, file times and attributes, devices, text files.
#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/dos/dos_internal.h"
#include "platform/dos/spawn_internal.h"

namespace dos {
namespace detail {

void pack_time(time_t t, uint16_t& time, uint16_t& date) {
  struct tm tm;
  ::localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  if (year < 1980) {  // before DOS's epoch: its first moment
    time = 0;
    date = (1 << 5) | 1;
    return;
  }
  if (year > 2107) year = 2107;
  time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

time_t unpack_time(uint16_t time, uint16_t date) {
  struct tm tm {};
  tm.tm_year = (date >> 9) + 80;
  tm.tm_mon = ((date >> 5) & 15) - 1;
  tm.tm_mday = date & 31;
  tm.tm_hour = time >> 11;
  tm.tm_min = (time >> 5) & 63;
  tm.tm_sec = (time & 31) * 2;
  tm.tm_isdst = -1;
  return ::mktime(&tm);
}

uint8_t attributes_of(const struct stat& st, std::string_view name) {
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= kDirectory;
  if (!(st.st_mode & S_IWUSR)) a |= kReadOnly;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") a |= kHidden;
  return a;
}

std::string device_name(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    path.remove_prefix(2);
  size_t slash = path.find_last_of("\\/");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  if (!path.empty() && path.back() == ':') path.remove_suffix(1);
  // DOS finds a device whatever the extension ("NUL.TXT" is NUL).
  size_t dot = path.find('.');
  if (dot != std::string_view::npos) path = path.substr(0, dot);
  std::string name = upper(path);
  static const char* const kDevices[] = {"LPT1", "LPT2", "LPT3", "COM1", "COM2", "COM3",
                                         "COM4", "PRN",  "AUX",  "NUL"};
  for (const char* d : kDevices)
    if (name == d) return name;
  return "";
}

namespace {

Error new_handle(const OpenFile& f, Handle& out) {
  State& s = state();
  for (size_t h = 5; h < s.files.size(); ++h)
    if (!s.files[h].in_use) {
      s.files[h] = f;
      s.files[h].in_use = true;
      out = static_cast<Handle>(h);
      return kOk;
    }
  if (s.files.size() >= 255) return kTooManyOpenFiles;
  s.files.push_back(f);
  s.files.back().in_use = true;
  out = static_cast<Handle>(s.files.size() - 1);
  return kOk;
}

OpenFile* file_of(Handle h) {
  State& s = state();
  if (h < 0 || static_cast<size_t>(h) >= s.files.size() || !s.files[h].in_use ||
      s.files[h].fd < 0)
    return nullptr;
  return &s.files[h];
}

Error close_file(OpenFile& f);

// A "| command" device: the configured command, through the shell, reads what is
// written. Its first word must be found now, so a missing printer command is an error
// at open and not lost output later. It can only be written: opened for reading and
// writing (as creating PRN does) the handle writes, and reads are refused.
Error open_pipe_device(const std::string& command, Access access, Handle& out) {
  if (access == Access::Read) return kAccessDenied;
  std::string first = command.substr(0, command.find_first_of(" \t"));
  if (first.empty() || find_host_command(first).empty()) return kNotReady;
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0)
    return errno_to_dos(errno);
  ::shutdown(sv[0], SHUT_RD);
  ChildIo io;
  io.stdin_fd = sv[1];
  io.stdout_null = true;  // the command's chatter must not land on the PC screen
  pid_t pid = -1;
  int err = spawn_child({"/bin/sh", "-c", command}, io, pid);
  ::close(sv[1]);
  if (err != 0) {
    ::close(sv[0]);
    return kNotReady;
  }
  OpenFile f;
  f.fd = sv[0];
  f.access = Access::Write;
  f.is_device = true;
  f.pipe_child = pid;
  if (Error e = new_handle(f, out)) {
    close_file(f);  // the command sees the end of its input and is waited for
    return e;
  }
  return kOk;
}

}  // namespace

std::string device_target(const std::string& name) {
  State& s = state();
  auto target = s.devices.find(name);
  if (target == s.devices.end() && name == "PRN") target = s.devices.find("LPT1");
  if (target == s.devices.end() && name == "AUX") target = s.devices.find("COM1");
  if (target != s.devices.end()) return std::string(base::trim(target->second));
  return name == "NUL" ? "/dev/null" : "";
}

namespace {

Error open_device(const std::string& name, Access access, Handle& out) {
  std::string where = device_target(name);
  if (where.empty()) return kNotReady;
  if (where[0] == '|') return open_pipe_device(std::string(base::trim(where.substr(1))), access, out);
  int flags = access == Access::Read    ? O_RDONLY
              : access == Access::Write ? O_WRONLY | O_APPEND
                                        : O_RDWR | O_APPEND;
  // Opened without waiting (a serial line without carrier, a FIFO nobody reads would
  // hold the program forever), then used as a normal blocking file.
  flags |= O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // A printer file that is not there yet is made; nothing is ever made under /dev.
  if (access != Access::Read && where.rfind("/dev/", 0) != 0) flags |= O_CREAT;
  int fd = ::open(where.c_str(), flags, 0666);
  if (fd < 0) return errno == EACCES || errno == EPERM ? kAccessDenied : kNotReady;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  OpenFile f;
  f.fd = fd;
  f.access = access;
  f.is_device = true;
  if (Error e = new_handle(f, out)) {
    ::close(fd);
    return e;
  }
  return kOk;
}

Error create_file(std::string_view path, uint8_t attributes, bool must_be_new, Handle& out) {
  std::string dev = device_name(path);
  if (!dev.empty()) return must_be_new ? kFileExists : open_device(dev, Access::ReadWrite, out);
  if (attributes & (kDirectory | kVolume)) return kAccessDenied;
  std::string host;
  bool exists = false;
  if (Error e = resolve_file(path, host, exists)) return e;
  int fd;
  if (exists) {
    if (must_be_new) return kFileExists;
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return errno_to_dos(errno);
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return kAccessDenied;
    fd = ::open(host.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  } else {
    mode_t mode = (attributes & kReadOnly) ? 0444 : 0666;
    forget_listing(host);
    fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0 && errno == EEXIST) return must_be_new ? kFileExists : kAccessDenied;
  }
  if (fd < 0) return errno_to_dos(errno, kPathNotFound);
  OpenFile f;
  f.fd = fd;
  f.access = Access::ReadWrite;
  if (Error e = new_handle(f, out)) {
    ::close(fd);
    return e;
  }
  return kOk;
}

// Remembers the file's host time as it was opened (see OpenFile::opened_mtime).
void note_opened_time(OpenFile& f) {
  struct stat st;
  if (f.is_device || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  f.opened_known = true;
  f.opened_mtime = st.st_mtim;
  pack_time(st.st_mtime, f.opened_time, f.opened_date);
}

// Sets the modification time a DOS date and time stand for; the access time stays.
int stamp_file_time(const OpenFile& f, uint16_t time, uint16_t date) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  if (f.opened_known && time == f.opened_time && date == f.opened_date) {
    times[1] = f.opened_mtime;
  } else {
    times[1].tv_sec = unpack_time(time, date);
    times[1].tv_nsec = 0;
  }
  return ::futimens(f.fd, times);
}

Error close_file(OpenFile& f) {
  Error result = kOk;
  // DOS stamps the time at close, so writes after setting it do not change it.
  if (f.time_pending) stamp_file_time(f, f.time, f.date);
  if (f.fd > 2 && ::close(f.fd) != 0 && errno == EIO) result = kWriteFault;
  if (f.pipe_child > 0) {
    int status = 0;
    while (::waitpid(f.pipe_child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result = kWriteFault;
  }
  f = OpenFile{};
  return result;
}

}  // namespace

void close_all() {
  State& s = state();
  for (size_t h = 5; h < s.files.size(); ++h)
    if (s.files[h].in_use) close_file(s.files[h]);
}

}  // namespace detail

using namespace detail;

namespace {

// The host file an existing DOS path names, with its status.
Error find_existing(std::string_view path, std::string& host, struct stat& st) {
  bool exists = false;
  if (Error e = resolve_file(path, host, exists)) return e;
  if (!exists) return kFileNotFound;
  if (::stat(host.c_str(), &st) != 0) return errno_to_dos(errno);
  return kOk;
}

}  // namespace

Error open(std::string_view path, Access access, Handle& out) {
  if (static_cast<int>(access) > 2) return kInvalidAccess;
  std::string dev = device_name(path);
  if (!dev.empty()) return open_device(dev, access, out);
  std::string host;
  struct stat st;
  if (Error e = find_existing(path, host, st)) return e;
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  if (access != Access::Read && !(st.st_mode & S_IWUSR)) return kAccessDenied;
  int flags = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  // Without waiting, as a device opens: a FIFO on the drive must not hold the program.
  int fd = ::open(host.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENXIO ? kAccessDenied : errno_to_dos(errno);
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  OpenFile f;
  f.fd = fd;
  f.access = access;
  note_opened_time(f);
  if (Error e = new_handle(f, out)) {
    ::close(fd);
    return e;
  }
  return kOk;
}

Error create(std::string_view path, uint8_t attributes, Handle& out) {
  return create_file(path, attributes, false, out);
}

Error create_new(std::string_view path, uint8_t attributes, Handle& out) {
  return create_file(path, attributes, true, out);
}

Error read(Handle h, void* buffer, size_t count, size_t& got) {
  got = 0;
  OpenFile* f = file_of(h);
  if (!f) return kInvalidHandle;
  if (f->access == Access::Write) return kAccessDenied;
  char* p = static_cast<char*>(buffer);
  while (got < count) {
    ssize_t n = ::read(f->fd, p + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return got ? kOk : kReadFault;
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (f->is_device) break;  // a device (the console) gives what it has
  }
  return kOk;
}

Error write(Handle h, const void* buffer, size_t count, size_t& written) {
  written = 0;
  OpenFile* f = file_of(h);
  if (!f) return kInvalidHandle;
  if (f->access == Access::Read) return kAccessDenied;
  if (count == 0) {
    // DOS: writing nothing cuts the file at the current position.
    if (f->is_device) return kOk;
    off_t pos = ::lseek(f->fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(f->fd, pos) != 0) return kAccessDenied;
    return kOk;
  }
  const char* p = static_cast<const char*>(buffer);
  while (written < count) {
    ssize_t n = f->pipe_child > 0 ? ::send(f->fd, p + written, count - written, MSG_NOSIGNAL)
                                  : ::write(f->fd, p + written, count - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG))
      return kOk;  // a full disk: fewer bytes written, as DOS reports it
    if (n < 0) return kWriteFault;
    if (n == 0) return kOk;
    written += static_cast<size_t>(n);
  }
  return kOk;
}

Error seek(Handle h, int64_t offset, Seek from, uint64_t& position) {
  position = 0;
  OpenFile* f = file_of(h);
  if (!f) return kInvalidHandle;
  int whence = from == Seek::Begin ? SEEK_SET : from == Seek::Current ? SEEK_CUR : SEEK_END;
  off_t pos = ::lseek(f->fd, offset, whence);
  if (pos < 0) return errno == ESPIPE ? kOk : kInvalidFunction;  // devices stay at 0
  position = static_cast<uint64_t>(pos);
  return kOk;
}

Error close(Handle h) {
  State& s = state();
  if (h < 0 || static_cast<size_t>(h) >= s.files.size() || !s.files[h].in_use)
    return kInvalidHandle;
  if (h <= 4) {  // the standard handles stay open underneath: the run still needs them
    s.files[h] = OpenFile{};
    return kOk;
  }
  return close_file(s.files[h]);
}

Error get_file_time(Handle h, uint16_t& time, uint16_t& date) {
  OpenFile* f = file_of(h);
  if (!f) return kInvalidHandle;
  if (f->time_pending) {
    time = f->time;
    date = f->date;
    return kOk;
  }
  struct stat st;
  if (::fstat(f->fd, &st) != 0) return kInvalidHandle;
  pack_time(st.st_mtime, time, date);
  return kOk;
}

Error set_file_time(Handle h, uint16_t time, uint16_t date) {
  OpenFile* f = file_of(h);
  if (!f) return kInvalidHandle;
  if (f->is_device) return kOk;
  if (stamp_file_time(*f, time, date) != 0) return errno_to_dos(errno);
  f->time_pending = true;
  f->time = time;
  f->date = date;
  return kOk;
}

Error get_attributes(std::string_view path, uint8_t& out) {
  out = 0;
  std::string host;
  struct stat st;
  if (Error e = find_existing(path, host, st)) return e;
  out = attributes_of(st, host.substr(host.rfind('/') + 1));
  return kOk;
}

Error set_attributes(std::string_view path, uint8_t attributes) {
  if (attributes & (kDirectory | kVolume)) return kAccessDenied;
  std::string host;
  struct stat st;
  if (Error e = find_existing(path, host, st)) return e;
  if (S_ISDIR(st.st_mode)) return kOk;
  mode_t mode = st.st_mode & 07777;
  mode = (attributes & kReadOnly) ? (mode & ~0222) : (mode | S_IWUSR);
  if (::chmod(host.c_str(), mode) != 0) return errno_to_dos(errno);
  return kOk;
}

Error remove(std::string_view path) {
  if (!device_name(path).empty()) return kAccessDenied;
  std::string host;
  bool exists = false;
  if (Error e = resolve_file(path, host, exists)) return e;
  if (!exists) return kFileNotFound;
  struct stat st;
  if (::lstat(host.c_str(), &st) != 0) return errno_to_dos(errno);
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return kAccessDenied;
  forget_listing(host);
  if (::unlink(host.c_str()) != 0) return errno_to_dos(errno);
  return kOk;
}

Error rename(std::string_view from, std::string_view to) {
  DosPath pf, pt;
  if (Error e = parse_path(from, pf)) return e;
  if (Error e = parse_path(to, pt)) return e;
  if (pf.drive != pt.drive) return kNotSameDevice;
  if (pf.parts.empty() || pt.parts.empty()) return kAccessDenied;
  std::string from_host, to_host;
  bool from_exists = false, to_exists = false;
  if (Error e = resolve_file(from, from_host, from_exists)) return e;
  if (!from_exists) return kFileNotFound;
  if (Error e = resolve_file(to, to_host, to_exists)) return e;
  std::string target = to_host.substr(0, to_host.rfind('/') + 1) + pt.parts.back();
  forget_listing(from_host);
  forget_listing(target);
  forget_directories();  // a directory may be what moves
  if (to_exists) {
    struct stat a, b;
    bool same = ::lstat(from_host.c_str(), &a) == 0 && ::lstat(to_host.c_str(), &b) == 0 &&
                a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    if (!same) return kAccessDenied;  // DOS never overwrites on rename
    if (::rename(from_host.c_str(), target.c_str()) != 0) return errno_to_dos(errno);
    return kOk;
  }
  // No overwrite even when the target appears meanwhile.
  if (::renameat2(AT_FDCWD, from_host.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) !=
      0) {
    if (errno != EINVAL && errno != ENOSYS) return errno_to_dos(errno, kPathNotFound);
    if (::rename(from_host.c_str(), target.c_str()) != 0)
      return errno_to_dos(errno, kPathNotFound);
  }
  return kOk;
}

// --- Saving a file whole ----------------------------------------------------------

namespace {

std::string crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16 + 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

bool write_all(int fd, std::string_view bytes, Error& error) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) n = 0;
    if (n <= 0) {
      error = n == 0 ? kDiskFull : kWriteFault;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

Error save_text_file(std::string_view path, std::string_view text) {
  if (!device_name(path).empty()) {
    TextFile f;
    if (Error e = TextFile::create(path, f)) return e;
    if (Error e = f.write(text)) return e;
    return f.close();
  }
  return save_file(path, crlf(text));
}

Error save_file(std::string_view path, std::string_view bytes, bool wait_for_disk) {
  if (!device_name(path).empty()) {
    Handle h;
    if (Error e = create(path, 0, h)) return e;
    size_t written = 0;
    Error e = write(h, bytes.data(), bytes.size(), written);
    if (e == kOk && written != bytes.size()) e = kDiskFull;
    Error closed = close(h);
    return e != kOk ? e : closed;
  }
  std::string host;
  bool exists = false;
  if (Error e = resolve_file(path, host, exists)) return e;
  mode_t mode = 0666;  // a new file: as create makes it, the umask applied
  if (exists) {
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return errno_to_dos(errno);
    // Read-only as DOS sees it, or a file this user may not write: the rename below
    // would replace it all the same (the directory is writable), so it is refused here.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR) ||
        ::faccessat(AT_FDCWD, host.c_str(), W_OK, AT_EACCESS) != 0)
      return kAccessDenied;
    mode = st.st_mode & 07777;
    // Through a link the file behind it is replaced, and the link stays.
    struct stat link;
    char real[PATH_MAX];
    if (::lstat(host.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::realpath(host.c_str(), real))
      host = real;
  }
  // The new contents go to a hidden file beside the old one first.
  std::string dir = host.substr(0, host.rfind('/') + 1);
  std::string name = host.substr(host.rfind('/') + 1);
  std::string temp;
  int fd = -1;
  forget_listing(host);
  for (int i = 0; i < 100 && fd < 0; ++i) {
    temp = dir + ".~" + name + "." + std::to_string(::getpid()) + "-" + std::to_string(i);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                exists ? 0600 : mode);
    if (fd < 0 && errno != EEXIST) return errno_to_dos(errno, kPathNotFound);
  }
  if (fd < 0) return kCannotMake;
  Error error = kOk;
  bool ok = write_all(fd, bytes, error);
  if (ok && exists && ::fchmod(fd, mode) != 0) {
    ok = false;
    error = errno_to_dos(errno);
  }
  if (ok && wait_for_disk && ::fsync(fd) != 0 && errno != EINVAL) {
    ok = false;
    error = kWriteFault;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    error = kWriteFault;
  }
  // Unwaited, an existing file is swapped with the new one, then deleted under the
  // hidden name: as atomic as a rename over it, but ext4 flushes the data of a file
  // renamed over another, which costs more than the whole write.
  bool swapped = ok && exists && !wait_for_disk &&
                 ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, host.c_str(), RENAME_EXCHANGE) == 0;
  if (ok && !swapped && ::rename(temp.c_str(), host.c_str()) != 0) {
    ok = false;
    error = errno_to_dos(errno, kPathNotFound);
  }
  if (!ok || swapped) ::unlink(temp.c_str());
  // Waited for, the new name reaches the disk too, not only the contents.
  if (ok && wait_for_disk) {
    int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d >= 0) {
      ::fsync(d);
      ::close(d);
    }
  }
  return ok ? kOk : error;
}

Error device_information(Handle h, uint16_t& info) {
  info = 0;
  OpenFile* f = file_of(h);
  if (!f) return kInvalidHandle;
  struct stat st;
  if (f->is_device || ::fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) info = kIsDevice;
  return kOk;
}

// --- Text files --------------------------------------------------------------------

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
  if (this != &other) {
    close();
    handle_ = other.handle_;
    buffer_ = std::move(other.buffer_);
    pos_ = other.pos_;
    eof_ = other.eof_;
    other.handle_ = -1;
    other.buffer_.clear();
    other.pos_ = 0;
    other.eof_ = false;
  }
  return *this;
}

Error TextFile::open(std::string_view path, Access access, TextFile& out) {
  out.close();
  Handle h;
  if (Error e = dos::open(path, access, h)) return e;
  out.handle_ = h;
  return kOk;
}

Error TextFile::create(std::string_view path, TextFile& out) {
  out.close();
  Handle h;
  if (Error e = dos::create(path, 0, h)) return e;
  out.handle_ = h;
  return kOk;
}

Error TextFile::read_line(std::string& line, bool& end_of_file) {
  line.clear();
  end_of_file = false;
  if (handle_ < 0) return kInvalidHandle;
  bool any = false;
  for (;;) {
    if (pos_ >= buffer_.size()) {
      if (eof_) break;
      buffer_.resize(4096);
      size_t got = 0;
      if (Error e = dos::read(handle_, buffer_.data(), buffer_.size(), got)) return e;
      buffer_.resize(got);
      pos_ = 0;
      if (got == 0) {
        eof_ = true;
        break;
      }
    }
    char c = buffer_[pos_++];
    if (c == 0x1A) {  // Ctrl-Z ends the file
      eof_ = true;
      buffer_.clear();
      pos_ = 0;
      break;
    }
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return kOk;
    }
    line += c;
  }
  if (!any) end_of_file = true;
  return kOk;
}

Error TextFile::write(std::string_view text) {
  if (handle_ < 0) return kInvalidHandle;
  std::string out = crlf(text);
  if (out.empty()) return kOk;
  size_t written = 0;
  if (Error e = dos::write(handle_, out.data(), out.size(), written)) return e;
  return written < out.size() ? kDiskFull : kOk;
}

Error TextFile::close() {
  Error e = kOk;
  if (handle_ >= 0) e = dos::close(handle_);
  handle_ = -1;
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  return e;
}

TextFile::~TextFile() { close(); }

}  // namespace dos
