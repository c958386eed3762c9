#include "corvanda/shell/documents_text.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "corvanda/remote/file_names.h"
#include "platform/base/strings.h"
#include "platform/dos/dos.h"
#include "platform/screen/cp437.h"

namespace corvanda {

namespace {

constexpr size_t kBlock = size_t(4) << 20;
constexpr size_t kSpare = 64 * 1024;  // room for the first edits without moving the text

bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The code page 437 byte of a character of its upper half; 0 for any other character.
uint8_t UpperHalfByte(char32_t cp) {
  static const auto table = [] {
    std::vector<std::pair<char32_t, uint8_t>> t;
    for (int b = 0x80; b <= 0xFF; ++b) t.emplace_back(screen::cp437_to_unicode(uint8_t(b)), uint8_t(b));
    std::sort(t.begin(), t.end());
    return t;
  }();
  auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(cp, uint8_t(0)));
  return it != table.end() && it->first == cp ? it->second : 0;
}

// Whether [p, p + n) is UTF-8 with at least one character beyond ASCII and all of
// them in code page 437. Control characters stay themselves, so only the upper half
// is mapped and every byte below 80h means the same in both readings.
// The first byte from `i` on with its top bit set, eight at a time: most text has none.
size_t FirstHigh(const char* p, size_t i, size_t n) {
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    if (word & 0x8080808080808080ull) break;
  }
  while (i < n && !IsHigh(p[i])) ++i;
  return i;
}

bool IsCodePageUtf8(const char* p, size_t n) {
  bool any = false;
  for (size_t i = 0; i < n;) {
    i = FirstHigh(p, i, n);
    if (i == n) break;
    char32_t cp;
    int len = screen::decode_utf8(std::string_view(p + i, n - i), cp);
    if (len <= 0 || !UpperHalfByte(cp)) return false;
    any = true;
    i += size_t(len);
  }
  return any;
}

}  // namespace

DocumentFormat DecodeDocument(std::vector<char>& bytes) {
  DocumentFormat f;
  char* p = bytes.data();
  size_t n = bytes.size();
  if (const void* z = std::memchr(p, 0x1A, n)) {
    size_t end = size_t(static_cast<const char*>(z) - p);
    f.tail.assign(p + end, n - end);
    n = end;
  }
  size_t cr = 0, crlf = 0;
  for (const char* c = p; (c = static_cast<const char*>(std::memchr(c, '\r', size_t(p + n - c))));
       ++c) {
    ++cr;
    if (c + 1 < p + n && c[1] == '\n') ++crlf;
  }
  // One kind of line end throughout is taken as the file's; in a file that mixes them
  // every carriage return stays a character, so the bytes still come back as they were.
  // (Line feeds are counted only where carriage returns make it matter.)
  bool any_lf = n > 0 && std::memchr(p, '\n', n);
  if (!any_lf && cr > 0) f.line_end = LineEnd::Cr;
  else if (any_lf && crlf > 0 && base::count(std::string_view(p, n), '\n') == crlf)
    f.line_end = LineEnd::CrLf;
  else if (any_lf) f.line_end = LineEnd::Lf;
  f.utf8 = IsCodePageUtf8(p, n);

  size_t w = 0;
  if (f.utf8) {
    for (size_t r = 0; r < n;) {
      char c = p[r];
      if (c == '\r' && f.line_end == LineEnd::Cr) {
        p[w++] = '\n';
        ++r;
      } else if (c == '\r' && f.line_end == LineEnd::CrLf && r + 1 < n && p[r + 1] == '\n') {
        ++r;  // the line feed after it is the line's end
      } else if (IsHigh(c)) {
        char32_t cp;
        int len = screen::decode_utf8(std::string_view(p + r, n - r), cp);
        p[w++] = char(UpperHalfByte(cp));
        r += size_t(len);
      } else {
        p[w++] = c;
        ++r;
      }
    }
  } else if (f.line_end == LineEnd::CrLf) {
    // Runs between the carriage returns move down over the dropped ones.
    size_t r = 0;
    while (r < n) {
      const void* c = std::memchr(p + r, '\r', n - r);
      size_t stop = c ? size_t(static_cast<const char*>(c) - p) : n;
      std::memmove(p + w, p + r, stop - r);
      w += stop - r;
      r = stop;
      if (r < n) {
        if (r + 1 >= n || p[r + 1] != '\n') p[w++] = '\r';  // a lone one is a character
        ++r;
      }
    }
  } else {
    if (f.line_end == LineEnd::Cr) std::replace(p, p + n, '\r', '\n');
    w = n;
  }
  if (w > 0 && p[w - 1] == '\n') {
    f.final_break = true;
    --w;
  }
  bytes.resize(w);
  return f;
}

std::string EncodeDocument(std::string text, const DocumentFormat& f) {
  const char* end = f.line_end == LineEnd::CrLf ? "\r\n" : f.line_end == LineEnd::Cr ? "\r" : "\n";
  if (!f.utf8 && f.line_end == LineEnd::Lf) {  // the text is the file's bytes: no copy
    if (f.final_break) text += end;
    text += f.tail;
    return text;
  }
  std::string out;
  size_t lines = base::count(text, '\n') + 1;
  out.reserve(text.size() + (f.line_end == LineEnd::CrLf ? lines : 0) + f.tail.size() +
              (f.utf8 ? text.size() / 4 : 0) + 2);
  if (f.utf8) {
    for (char c : text) {
      if (c == '\n') out += end;
      else if (IsHigh(c)) screen::append_utf8(out, screen::cp437_to_unicode(uint8_t(c)));
      else out += c;
    }
  } else {
    for (size_t r = 0; r < text.size();) {
      size_t nl = std::min(text.find('\n', r), text.size());
      out.append(text, r, nl - r);
      if (nl < text.size()) out += end;
      r = nl + 1;
    }
  }
  if (f.final_break) out += end;
  out += f.tail;
  return out;
}

FileCheck CheckDocumentFile(const std::string& name) {
  // A pattern or a directory's name with its backslash (GO in the open dialog gives
  // them) names no file, even when files match it.
  if (IsIncompleteName(name)) return FileCheck::Missing;
  dos::FindData found;
  if (dos::find_first(name, dos::kDirectory | dos::kHidden | dos::kSystem, found) == dos::kOk &&
      (found.attributes & dos::kDirectory))
    return FileCheck::NotAFile;
  dos::Handle h;
  dos::Error e = dos::open(name, dos::Access::Read, h);
  if (e == dos::kFileNotFound || e == dos::kPathNotFound || e == dos::kInvalidDrive)
    return FileCheck::Missing;
  if (e != dos::kOk) {
    // A file on the disk that cannot be read opens empty; what is not on the disk is a
    // device (a printer port, a command) that cannot be read either.
    uint8_t attributes = 0;
    if (dos::get_attributes(name, attributes) != dos::kOk || (attributes & dos::kDirectory))
      return FileCheck::NotAFile;
    return FileCheck::Ok;
  }
  uint16_t info = 0;
  uint64_t size = 0;
  dos::device_information(h, info);
  dos::seek(h, 0, dos::Seek::End, size);
  dos::close(h);
  if (info & dos::kIsDevice) return FileCheck::NotAFile;
  if (size + kSpare > dos::free_extended_memory()) return FileCheck::TooBig;
  return FileCheck::Ok;
}

ReadResult ReadDocumentFile(const std::string& path, std::vector<char>& bytes,
                            const std::function<bool()>& between_blocks) {
  bytes.clear();
  dos::Handle h;
  if (dos::open(path, dos::Access::Read, h) != dos::kOk) return ReadResult::CannotOpen;
  uint64_t size = 0, at = 0;
  dos::seek(h, 0, dos::Seek::End, size);
  dos::seek(h, 0, dos::Seek::Begin, at);
  ReadResult result = ReadResult::Read;
  try {
    // Read straight into the buffer the edit box takes over: one copy of the file.
    bytes.resize(size_t(size) + kSpare);
    size_t have = 0;
    for (;;) {
      if (have + kSpare / 2 > bytes.size()) bytes.resize(bytes.size() + bytes.size() / 2 + kSpare);
      size_t got = 0;
      size_t want = std::min(kBlock, bytes.size() - have - kSpare / 2);
      if (dos::read(h, bytes.data() + have, want, got) != dos::kOk) {
        result = ReadResult::ReadFault;  // part of a file must not pass for the whole
        break;
      }
      if (got == 0) break;
      have += got;
      if (!between_blocks()) {
        result = ReadResult::Abandoned;
        break;
      }
    }
    bytes.resize(result == ReadResult::Read ? have : 0);
  } catch (const std::bad_alloc&) {
    std::vector<char>().swap(bytes);
    result = ReadResult::OutOfMemory;
  }
  dos::close(h);
  return result;
}

}  // namespace corvanda
