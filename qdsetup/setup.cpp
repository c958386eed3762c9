/*
 * Runs the setup from the command line to the exit status. An optional modem setting file is read
 * first, then the port list is built and the settings are loaded; the menu edits them in the
 * shared state, and S hands them to save_all_settings while Q or Esc drops them. The modem file
 * has to come before loading, because load_host_settings puts its string over the one from
 * REZOZO.EXE. That program stays open for as long as the menu runs.
 */
#include "qdsetup/setup.h"

#include <cstdio>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/console.h"
#include "qdsetup/config_file.h"
#include "qdsetup/dialogs.h"
#include "qdsetup/modem_string.h"
#include "qdsetup/port_selection.h"
#include "qdsetup/program_files.h"
#include "qdsetup/setup_state.h"

namespace qdsetup {

// The record is built on the first call and stays at one address, so references taken from here
// remain valid across reset_state, which assigns over it.
SetupState& state() {
  static SetupState s;
  return s;
}

// Closes nothing: the handle of REZOZO.EXE merely becomes -1, so a save or abandon() belongs
// before it.
void reset_state() { state() = SetupState{}; }

namespace {

// 68 characters, the CR added on acceptance and the NUL make 70, exactly kModemInitSize.
constexpr size_t kModemFileLimit = 68;

// The parameter is unsigned so that bytes from 0x80 up compare as large values and are refused;
// tabs are refused as well.
bool is_modem_text(unsigned char c) { return (c >= 0x20 && c <= 0x7E) || c == '\r' || c == '\n'; }

}  // namespace

// The state is touched only after every check has passed, so a false return leaves the string
// loaded from REZOZO.EXE to be used.
bool read_modem_setting_file(const std::string& name) {
  SetupState& st = state();
  dos::TextFile file;
  if (dos::TextFile::open(name, dos::Access::Read, file) != dos::kOk) {
    show_notice("The " + name + " file must be in the current directory");
    return false;
  }
  // Lines come back without their ends; the last one is taken to have none.
  std::string text, line;
  bool end = false;
  bool first = true;
  bool cut = false;
  for (;;) {
    if (file.read_line(line, end) != dos::kOk) {
      show_notice("error reading modem setting file: " + name);
      return false;
    }
    if (end) break;
    // Once the text is longer than any that could be taken, further lines are read
    // but not kept: blank ones would be stripped, any other makes the file too long.
    if (text.size() > 4 * kModemFileLimit) {
      // The length 2 is given because the set contains a NUL, at which a plain literal would end.
      if (line.find_first_not_of(std::string(" \0", 2)) != std::string::npos) cut = true;
      continue;
    }
    // The flag, not an empty `text`, marks the first line, so leading blank lines keep their LF:
    // an empty line and then "ATZ" give "\nATZ".
    if (!first) text += '\n';
    text += line;
    first = false;
  }
  file.close();

  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  // Only LFs go in this second pass. Spaces in front of them stay: "ATZ " followed by a blank line
  // ends as "ATZ ".
  size_t body = text.size();
  while (body > 0 && text[body - 1] == '\n') --body;
  text.resize(body);
  // Checked before the length, so a file that is both binary and too long is reported as not text.
  for (unsigned char c : text) {
    if (!is_modem_text(c)) {
      show_notice("The modem setting file " + name + " is not text; it is not used");
      return false;
    }
  }
  if (cut || text.size() > kModemFileLimit) {
    show_notice("The modem setting file " + name + " holds more than 68 characters; not used");
    return false;
  }
  st.modem_file_init = text + "\r";
  st.modem_file_name = name;
  st.modem_file_in_use = true;
  return true;
}

// Drawing can also change the state: a dialling string that is too short is replaced, not just
// shown differently.
void draw_main_screen() {
  SetupState& st = state();
  HostSettingsBlock& host = st.host;
  std::string dial = field_text(st.dialler.dial_format);
  // Also covers a dialler whose trailer could not be read, as its field is then empty. The default
  // goes into the record, so a later S writes it to the file.
  if (dial.size() < 4) {
    dial = kDefaultDialFormat;
    set_field_text(st.dialler.dial_format, dial);
  }

  begin_screen(80, 24);
  put_at(3, 24, std::string(" Ver. ") + kVersion + " ");
  put_at(3, 2, std::string("Quendal  5.10 ") + "  Simplified Setup");

  // 0 means no listed port matches; otherwise the 1-based place of the first entry whose base and
  // vector both agree, so entry 1 shows as COM2.
  int com = 0;
  for (int i = 0; i < st.port_list.count; ++i) {
    const PortEntry& e = st.port_list.entries[i];
    if (e.base == host.io_ports[0] && uint8_t(e.vector) == host.int_vector) {
      com = i + 1;
      break;
    }
  }
  if (com)
    put_at(6, 5, "A. Select serial port (currently COM" + std::to_string(com) + ")");
  else
    put_at(6, 5, "A. Select serial port (currently 0x" + hex4(host.io_ports[0]) + "/" +
                     interrupt_name(host.int_vector) + ")");
  put_at(6, 6, "B. Change modem initialization string (currently:");
  put_inside(9, 7, "\"" + display_form(field_text(host.modem_init)) + "\")");
  put_at(6, 8, "C. Change modem dialling format string (currently:");
  std::string shown = "\"" + display_form(dial) + "\")";
  // Shorter strings were replaced above, so this hint appears for exactly four characters.
  if (dial.size() < 5) shown += " ('\\rATDT %s\\r' is a good choice)";
  put_inside(9, 9, shown);
  put_at(6, 10, "D. Select maximum \"baud\" rate (currently " +
                    std::to_string(rate_of_divisor(host.divisor)) + ")");
  put_at(6, 11, "H. Create consistent .QD file (eg. QD.QD or REZOZO.QD.  Do it!)");
  put_at(6, 12, "Q. Abandon changes");
  put_at(6, 13, "S. Save changes and leave installation program");
  if (st.modem_file_in_use) put_at(40, 24, "( Using modem setup file: " + st.modem_file_name + " )");
  put_at(6, 15, "Selection: ");
}

// The prompt starts from the current rate, and the divisor changes only when an accepted rate
// comes back.
void rate_prompt() {
  HostSettingsBlock& host = state().host;
  int32_t rate = rate_of_divisor(host.divisor);
  edit_number("Maximum \"Baud\" Rate", "Enter \"baud\" rate", rate);
  if (rate == 0) return;
  // Outside this range the divisor would be 0 or not fit its 16 bits.
  if (rate < kMinRate || rate > kMaxRate) {
    show_notice("A \"baud\" rate must be from 2 to 230400; " + std::to_string(rate) +
                " is not used");
    return;
  }
  // The menu then shows the rate the divisor really gives: 7000 becomes divisor 16 and is shown as
  // 7200.
  host.divisor = divisor_of_rate(rate);
}

void main_menu() {
  SetupState& st = state();
  for (;;) {
    draw_main_screen();
    int answer = read_answer();
    switch (answer) {
      case 'A':
        select_port();
        break;
      case 'B': {
        // The edit works on a copy, so a refused string leaves the stored one as it was.
        std::string text = field_text(st.host.modem_init);
        edit_string("Modem Initialization String", text, 73);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        // The editor holds more than the field: what does not fit is refused, not cut.
        if (text.size() > kModemInitSize - 1) {
          show_notice("At most " + std::to_string(kModemInitSize - 1) +
                      " characters can be stored; the string is unchanged");
          // Leaves the switch, not the loop: the menu is drawn again.
          break;
        }
        set_field_text(st.host.modem_init, text);
        break;
      }
      case 'C': {
        // The 73 given to the editor is well under the 128-byte field, so no length check follows.
        // Trailing spaces are kept, unlike in B, and a result under four characters turns into the
        // default at the next drawing.
        std::string text = field_text(st.dialler.dial_format);
        edit_string("Modem Dialling Format String", text, 73);
        set_field_text(st.dialler.dial_format, text);
        break;
      }
      case 'D':
        rate_prompt();
        break;
      case 'H':
        // Takes the settings as edited so far, saved or not.
        write_configuration_file(st.host);
        break;
      case 'Q':
      case kEsc:
        abandon();
        return;
      case 'S':
        // Asked for once per run: the flag lets the second S through even if still no .QD file was
        // written.
        if (st.modem_file_in_use && st.config_files_written == 0 && !st.save_warning_given) {
          st.save_warning_given = true;
          show_notice("You likely should create a consistent .QD file.");
          break;
        }
        // No program gets a divisor it could not program into its UART.
        if (st.host.divisor == 0) {
          show_notice("Choose a maximum \"baud\" rate (letter D) before saving");
          break;
        }
        // The menu ends even when a file could not be written; `write_failed` carries that to the
        // exit status.
        save_all_settings();
        return;
      default:
        break;
    }
  }
}

int qdsetup_main(const dos::ProgramArgs& args) {
  if (args.argc > 1) {
    std::string name = args.argv[1];
    uint8_t attributes = 0;
    // A missing file or a directory ends the run here, before any program file is opened.
    if (dos::get_attributes(name, attributes) != dos::kOk || (attributes & dos::kDirectory)) {
      show_notice("Unable to find config file: " + name);
      console::goto_xy(1, 6);
      return 1;
    }
    // The result is not needed: after a refusal's notice the setup goes on without the file.
    read_modem_setting_file(name);
  }
  console::clear_screen();
  build_port_list();
  bool loaded = load_host_settings();
  if (loaded) main_menu();
  console::goto_xy(1, 25);
  // Q and Esc count as success; only a failed load or a failed save gives 1.
  return loaded && !state().write_failed ? 0 : 1;
}

}  // namespace qdsetup
