/*
 * Keeps the program's options in one global record and converts it to and from a fixed block of
 * bytes stored beside the program. Loading starts from the record in memory, overlays what the
 * file supplies, and then replaces values outside the permitted sets. The version stamp at the
 * front of the block decides whether a file is accepted at all. Once a file has been dealt with, a
 * flag stops later loads from overwriting changes made in memory.
 */
#include "corvanda/shell/options.h"

#include <cstring>

#include "platform/base/le_fields.h"
#include "platform/dos/dos.h"

namespace corvanda {

// Every new record carries the current stamp, so a block encoded from it is accepted by
// StampMatches when read back.
OptionsRecord::OptionsRecord() {
  std::memcpy(version_stamp.data(), kVersionStamp, sizeof kVersionStamp);
}

namespace {

// Field offsets in the stored block.
enum : size_t {
  // The fields are packed without gaps: the five-byte port at 34 pushes the page length to the odd
  // offset 39. Moving any offset makes existing files decode wrongly.
  kOffScheme = 15, kOffSnow = 16, kOffInsert = 18, kOffTabs = 20, kOffWrap = 22,
  kOffBorder = 24, kOffTitle = 26, kOffStatus = 28, kOffTexture = 30, kOffLines = 32,
  kOffPort = 34, kOffPageLength = 39, kOffLineWidth = 41, kOffLeft = 43, kOffRight = 45,
  kOffTop = 47, kOffBottom = 49, kOffColours = 51,
};
// The colours take 176 bytes from offset 51, which gives the full 227.
static_assert(kOffColours + kColourClasses * kColourPairs * 2 == kOptionsRecordSize);

void put16(OptionsBytes& b, size_t at, uint16_t v) { base::put16(&b[at], v); }
uint16_t get16(const OptionsBytes& b, size_t at) { return base::get16(&b[at]); }

OptionsState g_options;

// Bytes after the stamp's NUL are not compared, so whatever pads the field there has no effect.
bool StampMatches(const uint8_t* stamp) {
  // Compared as the NUL-terminated string it is; no NUL within 15 bytes is no match.
  return std::memcmp(stamp, kVersionStamp, sizeof kVersionStamp) == 0;
}

}  // namespace

// Must mirror DecodeOptions field for field, since LoadOptions relies on encoding and decoding
// giving back the same record.
OptionsBytes EncodeOptions(const OptionsRecord& o) {
  OptionsBytes b{};
  std::memcpy(&b[0], o.version_stamp.data(), kVersionStampSize);
  b[kOffScheme] = o.colour_scheme;
  put16(b, kOffSnow, o.snow_check);
  put16(b, kOffInsert, o.insert_mode);
  put16(b, kOffTabs, o.tab_width);
  put16(b, kOffWrap, o.word_wrap);
  put16(b, kOffBorder, o.border);
  put16(b, kOffTitle, o.title);
  put16(b, kOffStatus, o.status_bar);
  put16(b, kOffTexture, o.texture);
  put16(b, kOffLines, o.screen_lines);
  std::memcpy(&b[kOffPort], o.printer_port.data(), o.printer_port.size());
  put16(b, kOffPageLength, o.page_length);
  put16(b, kOffLineWidth, o.line_width);
  put16(b, kOffLeft, o.left_margin);
  put16(b, kOffRight, o.right_margin);
  put16(b, kOffTop, o.top_margin);
  put16(b, kOffBottom, o.bottom_margin);
  std::memcpy(&b[kOffColours], o.colours, sizeof o.colours);
  return b;
}

OptionsRecord DecodeOptions(const OptionsBytes& b) {
  OptionsRecord o;
  std::memcpy(o.version_stamp.data(), &b[0], kVersionStampSize);
  o.colour_scheme = b[kOffScheme];
  o.snow_check = get16(b, kOffSnow);
  o.insert_mode = get16(b, kOffInsert);
  o.tab_width = get16(b, kOffTabs);
  o.word_wrap = get16(b, kOffWrap);
  o.border = get16(b, kOffBorder);
  o.title = get16(b, kOffTitle);
  o.status_bar = get16(b, kOffStatus);
  o.texture = get16(b, kOffTexture);
  o.screen_lines = get16(b, kOffLines);
  std::memcpy(o.printer_port.data(), &b[kOffPort], o.printer_port.size());
  o.printer_port.back() = 0;  // the port name is at most 4 characters, whatever the file says
  o.page_length = get16(b, kOffPageLength);
  o.line_width = get16(b, kOffLineWidth);
  o.left_margin = get16(b, kOffLeft);
  o.right_margin = get16(b, kOffRight);
  o.top_margin = get16(b, kOffTop);
  o.bottom_margin = get16(b, kOffBottom);
  std::memcpy(o.colours, &b[kOffColours], sizeof o.colours);
  return o;
}

OptionsState& Options() { return g_options; }
void ResetOptions() { g_options = OptionsState{}; }

// "C:\APP\MENU.EXE" gives "C:\APP\Corvanda.cfg"; a path without a backslash gives the bare name,
// which DOS looks for in the current directory.
std::string OptionsFilePath(std::string_view program_path) {
  size_t slash = program_path.rfind('\\');
  std::string path;
  if (slash != std::string_view::npos) path = program_path.substr(0, slash + 1);
  return path + "Corvanda.cfg";
}

// False means only that the file could not be opened, and the flag then stays clear so a later
// call tries again. A rejected file still answers true.
bool LoadOptions(std::string_view program_path) {
  if (g_options.file_was_read) return true;
  std::string path = OptionsFilePath(program_path);
  dos::Handle h;
  if (dos::open(path, dos::Access::Read, h) != dos::kOk) return false;

  // Prefilled so that bytes the file lacks keep their present values: a 20-byte file sets
  // everything up to insert_mode and leaves tab_width, at offset 20, alone.
  OptionsBytes bytes = EncodeOptions(g_options.record);
  size_t got = 0;
  dos::read(h, bytes.data(), kVersionStampSize, got);
  if (got == kVersionStampSize && StampMatches(bytes.data())) {
    // A short file fills only the fields it covers; a long one gives its first 227 bytes.
    uint64_t pos;
    // The stamp check has moved the file position on by 15 bytes, while the loop fills the block
    // from its start.
    dos::seek(h, 0, dos::Seek::Begin, pos);
    size_t total = 0;
    while (total < kOptionsRecordSize) {
      size_t n = 0;
      // One read may deliver less than was asked for, so reading goes on until the block is full,
      // the file ends or an error comes.
      if (dos::read(h, bytes.data() + total, kOptionsRecordSize - total, n) != dos::kOk || n == 0)
        break;
      total += n;
    }
    dos::close(h);
    g_options.record = DecodeOptions(bytes);
    // Values no menu item can set would upset the editor or the screen: defaults instead.
    OptionsRecord& o = g_options.record;
    // A stored width of 5, for example, is replaced by the default of a fresh record.
    if (o.tab_width != 2 && o.tab_width != 4 && o.tab_width != 6 && o.tab_width != 8)
      o.tab_width = OptionsRecord().tab_width;
    if (o.screen_lines != 25 && o.screen_lines != 43 && o.screen_lines != 50)
      o.screen_lines = OptionsRecord().screen_lines;
    if (o.colour_scheme > kSchemeReverse) o.colour_scheme = kSchemeColour;
  } else {
    // Another version's options (or junk): drop the file, keep the defaults.
    dos::close(h);
    // The handle is closed first, so the file is no longer open when it is deleted.
    dos::remove(path);
    g_options.record.version_stamp = OptionsRecord().version_stamp;
  }
  // Set for a dropped file as well, so the next call does not look for it again.
  g_options.file_was_read = true;
  return true;
}

// Writes the whole block in every case, so a short file that was loaded earlier becomes full
// length. If the file cannot be created, the options remain in memory only.
void SaveOptions(std::string_view program_path) {
  dos::Handle h;
  if (dos::create(OptionsFilePath(program_path), 0, h) != dos::kOk) return;
  OptionsBytes bytes = EncodeOptions(g_options.record);
  size_t written = 0;
  dos::write(h, bytes.data(), bytes.size(), written);
  dos::close(h);
}

}  // namespace corvanda
