/*
 * Carries out one transfer request: zezuda_main parses the arguments, reads and parses the
 * transfer file, then hands the list to copy_or_move, erase or zmodem according to its kind. With
 * -HANGUP it reads no transfer file and only drops the line. Except when receiving, patterns and
 * names are first turned into a full list of files by all_files, and only then is work done on
 * them. One Work record goes through the helpers and counts what succeeded and failed, so trouble
 * with one file is reported while the others go on, and the exit code is 1 if anything failed.
 */
#include "tools/zezuda/zezuda.h"

#include <sys/stat.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/dos/dos.h"
#include "tools/zezuda/serial_line.h"
#include "tools/zezuda/transfer_list.h"

namespace zezuda {

namespace {

// Bytes asked for in one read of copy_file, and so also the step of its progress line: a file of
// 100,000 bytes takes at least four reads.
constexpr size_t kChunk = 32 * 1024;

struct Options {
  std::string transfer_file;  // as given after "@"
  std::string directory;      // after "-D"
  bool show = false;
  bool hangup = false;
};

void say(const std::string& text) { dos::write_stdout(text); }

// Goes to stderr, so that messages stay apart from the progress and totals that say() puts on
// stdout.
void complain(const std::string& text) {
  std::string line = "ZEZUDA: " + text + "\n";
  size_t written;
  dos::write(dos::kStderr, line.data(), line.size(), written);
}

// -SHOW and -HANGUP must match in full length, so "-SHOWX" is refused as unknown, while -D takes
// whatever follows it, even nothing. Blank arguments are skipped, and a repeated option keeps its
// last value.
bool parse_arguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.empty() || a.find_first_not_of(' ') == std::string::npos) continue;
    if (a[0] == '@') {
      o.transfer_file = a.substr(1);
    } else if (base::istarts_with(a, "-SHOW") && a.size() == 5) {
      o.show = true;
    } else if (base::istarts_with(a, "-HANGUP") && a.size() == 7) {
      o.hangup = true;
    } else if (base::istarts_with(a, "-D")) {
      o.directory = a.substr(2);
    } else {
      complain("unknown argument: " + a);
      return false;
    }
  }
  // A missing -D is not caught here: only Copy and Move need it, and the kind of request is known
  // only once the transfer file is parsed.
  if (!o.hangup && o.transfer_file.empty()) {
    complain("usage: ZEZUDA @transferfile [-Ddirectory] [-SHOW]  or  ZEZUDA -HANGUP");
    return false;
  }
  return true;
}

// A path the menu passed: a DOS path, or a host path where the platform translated it.
std::string as_dos_path(const std::string& given) {
  // A leading '/' marks a host path, since DOS paths use backslashes. One with no DOS equivalent
  // is kept as given.
  if (!given.empty() && given[0] == '/') return dos::dos_path_of_host(given).value_or(given);
  return given;
}

bool read_transfer_file(const std::string& given, std::string& bytes) {
  std::string host = given;
  if (given.empty() || given[0] != '/') {
    if (dos::host_path(given, host) != dos::kOk) {
      complain("cannot find the transfer file " + given);
      return false;
    }
  }
  // Binary mode hands CR, LF and Ctrl-Z unchanged to the parser, which has its own rules for them.
  std::ifstream in(host, std::ios::binary);
  if (!in) {
    complain("cannot read the transfer file " + given);
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  bytes = ss.str();
  return true;
}

bool has_wildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

// Keeps the separator, so that a found name can be appended directly: "C:\A\B.TXT" gives "C:\A\",
// and "C:B.TXT" gives "C:".
std::string directory_part(const std::string& path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

std::string name_part(const std::string& path) {
  size_t cut = path.find_last_of("\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// What goes wrong is said and counted; the rest goes on.
struct Work {
  bool show = false;
  int done = 0;
  int failed = 0;
  void fail(const std::string& text) {
    complain(text);
    ++failed;
  }
};

// The files a name stands for: the files a pattern matches, or the file itself.
std::vector<std::string> files_of(const std::string& name, Work& w) {
  std::vector<std::string> files;
  if (has_wildcard(name)) {
    dos::FindData found;
    std::string dir = directory_part(name);
    // The search yields bare names, so the pattern's directory is put back in front of each.
    // Attribute 0 asks for ordinary files, which leaves out directories as well as hidden and
    // system files.
    for (dos::Error e = dos::find_first(name, 0, found); e == dos::kOk; e = dos::find_next(found))
      files.push_back(dir + found.name);
    if (files.empty()) w.fail("no file matches " + name);
    return files;
  }
  uint8_t attributes;
  if (dos::get_attributes(name, attributes) != dos::kOk)
    w.fail("not found: " + name);
  else if (attributes & dos::kDirectory)
    w.fail(name + " is a directory; only files are transferred");
  else
    files.push_back(name);
  return files;
}

// The list is complete before the caller changes anything, so files created or erased later cannot
// disturb a directory search still under way. A file named by two lines is listed twice.
std::vector<std::string> all_files(const TransferList& list, Work& w) {
  std::vector<std::string> files;
  for (const std::string& name : list.names)
    for (std::string& f : files_of(name, w)) files.push_back(std::move(f));
  return files;
}

// The leading CR draws each count over the one before; copy_file ends the line once the loop is
// over.
void progress(uint64_t done, uint64_t total) {
  say("\r  " + std::to_string(done) + " of " + std::to_string(total) + " bytes");
}

// Copies into a new file only: an existing target is never overwritten.
bool copy_file(const std::string& from, const std::string& to, Work& w) {
  dos::Handle in, out;
  if (dos::open(from, dos::Access::Read, in) != dos::kOk) {
    w.fail("cannot read " + from);
    return false;
  }
  // The create itself refuses an existing name, so the target is protected even if it appeared
  // after copy_or_move looked for it.
  dos::Error e = dos::create_new(to, 0, out);
  if (e != dos::kOk) {
    dos::close(in);
    w.fail(e == dos::kFileExists ? to + " exists already; it is left as it is"
                                 : "cannot create " + to);
    return false;
  }
  uint64_t total = 0, done = 0;
  // Seeking to the end yields the size for the progress line; the second seek goes back to the
  // start and sets done to 0.
  dos::seek(in, 0, dos::Seek::End, total);
  dos::seek(in, 0, dos::Seek::Begin, done);
  std::vector<char> buffer(kChunk);
  bool ok = true;
  for (;;) {
    size_t got = 0, written = 0;
    if (dos::read(in, buffer.data(), buffer.size(), got) != dos::kOk) {
      ok = false;
      break;
    }
    if (got == 0) break;
    // DOS can report a full disk as a short write without an error, so the count is compared too.
    if (dos::write(out, buffer.data(), got, written) != dos::kOk || written != got) {
      ok = false;
      break;
    }
    done += got;
    if (w.show) progress(done, total);
  }
  uint16_t time, date;
  // Set after the last write, which would otherwise stamp the new file with the current time.
  if (ok && dos::get_file_time(in, time, date) == dos::kOk) dos::set_file_time(out, time, date);
  dos::close(in);
  // A failed close also makes the copy fail, which matters for a move: the original is removed
  // only when this function returns true.
  if (dos::close(out) != dos::kOk) ok = false;
  if (w.show) say("\n");
  if (!ok) {
    dos::remove(to);  // no half copy stays behind
    w.fail("copying " + from + " to " + to + " failed (disk full?)");
  }
  return ok;
}

bool is_directory(const std::string& dos_dir) {
  std::string host;
  struct stat st;
  return dos::host_path(dos_dir, host) == dos::kOk && ::stat(host.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

std::string with_backslash(std::string dir) {
  // "A:" stays as it is, because "A:\" would mean the root and not the current directory of that
  // drive. "A:\X" becomes "A:\X\".
  if (!dir.empty() && dir.back() != '\\' && dir.back() != ':') dir += '\\';
  return dir;
}

int copy_or_move(const TransferList& list, const std::string& directory, bool move, Work& w) {
  if (directory.empty()) {
    complain("no destination directory (-D) given");
    return 1;
  }
  std::string dest = with_backslash(directory);
  if (!is_directory(dest)) {
    complain("the destination directory " + dest + " does not exist");
    return 1;
  }
  for (const std::string& from : all_files(list, w)) {
    std::string to = dest + name_part(from);
    if (w.show) say((move ? "Moving " : "Copying ") + from + " to " + to + "\n");
    uint8_t attributes;
    // Catches a clash before either a rename or a copy. With C:\A\X.TXT and C:\B\X.TXT in one
    // list, the second finds the first already at the destination and is left where it is.
    if (dos::get_attributes(to, attributes) == dos::kOk) {
      w.fail(to + " exists already; it is left as it is");
      continue;
    }
    if (move) {
      // A rename within one drive moves the file without copying its data. Only kNotSameDevice
      // leads on to the copy below; other errors end the work on this file.
      dos::Error e = dos::rename(from, to);
      if (e == dos::kOk) {
        ++w.done;
        continue;
      }
      if (e != dos::kNotSameDevice) {
        w.fail("cannot move " + from + " to " + to);
        continue;
      }
      // Another drive: copied, and the original goes only once the copy is whole.
      if (!copy_file(from, to, w)) continue;
      if (dos::remove(from) != dos::kOk) w.fail("copied, but cannot remove " + from);
      ++w.done;
      continue;
    }
    if (copy_file(from, to, w)) ++w.done;
  }
  say(std::to_string(w.done) + (move ? " file(s) moved to " : " file(s) copied to ") + dest + "\n");
  return w.failed ? 1 : 0;
}

int erase(const TransferList& list, Work& w) {
  for (const std::string& file : all_files(list, w)) {
    if (w.show) say("Erasing " + file + "\n");
    if (dos::remove(file) != dos::kOk)
      w.fail("cannot erase " + file);
    else
      ++w.done;
  }
  say(std::to_string(w.done) + " file(s) erased\n");
  return w.failed ? 1 : 0;
}

int zmodem(const TransferList& list, Work& w) {
  bool send = list.kind == RequestKind::Send;
  std::vector<std::string> args = {"-b"};
  if (!send) args.push_back("-p");  // an existing file is skipped, and rz says so
  std::vector<std::string> files;
  if (send) {
    files = all_files(list, w);
    // Checked before the line is opened. If only some names failed, the others are still sent, and
    // w.failed turns the final exit code into 1.
    if (files.empty()) {
      complain("nothing to send");
      return 1;
    }
  }
  SerialLine line;
  std::string why;
  if (!open_serial_line(line, why)) {
    complain("no line to " + std::string(send ? "send" : "receive") + " over: " + why);
    return 1;
  }
  // Progress goes to the terminal only when the line is not that terminal.
  if (w.show && line.fd >= 0) args.push_back("-v");
  for (const std::string& f : files) {
    std::string host;
    // sz runs on the host and needs host paths, whereas messages keep the DOS name.
    if (dos::host_path(f, host) != dos::kOk) {
      w.fail("cannot find " + f);
      continue;
    }
    if (w.show && line.fd >= 0) say("Sending " + f + "\n");
    args.push_back(host);
  }
  if (w.show && line.fd >= 0)
    say(std::string(send ? "Sending over " : "Receiving over ") + line.name + "\n");
  // The line is closed before the status is looked at, so no outcome leaves it open. A negative
  // status is explained by `why`; a positive one is reported as the status sz or rz ended with.
  int status = run_over_line(line, send ? "sz" : "rz", args, why);
  close_serial_line(line);
  if (status < 0) {
    complain(why);
    return 1;
  }
  if (status != 0) {
    complain(std::string(send ? "sz" : "rz") + " ended with status " + std::to_string(status));
    return 1;
  }
  return w.failed ? 1 : 0;
}

int hang_up() {
  std::string why;
  if (!drop_dtr(why)) {
    say("There is no line to hang up: " + why + "\n");
    return 1;
  }
  say("The line is hung up.\n");
  return 0;
}

}  // namespace

int zezuda_main(const dos::ProgramArgs& args) {
  Options o;
  if (!parse_arguments(args.argc, args.argv, o)) return 1;
  if (o.hangup) return hang_up();

  // Used only in parse messages; the file is opened by the name as given.
  std::string shown = as_dos_path(o.transfer_file);
  std::string bytes;
  if (!read_transfer_file(o.transfer_file, bytes)) return 1;
  TransferList list;
  ParseError error;
  if (!parse_transfer_list(bytes, list, error)) {
    complain(shown + ":" + std::to_string(error.line) + ": " + error.what);
    return 1;
  }
  Work w;
  w.show = o.show;
  switch (list.kind) {
    case RequestKind::Copy: return copy_or_move(list, as_dos_path(o.directory), false, w);
    case RequestKind::Move: return copy_or_move(list, as_dos_path(o.directory), true, w);
    case RequestKind::Erase: return erase(list, w);
    case RequestKind::Send:
    case RequestKind::Receive: return zmodem(list, w);
  }
  return 1;
}

}  // namespace zezuda
