// Text-file lines, plain file writing, file copying, directories and the console.
#include <optional>

#include "platform/pc/bios.h"
#include "platform/runtime/runtime.h"

namespace runtime {

namespace {
// Ctrl-Z (26) ends a DOS text even when more bytes follow it.
constexpr char kCR = '\r', kLF = '\n', kCtrlZ = 26;

// Reads to end of file in 16 KB blocks. On a read error, out keeps the bytes read so far, so
// callers must go by the result. A failing close counts as an error too.
dos::Error read_all(std::string_view path, std::string& out) {
  dos::Handle h;
  if (dos::Error e = dos::open(path, dos::Access::Read, h); e != dos::kOk) return e;
  out.clear();
  char buffer[16384];
  for (;;) {
    size_t got = 0;
    dos::Error e = dos::read(h, buffer, sizeof buffer, got);
    if (e != dos::kOk) {
      dos::close(h);
      return e;
    }
    if (got == 0) break;
    out.append(buffer, got);
  }
  return dos::close(h);
}
}  // namespace

// --- LineReader ----------------------------------------------------------------------------

dos::Error LineReader::open(std::string_view path) {
  // Closing first resets every field, so a failed open leaves a reader at its end, whose read
  // returns false.
  close();
  if (dos::Error e = dos::open(path, dos::Access::Read, handle_); e != dos::kOk) {
    handle_ = -1;
    return e;
  }
  // The size comes from seeking to the end and back; if either seek fails it is 0 and the open
  // still succeeds.
  uint64_t ignored = 0;
  if (dos::seek(handle_, 0, dos::Seek::End, size_) != dos::kOk ||
      dos::seek(handle_, 0, dos::Seek::Begin, ignored) != dos::kOk)
    size_ = 0;
  at_end_ = false;
  settle();
  return dos::kOk;
}

// With no handle open, peek takes the end of these bytes as the end of the text.
void LineReader::open_bytes(std::string bytes) {
  close();
  buffer_ = std::move(bytes);
  size_ = buffer_.size();
  at_end_ = false;
  settle();
}

// Looks at the next byte without consuming it, refilling the buffer once it is used up. A read
// error sticks in failed_ until close.
bool LineReader::peek(char& c) {
  if (pos_ >= buffer_.size()) {
    if (handle_ < 0 || failed_) return false;
    buffer_.resize(16384);
    size_t got = 0;
    if (dos::read(handle_, buffer_.data(), buffer_.size(), got) != dos::kOk) {
      failed_ = true;
      got = 0;
    }
    // Shrinking to what was read leaves the buffer empty at end of file or on error, so stale
    // bytes are never handed out.
    buffer_.resize(got);
    pos_ = 0;
    if (got == 0) return false;
  }
  c = buffer_[pos_];
  return true;
}

// Runs after each consumed character, so LFs vanish wherever they stand and a Ctrl-Z in mid-line
// ends the text: "a", LF, "b" reads as "ab".
void LineReader::settle() {
  char c = 0;
  while (peek(c) && c == kLF) ++pos_;
  // A failed read is no end: the next read reports it.
  at_end_ = failed_ ? false : (!peek(c) || c == kCtrlZ);
}

// "ab", CR, LF, "cd" gives "ab", then "cd", then false. An empty line returns true with empty
// text; a read error discards the partial line and returns false.
bool LineReader::read(Text& line) {
  line = Text();
  if (at_end_ || failed_) return false;
  std::string piece;
  char c = 0;
  while (!at_end_ && peek(c)) {
    // The CR comes first, so that a line of exactly 255 characters ends at its own CR
    // rather than in an empty piece.
    if (c == kCR) {
      ++pos_;
      break;
    }
    // A line of 300 characters comes back as 255 and then 45.
    if (piece.size() == kMaxText) break;  // the rest comes back as a line of its own
    piece += c;
    ++pos_;
    settle();
  }
  settle();
  if (failed_) return false;
  line = Text(piece);
  return true;
}

void LineReader::close() {
  if (handle_ >= 0) dos::close(handle_);
  handle_ = -1;
  buffer_.clear();
  pos_ = 0;
  size_ = 0;
  at_end_ = true;
  failed_ = false;
}

LineReader::~LineReader() { close(); }

// --- FileWriter ----------------------------------------------------------------------------

dos::Error FileWriter::create(std::string_view path) {
  close();
  // An existing file is overwritten and cut at the end rather than emptied first: the
  // same result, without the flush some file systems start when a file emptied by
  // truncation is closed (the runner rewrites its files for every run).
  if (dos::open(path, dos::Access::Write, handle_) == dos::kOk) {
    cut_on_close_ = true;
    return dos::kOk;
  }
  return dos::create(path, 0, handle_);
}

dos::Error FileWriter::write(std::string_view bytes) {
  if (handle_ < 0) return dos::kInvalidHandle;
  size_t written = 0;
  dos::Error e = dos::write(handle_, bytes.data(), bytes.size(), written);
  if (e != dos::kOk) return e;
  // DOS reports a full disk as a successful but short write.
  return written == bytes.size() ? dos::kOk : dos::kDiskFull;
}

// The handle is closed even when the cut fails, and the first error is returned. A second call
// does nothing and returns kOk.
dos::Error FileWriter::close() {
  if (handle_ < 0) return dos::kOk;
  size_t written = 0;
  // A write of zero bytes truncates the file at the current position: 40 bytes written over an old
  // 100 leave 40.
  dos::Error e = cut_on_close_ ? dos::write(handle_, "", 0, written) : dos::kOk;  // cuts here
  dos::Error closed = dos::close(handle_);
  handle_ = -1;
  cut_on_close_ = false;
  return e != dos::kOk ? e : closed;
}

// Errors are lost here; a caller that needs the result calls close itself.
FileWriter::~FileWriter() { close(); }

// --- Files and directories -------------------------------------------------------------------

bool file_exists(std::string_view path) {
  uint8_t attributes = 0;
  if (path.empty() || dos::get_attributes(path, attributes) != dos::kOk) return false;
  return (attributes & (dos::kDirectory | dos::kVolume)) == 0;
}

bool directory_exists(std::string_view path) {
  uint8_t attributes = 0;
  if (path.empty() || dos::get_attributes(path, attributes) != dos::kOk) return false;
  return (attributes & dos::kDirectory) != 0;
}

// Returns 0 for a missing file, a directory or a failure as well as for an empty file.
uint64_t file_size(std::string_view path) {
  if (!file_exists(path)) return 0;
  dos::Handle h;
  if (dos::open(path, dos::Access::Read, h) != dos::kOk) return 0;
  uint64_t size = 0;
  if (dos::seek(h, 0, dos::Seek::End, size) != dos::kOk) size = 0;
  dos::close(h);
  return size;
}

bool same_file(std::string_view a, std::string_view b) {
  std::string host_a, host_b;
  return dos::host_path(a, host_a) == dos::kOk && dos::host_path(b, host_b) == dos::kOk &&
         host_a == host_b;
}

// The source is read whole into memory first, so a read error leaves the target untouched.
dos::Error copy_file(std::string_view from, std::string_view to, bool wait_for_disk) {
  std::string bytes;
  if (dos::Error e = read_all(from, bytes); e != dos::kOk) return e;
  return dos::save_file(to, bytes, wait_for_disk);
}

Text current_directory_text() {
  std::string dir;
  dos::current_directory(0, dir);
  std::string out;
  // Drives count from 0, so 2 gives C.
  out += static_cast<char>('A' + dos::current_drive());
  out += ":\\";
  out += dir;
  return Text(out);
}

// An empty dir gives a path from the root: "" and "X" make "\X".
std::string join_path(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (out.empty() || out.back() != '\\') out += '\\';
  out += name;
  return out;
}

// --- Console -------------------------------------------------------------------------------

void write(std::string_view text) { dos::write_stdout(text); }

// The line break comes before the text, so the cursor stays at the end of the line.
void write_line(std::initializer_list<std::string_view> pieces) {
  std::string out = "\r\n";
  for (std::string_view piece : pieces) out += piece;
  dos::write_stdout(out);
}

void bell(int count) { dos::write_stdout(std::string(static_cast<size_t>(count), '\a')); }

// Widened before the multiplication, so the milliseconds cannot overflow an int.
void wait_key(int seconds) { bios::wait_key(static_cast<uint64_t>(seconds) * 1000); }

}  // namespace runtime
