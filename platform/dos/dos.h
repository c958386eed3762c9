// The DOS personality: drives, paths, files, directories, the environment and program
// execution, answered from the host. Every call answers with the DOS error code a
// program would get from INT 21h (kOk on success), never with an exception.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
struct MachineConfig;
}

namespace dos {

enum Error : uint16_t {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kArenaTrashed = 7,
  kInsufficientMemory = 8,
  kInvalidBlock = 9,
  kInvalidFormat = 11,
  kInvalidAccess = 12,
  kInvalidDrive = 15,
  kRemoveCurrentDirectory = 16,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteProtect = 19,
  kNotReady = 21,
  kWriteFault = 29,
  kReadFault = 30,
  kGeneralFailure = 31,
  kSharingViolation = 32,
  kDiskFull = 39,       // reported by write as fewer bytes written, as DOS does
  kFileExists = 80,
  kCannotMake = 82,
};

// File attributes.
enum Attribute : uint8_t {
  kReadOnly = 0x01, kHidden = 0x02, kSystem = 0x04, kVolume = 0x08,
  kDirectory = 0x10, kArchive = 0x20,
};

// --- Set-up --------------------------------------------------------------------------
// The DOS state over a machine: the drive map (plus Z: for the program's own directory
// when no drive holds it), the current drive and directory (the process's working
// directory when it lies on the current drive, else that drive's root), the devices,
// the program's own file (a host path) and its command tail. run_program calls it.
void init(const pc::MachineConfig& config, const std::string& host_program_path,
          const std::string& tail = {});

// INT 21h 30h: the DOS version of the machine.
uint8_t version_major();
uint8_t version_minor();

// --- Drives and directories ------------------------------------------------------
int current_drive();                       // 0 = A:
Error set_current_drive(int drive);
bool drive_exists(int drive);
std::vector<int> drives();                 // the mapped drives, in order
// Current directory of a drive (0 = current drive, 1 = A:, as INT 21h 47h takes it):
// upper-case DOS form without drive and leading backslash, "" for the root;
// kPathNotFound once the directory was removed on the host.
// A drive whose host directory is missing or unreadable is kNotReady for this, for
// set_current_drive, change_directory and find_first, as a PC's drive that is not
// ready would be.
Error current_directory(int drive, std::string& out);
Error change_directory(std::string_view path);
Error make_directory(std::string_view path);
Error remove_directory(std::string_view path);
// Paths: a drive letter and colon (else the current drive), \ or / between names, `.`
// and `..` (which stops at the drive's root, never above it). Names with wildcards or
// characters no DOS name has (" < > | : and control characters), or longer than the
// host allows, are kPathNotFound; an unmapped drive is kInvalidDrive; a symlink loop
// is kFileNotFound as the last name, kPathNotFound on the way.
// A path made absolute and canonical, in upper case: "C:\WORK\NOTES.TXT". Fails when
// the drive is not mapped or a directory on the way does not exist.
Error full_path(std::string_view path, std::string& out);
// The host path a DOS path names (each component matched without regard to case
// against the host's names; a missing last component keeps the case given).
Error host_path(std::string_view path, std::string& out);
// The DOS form of a host path, when it lies on a mapped drive.
std::optional<std::string> dos_path_of_host(const std::string& host);

// --- Files ---------------------------------------------------------------------------
using Handle = int;
inline constexpr Handle kStdin = 0, kStdout = 1, kStderr = 2;
enum class Access : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };
enum class Seek : uint8_t { Begin = 0, Current = 1, End = 2 };

// Device names (LPT1-3, COM1-4, PRN, AUX, NUL) open the machine file's devices, as DOS
// finds them: in any directory, with or without a colon or an extension. A path device
// is appended to (made if missing, except under /dev); "| command" runs the configured
// command through the shell with the output on its standard input (written only, also
// when opened or created for reading and writing; a command that is not there is
// kNotReady at open, one that fails kWriteFault at close). Devices and FIFOs open
// without waiting: with nobody at the other end a device is kNotReady, a FIFO on a
// drive kAccessDenied for writing and empty for reading.
// A device that cannot be opened or is not configured: kNotReady (kAccessDenied when
// permission is missing). NUL is /dev/null unless configured.
Error open(std::string_view path, Access access, Handle& out);
Error create(std::string_view path, uint8_t attributes, Handle& out);  // truncates
Error create_new(std::string_view path, uint8_t attributes, Handle& out);
Error read(Handle h, void* buffer, size_t count, size_t& got);
// A count of 0 cuts the file at the current position, as INT 21h 40h does.
Error write(Handle h, const void* buffer, size_t count, size_t& written);
Error seek(Handle h, int64_t offset, Seek from, uint64_t& position);
Error close(Handle h);
// File date and time in DOS packed form (INT 21h 57h).
Error get_file_time(Handle h, uint16_t& time, uint16_t& date);
Error set_file_time(Handle h, uint16_t time, uint16_t date);
Error get_attributes(std::string_view path, uint8_t& out);
// INT 21h 43h 01h: only the read-only bit changes anything on the host (the write
// permissions); hidden follows the name, directory the kind of file.
Error set_attributes(std::string_view path, uint8_t attributes);
Error remove(std::string_view path);
Error rename(std::string_view from, std::string_view to);

// Text-mode reading and writing over a handle: LF written as CR LF; on reading, a CR
// before LF is dropped and Ctrl-Z ends the file.
class TextFile {
 public:
  TextFile() = default;
  TextFile(TextFile&& other) noexcept;
  TextFile& operator=(TextFile&& other) noexcept;
  TextFile(const TextFile&) = delete;  // one owner closes the handle
  TextFile& operator=(const TextFile&) = delete;
  static Error open(std::string_view path, Access access, TextFile& out);
  static Error create(std::string_view path, TextFile& out);
  Error read_line(std::string& line, bool& end_of_file);  // line without its LF
  Error write(std::string_view text);
  Error close();
  ~TextFile();

 private:
  Handle handle_ = -1;
  std::string buffer_;
  size_t pos_ = 0;
  bool eof_ = false;
};

// Writes `text` as the whole new contents of a text file (LF as CR LF) without ever
// leaving it half written: a hidden file beside it is written and closed, then takes
// its name, its host permissions and whatever links pointed at the old one. On any
// failure (a full disk among them: kDiskFull) the old file keeps its name and
// contents. A read-only file is kAccessDenied; a device is written directly.
Error save_text_file(std::string_view path, std::string_view text);
// The same for bytes written as they are. Without `wait_for_disk` the new file takes
// the name without waiting for its contents to reach the disk first: for files
// rewritten many times a second, where a kill of the program or a full disk, not a
// power cut, is what the swap guards against.
Error save_file(std::string_view path, std::string_view bytes, bool wait_for_disk = true);

// INT 21h 4400h: bit 7 (kIsDevice) set for a device rather than a disk file. Anything
// on a drive that is not a plain file (a directory, a FIFO, a host device such as
// /dev/zero) counts as a device.
inline constexpr uint16_t kIsDevice = 0x80;
Error device_information(Handle h, uint16_t& info);

// --- Directory search ----------------------------------------------------------------
struct FindData {
  std::string name;      // as on disk, 8.3 form where the host name allows
  uint8_t attributes = 0;
  uint16_t time = 0, date = 0;
  uint32_t size = 0;
  // Search state, as the DTA's reserved bytes hold it.
  std::string host_dir, pattern;
  uint8_t search_attributes = 0;
  size_t next = 0;
  std::vector<std::string> entries;
};
// DOS wildcards; attribute 0 finds normal files only, kDirectory adds directories,
// kHidden and kSystem add those. Host dot-files are hidden.
Error find_first(std::string_view spec, uint8_t attributes, FindData& data);
Error find_next(FindData& data);
// `?` matches one character or the end of its part, `*` the rest of its part (name or
// extension, split at the last dot); "*" matches TEST but not TEST.EXE, "*.*" every
// name. Long host names match by the same rule, without truncation to 8.3.
bool wildcard_match(std::string_view pattern, std::string_view name);

// --- Environment ---------------------------------------------------------------------
// PATH, COMSPEC and TEMP in DOS form (COMSPEC defaults to the user's shell; when that
// lies on no drive it is C:\COMMAND.COM, which exec runs as the user's shell).
std::optional<std::string> getenv(std::string_view name);

// --- Programs --------------------------------------------------------------------------
// The running program's own file, in DOS form (on drive Z: when no drive holds it).
const std::string& program_path();
// The command tail as DOS hands it over (the arguments joined by blanks).
const std::string& command_tail();
// INT 21h 4Bh: runs a program file (a DOS path) with a DOS command tail. A batch file
// or the command interpreter (COMSPEC) with "/C line" runs through the host shell.
// `exit_value` as INT 21h 4Dh gives it: termination type in the high byte (0 normal,
// 1 Ctrl-C or signal), return code in the low byte. While the child runs it holds the
// terminal (a pc::TerminalLease): the terminal as the shell had it, keyboard modes
// included; afterwards the program's modes again and the whole screen redrawn.
Error exec(std::string_view program, std::string_view tail, uint16_t& exit_value);
// From now on every program exec starts runs in a process group of its own, which holds
// the terminal's foreground while it runs when this program held it: Ctrl-C and Ctrl-Z
// reach the program alone, a stop of the program (Ctrl-Z) stops this program's job
// too and both go on together, and end_running_program can reach it whole.
void run_programs_in_own_group();
// For a signal handler of a program about to end (async-signal-safe): passes `sig` to
// the group of the program exec is running (with everything it started), waits for
// the program to end and takes the terminal back. Nothing when none runs in a group
// of its own.
void end_running_program(int sig);
// Free memory for the far heap, in bytes: what a DOS program could have after DOS
// (600 KB), or the host's free memory when that is less.
uint32_t free_memory();
// What a program can still allocate beyond that, as extended memory: the host's memory
// available now, within the process's limits.
uint64_t free_extended_memory();

// --- Console -------------------------------------------------------------------------
// Standard output (handle 1), bytes as given; BEL is a bell.
void write_stdout(std::string_view text);
// Whether standard input is the keyboard (a terminal, or a key script) rather than a
// redirected file.
bool input_is_console();
// A line of redirected standard input, without its LF. Waiting for it is a request for
// input (the screen log's snapshot); after the input's end the run ends with status 125
// and "input ended".
std::string read_redirected_line();

// INT 21h 4Ch.
[[noreturn]] void terminate(int exit_status);

}  // namespace dos
