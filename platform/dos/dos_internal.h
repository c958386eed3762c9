// State and helpers shared by the DOS personality's source files; not for programs.
#pragma once
#include <sys/types.h>

#include <array>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/strings.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine_config.h"

namespace dos::detail {

struct Drive {
  std::string root;                // host directory, absolute, no trailing slash ("" = /)
  std::vector<std::string> cwd;    // current directory: on-disk names from the root
};

struct OpenFile {
  bool in_use = false;
  int fd = -1;
  Access access = Access::Read;
  bool is_device = false;
  pid_t pipe_child = -1;           // "| command" device: the command reading our output
  bool time_pending = false;       // a date/time set on the handle, applied again at close
  uint16_t time = 0, date = 0;
  // The host modification time the file had when it was opened, and its DOS form: a
  // program that sets back exactly the date and time it read gets the host time back
  // whole, not cut to DOS's two seconds.
  bool opened_known = false;
  struct timespec opened_mtime {};
  uint16_t opened_time = 0, opened_date = 0;
};

struct State {
  std::map<char, Drive> drives;    // 'A'..'Z'
  char current = 'C';
  std::map<std::string, std::string> devices;  // upper-case name -> path or "| cmd"
  std::string program_path;        // DOS form
  std::string program_host_path;
  std::string command_tail;
  uint8_t version_major = 6, version_minor = 22;
  std::vector<OpenFile> files;     // index = handle; 0-4 are the standard handles
};

State& state();

// A DOS path taken apart: its drive and the components from the drive's root, with
// `.` and `..` applied (`..` stops at the root).
struct DosPath {
  char drive = 0;
  std::vector<std::string> parts;
};
Error parse_path(std::string_view path, DosPath& out);
// A parsed path in the form DOS shows it: "C:\\DIR\\NAME.EXT", upper case.
std::string dos_form(char letter, const std::vector<std::string>& parts);

// Matches the components against the host, without regard to case. `found` counts the
// components that exist; `host` is the host path of those plus the rest as given.
struct Resolved {
  std::string host;
  std::vector<std::string> names;  // on-disk names of the matched components
  size_t found = 0;
  bool root_ok = false;            // the drive's directory is there
  bool loop = false;               // a symlink loop or a name the host cannot hold
};
Resolved resolve(const DosPath& path);
// The layer changes the directory that holds `host` (a file made, removed or renamed
// there): what resolve() remembers of that directory is forgotten.
void forget_listing(const std::string& host);
// The layer changes a directory (made, removed, renamed): the directories resolve() walked
// through a moment ago are forgotten.
void forget_directories();
// How long a directory must have been unchanged before resolve() keeps its listing, in
// nanoseconds; the tests set it below zero to keep every listing at once.
extern int64_t listing_settle_ns;

// Whether a mapped drive's host directory is there and can be read. A drive that is
// not answers kNotReady, the error a PC reports through its critical-error handler.
bool drive_ready(char letter);

// Resolves a path whose directories must all exist. kOk with `exists` telling whether
// the last component exists; the errors DOS gives otherwise.
Error resolve_file(std::string_view path, std::string& host, bool& exists);

using base::iequal;
using base::upper;
bool valid_name(std::string_view name);       // a DOS name the host can hold
std::string join_host(const std::string& root, const std::vector<std::string>& parts);
Error errno_to_dos(int err, Error missing = kFileNotFound);

// The device a DOS path names (LPT1, PRN, NUL ...), upper case, or "".
std::string device_name(std::string_view path);
// What a device name opens, from the machine's devices: a host path, "| command", or
// "" when it has nothing (PRN is LPT1 and AUX is COM1 unless given; NUL is /dev/null).
std::string device_target(const std::string& name);

// DOS packed date and time of a host time, and back (local time).
void pack_time(time_t t, uint16_t& time, uint16_t& date);
time_t unpack_time(uint16_t time, uint16_t date);

// DOS attributes of a host file (name: its on-disk last component).
uint8_t attributes_of(const struct stat& st, std::string_view name);

// The host shell COMSPEC stands for: the host's COMSPEC, $SHELL, else /bin/sh.
std::string host_shell();

// The drive map alone, as init sets it up (the machine file's drives and devices, the
// program's own directory on Z: when no drive holds it); touches no machine memory, so
// paths can be checked against it before the machine starts.
void map_drives(const pc::MachineConfig& config, const std::string& host_program_path);

// Closes every handle (the end of the program, as DOS does at termination).
void close_all();
// Conventional memory, the block chain, PSP and DTA as a fresh DOS has them.
void init_kernel();
// At the end of a run: a program that did not stay resident gives its memory back.
void release_kernel();
// A program registered with the pop-up service ends: the service keeps it, to call its
// pop-up entry on the hot key.
[[noreturn]] void stay_for_service(int exit_status);

}  // namespace dos::detail
