// progfiles: writes the package's serial program files that qdsetup works on, from
// parameters: REZOZO.EXE (filler, the host settings block found through the
// back-pointer in its last two bytes, the INT n instruction its two offsets locate)
// and the seven other serial programs, each ending in its settings trailer. The opaque
// bytes follow a fixed pattern so that a test can tell whether they were kept. Every
// file gets the same old modification time, so that keeping it can be checked too.
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "platform/base/le_fields.h"
#include "qdsetup/modem_string.h"
#include "qdsetup/settings.h"

namespace {

using namespace qdsetup;

const char* const kUsage =
    "usage: progfiles DIR [options]\n"
    "  --port HEX         base address of the UART (default 3F8)\n"
    "  --vector HEX       interrupt vector (default 0C)\n"
    "  --divisor N        UART divisor (default 12)\n"
    "  --link-modem N  --flow-cts N  --flow-xon N  --no-break N   flag bytes\n"
    "  --password TEXT    host password (default empty)\n"
    "  --modem-init TEXT  modem initialization string, in display form (default ATZ\\r)\n"
    "  --dial TEXT        dialling format string, in display form (default \\rATDT %s\\r)\n"
    "  --skip NAME        do not write this program file (repeatable)\n"
    "  --date YYYYMMDDHHMMSS  modification time of every file (default 19950615102030)\n";

// The defaults repeat those quoted in kUsage, so the two change together. modem_init and dial keep
// the display form, with \r as two characters, until stored() converts them while the file that
// holds them is built.
struct Parameters {
  std::string dir;
  uint16_t port = 0x3F8;
  uint8_t vector = 0x0C;
  uint16_t divisor = 12;
  uint8_t link_modem = 1, flow_cts = 1, flow_xon = 0, no_break = 0;
  std::string password;
  std::string modem_init = "ATZ\\r";
  std::string dial = "\\rATDT %s\\r";
  std::set<std::string> skip;
  std::string date = "19950615102030";
};

// Image layout of the generated REZOZO.EXE: a 200h-byte header, then the image; the
// INT instruction at image offset 140h, the block at 400h, the file 802h bytes long.
constexpr size_t kImageStart = 0x200;
// Both offsets count from the start of the image, not of the file: the INT instruction lands at
// file position 340h and the block at 600h.
constexpr uint16_t kIntOffset = 0x140, kBlockOffset = 0x400;
constexpr size_t kRezozoSize = 0x802;

// A name's position is the index passed to trailer_program, which sets the file's length and
// filler, so reordering the names changes the generated bytes.
const char* const kTrailerPrograms[] = {"VERUDE.EXE",   "DEVOZU.EXE", "VEZUDO.EXE",
                                        "ROREZI.EXE",   "VOZAVIVU.EXE", "DIVORI.EXE",
                                        "VOZAVI.EXE"};

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "progfiles: " << what << "\n";
  std::exit(2);
}

// The caller passes as max the largest value its type holds, so the narrowing cast after the call
// loses nothing: --vector 1FF parses to 511 and is refused.
unsigned long number(const std::string& option, const std::string& text, int base,
                     unsigned long max) {
  char* end = nullptr;
  // strtoul sets errno on overflow but does not clear it on success, so an older value would look
  // like a failure.
  errno = 0;
  unsigned long v = std::strtoul(text.c_str(), &end, base);
  if (text.empty() || *end != 0 || errno != 0 || v > max)
    fail("bad value for " + option + ": " + text);
  return v;
}

std::string stored(const std::string& option, const std::string& display, size_t field) {
  StoredForm s = stored_form(display);
  if (!s.error.empty()) fail(option + ": " + s.error);
  // The converted bytes are measured, not the display form, and they must leave room for at least
  // one zero byte in the field.
  if (s.bytes.size() >= field) fail(option + ": longer than its field");
  return s.bytes;
}

// With seed 1, position 0 gives 16 and position 7 gives 275, kept as 19. Because 37 is odd, 256
// positions in a row give 256 different values.
uint8_t pattern(size_t i, unsigned seed) { return uint8_t((i * 37 + seed * 11 + 5) & 0xFF); }

void write_file(const Parameters& p, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = p.dir + "/" + name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the buffered bytes, so the check below also catches a late write error, and no
  // write follows to move the modification time set at the end.
  out.close();
  if (!out) fail("cannot write " + path);
  std::tm tm{};
  if (std::sscanf(p.date.c_str(), "%4d%2d%2d%2d%2d%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                  &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
    fail("bad --date: " + p.date);
  // struct tm counts years from 1900 and months from 0, so 19950615102030 becomes year 95, month
  // 5. mktime takes the fields as local time, and -1 lets it work out daylight saving.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  utimbuf times{};
  times.actime = times.modtime = std::mktime(&tm);
  if (utime(path.c_str(), &times) != 0) fail("cannot set the time of " + path);
}

std::vector<uint8_t> rezozo(const Parameters& p) {
  std::vector<uint8_t> file(kRezozoSize);
  for (size_t i = 0; i < file.size(); ++i) file[i] = pattern(i, 1);
  file[0] = 'M';
  file[1] = 'Z';
  size_t int_pos = kImageStart + kIntOffset;
  size_t block_pos = kImageStart + kBlockOffset;
  file[int_pos] = kIntOpcode;
  file[int_pos + 1] = p.vector;

  std::array<uint8_t, kHostBlockSize> raw;
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = pattern(i, 2);
  // The block starts out decoded from pattern bytes, so what is not assigned below carries the
  // pattern into the file.
  HostSettingsBlock b = decode_host_block(raw);
  b.signature = kSettingsSignature;
  // Seven consecutive ports from the base: 3F8h to 3FEh by default.
  for (size_t k = 0; k < 7; ++k) b.io_ports[k] = uint16_t(p.port + k);
  b.block_offset = kBlockOffset;
  b.int_offset = kIntOffset;
  b.divisor = p.divisor;
  // This must equal the operand of the INT instruction written above.
  b.int_vector = p.vector;
  b.link_modem = p.link_modem;
  b.flow_cts = p.flow_cts;
  b.flow_xon = p.flow_xon;
  b.no_break = p.no_break;
  b.password.fill(0);
  set_field_text(b.password, p.password);
  b.modem_init.fill(0);
  set_field_text(b.modem_init, stored("--modem-init", p.modem_init, kModemInitSize));
  auto bytes = encode_host_block(b);
  std::memcpy(&file[block_pos], bytes.data(), bytes.size());

  // The distance runs back from the back-pointer itself, not from the end of the file: 802h - 2 -
  // 600h = 200h.
  int16_t distance = int16_t(kRezozoSize - 2 - block_pos);
  base::put16(&file[kRezozoSize - 2], uint16_t(distance));
  return file;
}

// Length and seeds depend on the index, so no two programs are alike: the body is 300h bytes for
// index 0 and 480h for index 6. The trailer is appended last because it has to end the file.
std::vector<uint8_t> trailer_program(const Parameters& p, unsigned index) {
  std::vector<uint8_t> file(0x300 + 0x40 * index);
  for (size_t i = 0; i < file.size(); ++i) file[i] = pattern(i, 10 + index);
  file[0] = 'M';
  file[1] = 'Z';
  std::array<uint8_t, kTrailerSize> raw;
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = pattern(i, 20 + index);
  ProgramSettingsTrailer t = decode_trailer(raw);
  t.signature = kSettingsSignature;
  for (size_t k = 0; k < 7; ++k) t.io_ports[k] = uint16_t(p.port + k);
  t.int_vector = p.vector;
  t.link_modem = p.link_modem;
  t.flow_cts = p.flow_cts;
  t.flow_xon = p.flow_xon;
  t.divisor = p.divisor;
  // In the other programs the dialling format keeps its pattern bytes, so --dial is converted and
  // checked just when this one is written.
  if (index == 0) {  // the dialler
    t.dial_format.fill(0);
    set_field_text(t.dial_format, stored("--dial", p.dial, kDialFormatSize));
  }
  auto bytes = encode_trailer(t);
  file.insert(file.end(), bytes.begin(), bytes.end());
  return file;
}

}  // namespace

int main(int argc, char** argv) {
  Parameters p;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (a.rfind("--", 0) != 0) {
      if (!p.dir.empty()) fail("more than one directory given");
      p.dir = a;
      continue;
    }
    if (i + 1 >= args.size()) fail(a + " needs a value");
    // The next argument is taken as the value whatever it looks like, even if it begins with two
    // dashes.
    const std::string& v = args[++i];
    if (a == "--port") p.port = uint16_t(number(a, v, 16, 0xFFFF));
    else if (a == "--vector") p.vector = uint8_t(number(a, v, 16, 0xFF));
    else if (a == "--divisor") p.divisor = uint16_t(number(a, v, 10, 0xFFFF));
    else if (a == "--link-modem") p.link_modem = uint8_t(number(a, v, 10, 0xFF));
    else if (a == "--flow-cts") p.flow_cts = uint8_t(number(a, v, 10, 0xFF));
    else if (a == "--flow-xon") p.flow_xon = uint8_t(number(a, v, 10, 0xFF));
    else if (a == "--no-break") p.no_break = uint8_t(number(a, v, 10, 0xFF));
    else if (a == "--password") p.password = v;
    else if (a == "--modem-init") p.modem_init = v;
    else if (a == "--dial") p.dial = v;
    else if (a == "--skip") p.skip.insert(v);
    else if (a == "--date") p.date = v;
    else fail("unknown option " + a + "\n" + kUsage);
  }
  if (p.dir.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  // The password is checked here because, unlike the modem strings, it does not pass through
  // stored().
  if (p.password.size() >= kPasswordSize) fail("--password: longer than its field");
  struct stat st{};
  if (stat(p.dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) fail("no directory " + p.dir);

  if (!p.skip.count("REZOZO.EXE")) write_file(p, "REZOZO.EXE", rezozo(p));
  for (unsigned k = 0; k < 7; ++k)
    if (!p.skip.count(kTrailerPrograms[k]))
      write_file(p, kTrailerPrograms[k], trailer_program(p, k));
  return 0;
}
