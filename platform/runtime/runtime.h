// The script runner's run time: texts of at most 255 characters, text-file lines, file
// copying, program execution with an optional swap to disk, and the fatal-error report.
// Everything reaches the machine through the DOS personality.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/dos/dos.h"

namespace runtime {

// --- Fatal errors ----------------------------------------------------------------------
// The exit status of a stop by the run time's fatal error.
inline constexpr int kFatalExit = 255;

// Names the error on standard error and stops the runner at once (after the restore of
// set_restore_on_stop, when one is armed, and with no swap file left behind).
[[noreturn]] void fatal_error(std::string_view what, int exit_status = kFatalExit);

// While armed, a stop that skips the runner's own clean-up (the fatal error, or SIGINT,
// SIGTERM or SIGHUP) first copies `from` over `to` (as copy_file does, whole or not at
// all) and, once `to` is back, deletes `mark` (none when empty): the runner keeps a
// file it has rewritten recoverable. SIGTERM and SIGHUP go first to the running
// program's process group, which is waited for; signals then end the runner as they
// would have. A terminal's Ctrl-C while a program runs goes to that program only (its
// group holds the terminal, and the DOS layer ignores SIGINT in the runner meanwhile),
// so it ends the program, not the runner.
void set_restore_on_stop(std::string_view from, std::string_view to, std::string_view mark = {});
void clear_restore_on_stop();

// --- Texts -------------------------------------------------------------------------------
inline constexpr size_t kMaxText = 255;

// A text of at most 255 characters. Forming a longer one is the fatal error. Plain
// bytes, so that a record of texts can be swapped to disk and read back as it is.
class Text {
 public:
  Text() = default;
  Text(std::string_view s);              // NOLINT: texts are written as literals
  Text(const char* s) : Text(std::string_view(s)) {}
  Text(const std::string& s) : Text(std::string_view(s)) {}

  std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT
  size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  char operator[](size_t i) const { return chars_[i]; }

  Text& operator+=(std::string_view s);
  // Joining with anything that reads as characters: literals, strings, texts.
  template <typename S>
    requires std::is_convertible_v<const S&, std::string_view>
  friend Text operator+(Text a, const S& b) {
    return a += std::string_view(b);
  }
  template <typename S>
    requires(std::is_convertible_v<const S&, std::string_view> && !std::is_same_v<S, Text>)
  friend Text operator+(const S& a, const Text& b) {
    return Text(std::string_view(a)) += b.view();
  }
  friend bool operator==(const Text& a, std::string_view b) { return a.view() == b; }

 private:
  uint8_t length_ = 0;
  std::array<char, kMaxText> chars_{};
};

// Removes leading blanks and tabs and trailing blanks (trailing tabs stay).
Text trim(std::string_view s);
Text upper(std::string_view s);   // a-z only, as DOS does
Text lower(std::string_view s);
// The first `n` characters (all of them when shorter).
Text cut(std::string_view s, size_t n);
// Position of `needle` in `s`, or npos.
inline size_t find(std::string_view s, std::string_view needle) { return s.find(needle); }
inline bool contains(std::string_view s, std::string_view needle) {
  return s.find(needle) != std::string_view::npos;
}
// The integer conversion of the runner's numbers: blanks skipped, "0x" with a-f selects
// hexadecimal, an optional sign, digits until the first other character; low 16 bits.
int16_t to_integer(std::string_view s);

// --- Text files ----------------------------------------------------------------------------
// Reads lines as the runner's files are written: CR ends a line, LFs are dropped
// wherever they stand, Ctrl-Z ends the file, a longer line comes back in pieces of 255
// characters, and the end is reached as soon as the last byte has been consumed.
class LineReader {
 public:
  LineReader() = default;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  ~LineReader();

  dos::Error open(std::string_view path);
  void open_bytes(std::string bytes);  // the same rules over bytes in memory
  // False (and no line) at the end, which is at once for an empty file, and when the
  // file fails to read.
  bool read(Text& line);
  bool at_end() const { return at_end_; }
  uint64_t size() const { return size_; }  // the file's size in bytes
  void close();

 private:
  bool peek(char& c);  // the next byte, reading on; false at the end or on failure
  void settle();       // drops LFs ahead and notes the end
  dos::Handle handle_ = -1;
  std::string buffer_;
  size_t pos_ = 0;
  uint64_t size_ = 0;
  bool at_end_ = true;
  bool failed_ = false;
};
// Writes bytes as given (the runner writes its own CR LF). A file of the name is
// replaced: after close it holds exactly what was written.
class FileWriter {
 public:
  dos::Error create(std::string_view path);
  dos::Error write(std::string_view bytes);
  dos::Error close();
  ~FileWriter();

 private:
  dos::Handle handle_ = -1;
  bool cut_on_close_ = false;
};

// --- Files and directories ------------------------------------------------------------------
bool file_exists(std::string_view path);        // an existing file, not a directory
bool directory_exists(std::string_view path);
// The size of a file; 0 when it does not exist.
uint64_t file_size(std::string_view path);
// Copies `from` over `to`, replacing it: the copy goes to a new file that takes the
// name only when complete, so a failure (a full disk) or a kill on the way leaves `to`
// as it was, never cut short; a copy onto itself leaves it as it was. Copies made for
// every run do not wait for the disk (that would cost more than the run);
// `wait_for_disk` is for the few that a power cut must not take.
dos::Error copy_file(std::string_view from, std::string_view to, bool wait_for_disk = false);
// Whether two names lead to the same host file.
bool same_file(std::string_view a, std::string_view b);
// "C:\WORK", or "C:\" at the root.
Text current_directory_text();

// --- Console ---------------------------------------------------------------------------------
void write(std::string_view text);               // to the screen, BEL rings
// CR LF, then the pieces: a message is written as it goes, never formed as a text, so a
// long name in it is no overflow.
void write_line(std::initializer_list<std::string_view> pieces);
void bell(int count = 1);
// Waits up to `seconds` for a key; a key ends the wait and is consumed.
void wait_key(int seconds);

// --- Programs -----------------------------------------------------------------------------
// What the runner must keep while a program runs: with swapping, this memory goes to the
// swap file and comes back from it afterwards.
void set_swap_image(void* memory, size_t size);

// The swap file's name: TEMP's directory (else the root of the current drive), then the
// prefix, a free three-digit number and ".TMP".
inline constexpr std::string_view kSwapPrefix = "SWAP";
inline constexpr int kExitStayedResident = 204;  // with swapping: the program stayed resident
inline constexpr int kExitSwapReadBack = 187;    // the swap image could not be read back
// The exit value reported when the swap file cannot be written and the program is not
// run: termination type 2 (as after a critical error), the DOS error in the low byte.
inline constexpr uint16_t kSwapFailedType = 0x0200;

// Runs a command line: through COMSPEC /C when it redirects or pipes, or when its
// program is not an existing .COM or .EXE; directly otherwise; in a process group of
// its own (dos::run_programs_in_own_group). A program word in double quotes may hold
// blanks (host directory names do). Answers the exit value:
// termination type in the high byte (1 when a signal ended the program), return code
// in the low byte.
uint16_t RunCommand(std::string_view command_line, bool swap);

// Directories of a PATH value in order, blanks and tabs around each skipped, empty ones
// left out.
std::vector<std::string> path_directories(std::string_view path);
// A directory and a name joined with one backslash.
std::string join_path(std::string_view dir, std::string_view name);

}  // namespace runtime
