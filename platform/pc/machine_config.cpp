/*
 * Turns a machine file, an INI-like text of sections and keys, into a MachineConfig laid over
 * built-in defaults, then lets environment variables override the key script and the screen log.
 * Lines go one by one through a Parser that remembers the open section; values that depend on one
 * another are checked after the last line, so keys may come in any order. The first error ends the
 * parse with a message naming the file and usually the line. Both entry points work on a copy of
 * the configuration and hand it over only on success, so a failed call leaves the caller's
 * configuration as it was.
 */
#include "platform/pc/machine_config.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/base/strings.h"
#include "platform/screen/key_script.h"

namespace pc {

// The base that a machine file changes key by key: what the file leaves out keeps its value from
// here. The two UARTs sit at the first two addresses of the BIOS COM table, so COM1 and COM2 both
// have a chip behind them.
MachineConfig default_machine() {
  MachineConfig c;
  c.drives['C'] = "/";
  c.current_drive = 'C';
  c.bios_com = {0x3F8, 0x2F8, 0, 0};
  c.uarts = {
      UartConfig{0x3F8, UartType::U16550A, 4, PeerKind::Modem, false},
      UartConfig{0x2F8, UartType::U16450, 3, PeerKind::None, false},
  };
  // DOS counts its devices from 1 and Linux from 0: LPT1 becomes /dev/lp0 and COM4 becomes
  // /dev/ttyS3.
  for (int i = 1; i <= 3; ++i) c.devices["LPT" + std::to_string(i)] = "/dev/lp" + std::to_string(i - 1);
  for (int i = 1; i <= 4; ++i) c.devices["COM" + std::to_string(i)] = "/dev/ttyS" + std::to_string(i - 1);
  return c;
}

namespace {

// The file is read in binary mode, so a line with a DOS ending still carries its \r; trimming it
// here lets both kinds of line ending parse alike.
std::string trim(std::string_view s) { return std::string(base::trim(s, " \t\r")); }
using base::lower;
using base::upper;

// Decimal, or hexadecimal with 0x.
std::optional<unsigned long> parse_number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  int base = 10;
  std::string digits = text;
  // A bare "0x" is too short to count as hexadecimal and then fails the decimal check at its x. A
  // leading zero does not mean octal: "010" is ten.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    digits = text.substr(2);
  }
  // strtoul would accept a sign or leading blanks and stop quietly at the first foreign character,
  // so every character is checked beforehand.
  for (char c : digits)
    if (!(base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return std::nullopt;
  // Eight digits give at most 99999999 or 0xFFFFFFFF, which both fit in 32 bits, so the conversion
  // cannot overflow. Leading zeros count towards the eight.
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  return std::strtoul(digits.c_str(), nullptr, base);
}

// A word from a fixed list, matched without regard to case; its index.
std::optional<int> parse_word(const std::string& value, std::initializer_list<const char*> words) {
  // Only the value is lowered, so the words in the list must be written in lower case to match.
  std::string v = lower(value);
  int i = 0;
  for (const char* w : words) {
    if (v == w) return i;
    ++i;
  }
  return std::nullopt;
}

// Joins the words for an error message: mda, cga, ega and vga give "mda, cga, ega or vga".
std::string word_list(std::initializer_list<const char*> words) {
  std::string out;
  size_t i = 0;
  for (const char* w : words) {
    if (i > 0) out += (i + 1 == words.size()) ? " or " : ", ";
    out += w;
    ++i;
  }
  return out;
}

// Holds the state carried from line to line. Its methods return false once `error` is set, and the
// caller must stop then. `out` and `error` are references, so both must outlive the parser.
struct Parser {
  Parser(std::string p, std::filesystem::path d, MachineConfig& o, std::string& e)
      : path(std::move(p)), dir(std::move(d)), out(o), error(e) {}

  std::string path;
  std::filesystem::path dir;
  MachineConfig& out;
  std::string& error;
  // The line that fail() names, counted from 1. finish() sets it back to the line of the entry it
  // complains about.
  int line = 0;

  enum class Section { None, Machine, Drives, Bios, Uart, Devices, Screen, Keyboard, Log };
  Section section = Section::None;
  std::string section_name;
  std::set<std::string> seen_keys;  // "section/key"

  // The UART sections, in file order; they replace the default's when there is one.
  struct UartSection {
    UartConfig uart;
    int line = 0;
    // Whether the file gave the key. The values cannot tell: IRQ 0 is allowed, and the type
    // already has a value when the section opens.
    bool has_type = false, has_irq = false;
  };
  std::vector<UartSection> uarts;
  // This and the two line numbers below are 0 while the key has not been seen, which also tells
  // finish() whether its check applies.
  int rows_line = 0;
  int attrs_line = 0;
  int current_line = 0;
  // Drives named by the file, kept apart until finish() lays them over those already in `out`.
  std::map<char, std::string> drives;

  // Returns false so that a caller can report and leave in one statement.
  bool fail(const std::string& what) {
    error = path + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // Relative paths count from the machine file's directory, not the working directory: with the
  // file in /etc/pc, "../log.txt" becomes /etc/log.txt. The path is tidied as text alone, so the
  // target need not exist yet.
  std::string resolve(const std::string& value) const {
    std::filesystem::path p(value);
    if (p.is_absolute()) return value;
    return (dir / p).lexically_normal().string();
  }

  bool bad_value(const std::string& key, const std::string& value, const std::string& expected) {
    return fail("bad value '" + value + "' for " + key + " (" + expected + ")");
  }

  // The two lists run in parallel: the index of the matching word picks the value, so they need
  // the same length and order. A bad word leaves the target unchanged.
  template <typename T>
  bool word(const std::string& key, const std::string& value, std::initializer_list<const char*> words,
            std::initializer_list<T> values, T& target) {
    auto i = parse_word(value, words);
    if (!i) return bad_value(key, value, word_list(words));
    target = *(values.begin() + *i);
    return true;
  }

  bool yes_no(const std::string& key, const std::string& value, bool& target) {
    return word(key, value, {"yes", "no"}, {true, false}, target);
  }

  // Takes the header with both its brackets. Section names must match in case, unlike drive
  // letters and device names.
  bool section_header(const std::string& text) {
    std::string name = trim(text.substr(1, text.size() - 2));
    section_name = name;
    if (name == "machine") section = Section::Machine;
    else if (name == "drives") section = Section::Drives;
    else if (name == "bios") section = Section::Bios;
    else if (name == "devices") section = Section::Devices;
    else if (name == "screen") section = Section::Screen;
    else if (name == "keyboard") section = Section::Keyboard;
    else if (name == "log") section = Section::Log;
    else if (name.rfind("uart", 0) == 0 && name.size() > 4 && (name[4] == ' ' || name[4] == '\t')) {
      std::string base_text = trim(name.substr(4));
      auto base = parse_number(base_text);
      // A UART takes eight ports, so 0xFFF8 is the last base whose ports still end at 0xFFFF.
      if (!base || *base == 0 || *base > 0xFFF8) return fail("bad UART base address '" + base_text + "'");
      for (const auto& u : uarts) {
        if (u.uart.base == *base)
          return fail("a second UART at " + base_text + " (the first is on line " +
                      std::to_string(u.line) + ")");
        // Two ranges of eight ports overlap when each starts before the other ends. With one UART
        // at 0x3F8, a base of 0x3FC is refused, while 0x400 is accepted because the first range
        // ends at 0x3FF.
        if (*base < u.uart.base + 8u && u.uart.base < *base + 8)
          return fail("the UART at " + base_text + " overlaps the one on line " + std::to_string(u.line));
      }
      // The machine's own chips keep their ports.
      for (unsigned fixed : {0x20u, 0x40u, 0x60u, 0xA0u})
        if (*base < fixed + 5 && fixed < *base + 8)
          return fail("the UART at " + base_text + " overlaps the system ports at 0x" + hex(fixed));
      section = Section::Uart;
      // The new entry goes to the end of the list, where uart_key() finds it for the keys that
      // follow. The type and IRQ set here do not excuse the file from giving both, as finish()
      // insists on them.
      UartSection u;
      u.uart = UartConfig{uint16_t(*base), UartType::U16550A, 0, PeerKind::None, false};
      u.line = line;
      uarts.push_back(u);
    } else {
      return fail("unknown section [" + name + "]");
    }
    return true;
  }

  bool key_value(const std::string& key_text, const std::string& value) {
    std::string key = key_text;
    // Drive letters and DOS device names are DOS names: any case.
    if (section == Section::Drives && key.size() == 1) key = upper(key);
    if (section == Section::Devices) key = upper(key);
    // The section name is the whole header text, so two UART sections may each have an irq, while
    // a section opened a second time still cannot repeat a key. The key's case is settled before
    // this, so "c" and "C" count as one drive.
    std::string seen = section_name + "/" + key;
    if (!seen_keys.insert(seen).second) return fail("'" + key_text + "' given twice in [" + section_name + "]");
    if (value.empty()) return fail("no value for " + key_text);

    switch (section) {
      case Section::None:
        return fail("'" + key_text + "' outside any section");
      case Section::Machine:
        return machine_key(key, value);
      case Section::Drives:
        if (key == "current") {
          if (value.size() != 1 || !std::isalpha(static_cast<unsigned char>(value[0])))
            return bad_value(key, value, "a drive letter");
          // Whether this drive exists is left to finish(), since its own line may come later in
          // the section.
          out.current_drive = char(std::toupper(static_cast<unsigned char>(value[0])));
          current_line = line;
          return true;
        }
        if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
          drives[key[0]] = resolve(value);
          return true;
        }
        return fail("unknown key '" + key_text + "' in [drives] (a drive letter or current)");
      case Section::Bios: {
        if (key != "com") return fail("unknown key '" + key_text + "' in [bios]");
        std::istringstream words(value);
        std::string w;
        // Starts as zeros, so a short list leaves the remaining ports at 0: "0x3F8 0x2E8" gives
        // 0x3F8, 0x2E8, 0, 0. It is copied to `out` only when every word was good.
        std::array<uint16_t, 4> table{};
        size_t n = 0;
        while (words >> w) {
          auto v = parse_number(w);
          if (!v || *v > 0xFFFF) return bad_value(key, w, "a port address or 0");
          // Must come before the store below, which would otherwise write past the fourth entry.
          if (n == 4) return fail("more than four COM ports in com");
          table[n++] = uint16_t(*v);
        }
        out.bios_com = table;
        // Tells a table written in the file from the default one, even when the two hold the same
        // ports.
        out.bios_com_given = true;
        return true;
      }
      case Section::Uart:
        return uart_key(key, value);
      case Section::Devices: {
        static const std::set<std::string> names = {"LPT1", "LPT2", "LPT3", "COM1",
                                                    "COM2", "COM3", "COM4"};
        if (!names.count(key)) return fail("unknown device '" + key_text + "' (LPT1-LPT3 or COM1-COM4)");
        // A value starting with '|' is a command, not a path, and stays as written. Reading its
        // first character is fine because empty values were refused above.
        out.devices[key] = value[0] == '|' ? value : resolve(value);
        return true;
      }
      case Section::Screen:
        if (key == "text") out.screen_text = resolve(value);
        else if (key == "attrs") {
          out.screen_attrs = resolve(value);
          attrs_line = line;
        }
        else return fail("unknown key '" + key_text + "' in [screen]");
        return true;
      case Section::Keyboard:
        if (key != "script") return fail("unknown key '" + key_text + "' in [keyboard]");
        out.key_script = resolve(value);
        return true;
      case Section::Log:
        if (key == "screen") out.screen_log = resolve(value);
        else if (key == "attributes") return yes_no(key, value, out.log_attributes);
        else return fail("unknown key '" + key_text + "' in [log]");
        return true;
    }
    return true;
  }

  bool machine_key(const std::string& key, const std::string& value) {
    if (key == "adapter")
      return word(key, value, {"mda", "cga", "ega", "vga"},
                  {AdapterKind::MDA, AdapterKind::CGA, AdapterKind::EGA, AdapterKind::VGA}, out.adapter);
    if (key == "video_mode") {
      auto v = parse_number(value);
      if (!v || *v > 0x7F) return bad_value(key, value, "a BIOS video mode 0-127");
      out.video_mode = int(*v);
      return true;
    }
    if (key == "rows") {
      auto v = parse_number(value);
      if (!v || (*v != 25 && *v != 43 && *v != 50)) return bad_value(key, value, "25, 43 or 50");
      out.rows = int(*v);
      // The rows depend on the adapter, which may be given further down, so finish() compares the
      // two and uses this line for its message.
      rows_line = line;
      return true;
    }
    if (key == "dos_version") {
      // "6.22": major 6, minor 22; "6.2" is 6.20, as DOS numbers its versions.
      size_t dot = value.find('.');
      // Without a dot the whole value is the major number and the minor is 0, so "5" means 5.0. A
      // value such as "6." is refused, because its minor part is there but empty.
      std::string major_text = value.substr(0, dot);
      std::string minor_text = dot == std::string::npos ? "0" : value.substr(dot + 1);
      // Besides refusing other characters, the length limit keeps std::stoi below from throwing on
      // a number too large.
      auto digits = [](const std::string& t, size_t most) {
        return !t.empty() && t.size() <= most && t.find_first_not_of("0123456789") == std::string::npos;
      };
      if (!digits(major_text, 1) || !digits(minor_text, 2) || major_text == "0" || major_text == "1")
        return bad_value(key, value, "a DOS version such as 6.22");
      out.dos_major = std::stoi(major_text);
      // A single minor digit counts tens: "6.2" gives 20 and "6.22" gives 22, while "6.02" gives
      // 2.
      out.dos_minor = std::stoi(minor_text) * (minor_text.size() == 1 ? 10 : 1);
      return true;
    }
    if (key == "clock")
      return word(key, value, {"real", "virtual"}, {ClockKind::Real, ClockKind::Virtual}, out.clock);
    if (key == "mouse") return yes_no(key, value, out.mouse);
    if (key == "display")
      return word(key, value, {"auto", "terminal", "headless"},
                  {DisplayKind::Auto, DisplayKind::Terminal, DisplayKind::Headless}, out.display);
    if (key == "ports")
      return word(key, value, {"simulated", "direct"}, {PortsKind::Simulated, PortsKind::Direct}, out.ports);
    if (key == "popup_service") return yes_no(key, value, out.popup_service);
    return fail("unknown key '" + key + "' in [machine]");
  }

  bool uart_key(const std::string& key, const std::string& value) {
    // There is a last entry whenever this runs, since the section becomes Uart only in
    // section_header(), which adds one at the same time.
    UartSection& u = uarts.back();
    if (key == "type") {
      u.has_type = true;
      return word(key, value, {"8250", "16450", "16550", "16550a"},
                  {UartType::U8250, UartType::U16450, UartType::U16550, UartType::U16550A}, u.uart.type);
    }
    if (key == "irq") {
      auto v = parse_number(value);
      if (!v || *v > 15) return bad_value(key, value, "an IRQ line 0-15");
      u.has_irq = true;
      u.uart.irq = int(*v);
      return true;
    }
    if (key == "peer")
      return word(key, value, {"none", "modem", "loopback"},
                  {PeerKind::None, PeerKind::Modem, PeerKind::Loopback}, u.uart.peer);
    if (key == "rx_stuck") return yes_no(key, value, u.uart.rx_stuck);
    return fail("unknown key '" + key + "' in [" + section_name + "]");
  }

  bool parse_line(const std::string& raw) {
    std::string text = trim(raw);
    if (text.empty() || text[0] == ';' || text[0] == '#') return true;
    if (text[0] == '[') {
      // A comment may follow the header.
      size_t close = text.find(']');
      if (close == std::string::npos) return fail("section header without ']'");
      std::string rest = trim(text.substr(close + 1));
      if (!rest.empty() && rest[0] != ';') return fail("unexpected text after [" + text.substr(1, close - 1) + "]");
      return section_header(text.substr(0, close + 1));
    }
    // The first '=' divides the line, so a value may itself contain more of them.
    size_t eq = text.find('=');
    if (eq == std::string::npos) return fail("expected 'key = value' or a [section]");
    std::string key = trim(text.substr(0, eq));
    std::string value = text.substr(eq + 1);
    if (section != Section::Devices) {
      // " ;" starts a comment after a value; [devices] values (commands) run to the end.
      for (size_t i = 0; i < value.size(); ++i) {
        // A semicolon inside a word, as in "a;b", belongs to the value. The value is not trimmed
        // yet, so in "key = ; note" the blank before the semicolon still counts: the value is cut
        // to nothing and refused as missing.
        if (value[i] == ';' && i > 0 && (value[i - 1] == ' ' || value[i - 1] == '\t')) {
          value.resize(i);
          break;
        }
      }
    }
    value = trim(value);
    if (key.empty()) return fail("a value without a key");
    return key_value(key, value);
  }

  // Checks what no single line can settle, once the last line is read. Each check first moves
  // `line` to the entry at fault.
  bool finish() {
    if (!uarts.empty()) {
      // One UART section is enough to drop every default UART; a file without any keeps them.
      out.uarts.clear();
      for (const auto& u : uarts) {
        line = u.line;
        if (!u.has_type) return fail("[uart 0x" + hex(u.uart.base) + "] needs a type");
        if (!u.has_irq) return fail("[uart 0x" + hex(u.uart.base) + "] needs an irq");
        out.uarts.push_back(u.uart);
      }
    }
    // Has to come before the check of the current drive, which looks in the merged map: with the
    // default C in place, "current = C" needs no line for drive C.
    for (const auto& [letter, dir_path] : drives) out.drives[letter] = dir_path;
    if (current_line && !out.drives.count(out.current_drive)) {
      line = current_line;
      return fail(std::string("current drive ") + out.current_drive + ": is not in [drives]");
    }
    if (attrs_line && out.screen_text.empty()) {
      line = attrs_line;
      return fail("[screen] attrs needs a text file too");
    }
    // 25 rows pass with every adapter. The check runs only if the file gave rows, but the adapter
    // may be one that was set before the file was read.
    if (rows_line && out.rows != 25 && out.adapter != AdapterKind::EGA && out.adapter != AdapterKind::VGA) {
      line = rows_line;
      return fail(std::to_string(out.rows) + " rows need an ega or vga adapter");
    }
    return true;
  }

  // Gives the digits without a prefix, which the messages write themselves: 0x3F8 gives "3F8".
  static std::string hex(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
  }
};

}  // namespace

bool parse_machine_file(const std::string& path, MachineConfig& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the machine file: " + std::strerror(errno);
    return false;
  }
  // Starting from the caller's values makes the file a set of changes. `out` is replaced only
  // after finish() has succeeded.
  MachineConfig config = out;
  config.source = path;
  // Made absolute first, so that a bare file name also yields a real directory for resolve() to
  // build on.
  std::filesystem::path dir = std::filesystem::absolute(std::filesystem::path(path)).parent_path();
  Parser p{path, dir, config, error};
  std::string raw;
  while (std::getline(in, raw)) {
    ++p.line;
    if (p.line == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);  // a byte-order mark some editors write
    if (!p.parse_line(raw)) return false;
  }
  // A directory opens but cannot be read: that is no machine file, not an empty one.
  if (in.bad()) {
    error = path + ": cannot read the machine file: " + std::strerror(errno);
    return false;
  }
  if (!p.finish()) return false;
  out = std::move(config);
  return true;
}

// Later sources win: the defaults, then the file named by QUENDAL_MACHINE, then the other two
// variables. An unset or empty QUENDAL_MACHINE leaves just the defaults.
bool machine_from_environment(MachineConfig& out, std::string& error) {
  MachineConfig config = default_machine();
  const char* machine_file = std::getenv("QUENDAL_MACHINE");
  if (machine_file && *machine_file) {
    if (!parse_machine_file(machine_file, config, error)) return false;
  }
  // Set but empty switches the script or the log off, whatever the file says.
  auto absolute = [](const char* p) {
    return std::filesystem::absolute(std::filesystem::path(p)).lexically_normal().string();
  };
  if (const char* keys = std::getenv("QUENDAL_KEYS")) config.key_script = *keys ? absolute(keys) : "";
  if (const char* log = std::getenv("QUENDAL_SCREEN_LOG")) config.screen_log = *log ? absolute(log) : "";
  if (!config.key_script.empty()) {
    // The steps are thrown away: reading them here reports a bad script before a machine is built,
    // whether the file or the environment named it. io_from_environment() reads the script again
    // for use.
    std::vector<screen::ScriptStep> steps;
    if (!screen::read_key_script(config.key_script, steps, error)) return false;
  }
  out = std::move(config);
  return true;
}

}  // namespace pc
