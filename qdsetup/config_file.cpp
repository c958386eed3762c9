/*
 * Turns a settings block into the lines of the host program's text configuration file and saves
 * them under a name the user types. The wording is a fixed template; the port, rate, password,
 * link type, flow control, break choice and two timeouts are filled in from the block. Writing
 * goes through the dialogs for the name and the overwrite question, then builds the whole text in
 * memory for a single save. A successful save is counted in the shared setup state.
 */
#include "qdsetup/config_file.h"

#include <string>

#include "platform/dos/dos.h"
#include "qdsetup/dialogs.h"
#include "qdsetup/setup_state.h"

namespace qdsetup {
namespace {

// Values are padded so that the explanation starts in column 23; a wider value is
// not cut.
std::string padded(const std::string& value, size_t width) {
  return value.size() >= width ? value : value + std::string(width - value.size(), ' ');
}

std::string line(const std::string& value, const char* text) {
  return padded(value, 22) + text;
}

// The file writes an IRQ vector as "IRQn" and any other one as bare hex digits.
std::string file_interrupt_name(uint8_t vector) {
  std::string name = interrupt_name(vector);
  // With position 0, rfind matches at the start and nowhere else, so "0x60" becomes "60" while
  // "IRQ4" passes through.
  return name.rfind("0x", 0) == 0 ? name.substr(2) : name;
}

std::string quoted(const char* word) { return std::string("\"") + word + "\""; }

}  // namespace

std::vector<std::string> configuration_lines(const HostSettingsBlock& host) {
  // Base 3F8h with vector 0Ch gives "03F8/IRQ4 ": the interrupt part is filled to five characters,
  // enough for a two-digit line such as IRQ12.
  std::string port = hex4(host.io_ports[0]) + "/" + padded(file_interrupt_name(host.int_vector), 5);
  std::string rate = padded(std::to_string(rate_of_divisor(host.divisor)), 6);
  bool cts = host.flow_cts != 0, xon = host.flow_xon != 0;
  // CTS also picks the longer timeouts further down, 4000 and 2000 ms instead of 2000 and 500,
  // whatever XON is.
  const char* flow = cts && xon ? "BOTH" : cts ? "CTS" : xon ? "XON" : "NONE";
  std::string password = field_text(host.password);
  std::string password_field = "\"" + password + "\"";
  // The blanks go outside the quotes so that they do not become part of the password. Two quotes,
  // 19 characters and the blank that opens the explanation make 22, which keeps the explanation in
  // column 23; a longer password pushes it to the right.
  if (password.size() < 19) password_field += std::string(19 - password.size(), ' ');

  // The order counts, as the second line tells the user, so an entry must not be added, dropped or
  // moved here. no_break is a negative setting: nonzero gives "NO".
  return {
      "    QUENDAL Remote Access  Configuration File",
      "    Note: Do NOT change the order of these parameters, or delete any lines!",
      "",
      line(port, "Comm. port (\"COMn\" like \"COM1\", or base/interrupt)"),
      line(rate, "\"Baud\" rate (examples are 2400, 9600, or 19200)"),
      line("\"COMSPEC\"", "Pathname for DOS Command Interpreter (or \"COMSPEC\")"),
      line("07", "Attribute for normal text (such as help screen)"),
      line("47/70", "Attribute for file transfer monitoring"),
      line("4F/0F", "Attribute for pop-up windows"),
      line("\"devozu %s\\r\"", "Host command to send (download) files"),
      line("\"vezudo\\r\"", "Host command to receive (upload) files"),
      line("0", "Printer (normally 0, 1 or 2)"),
      line("440", "Frequency of \"bell\" tone (Hz)"),
      line("100", "Duration of \"bell\" tone (ms)"),
      line("256", "Block size for file upload (1-256)"),
      line("8", "Number of block buffers for upload (1-8)"),
      line("111", "Length of \"break\" (ms)"),
      line(cts ? "4000" : "2000", "Time to wait for first char before timeout (ms)"),
      line(cts ? "2000" : "500", "Time to wait for subsequent chars in block (ms)"),
      line("56", "Time to wait between \"typing\" keys (ms)"),
      password_field + " Password to log in to host computer",
      line(quoted(host.link_modem ? "MODEM" : "DIRECT"), "Type of link (MODEM, DIRECT, or OTHER)"),
      line(quoted(flow), "Flow control (CTS, XON, BOTH or NONE)"),
      line(quoted(host.no_break ? "NO" : "YES"), "Send BREAKs to host computer"),
      line("\"YES\"", "Use BIOS for keyboard input"),
      line("\"[QD] %s\"", "DOS shell prompt format string"),
      line("\"LRCA\"", "Local command shifts (Left, Right, Ctrl, Alt)"),
      line("\"\"", "Connect command for modem.  Eg \"ATDT %s\\r\" or \"ATH0\\r\""),
      line("\"\"", "Disconnect command for modem.  Eg \"ATH0\\r\""),
      "",
      "    Each of the remaining lines must contain 3 strings and a number.",
      "    The first string is the trigger string to search for.",
      "    The second string is the response to be sent after finding the trigger.",
      "    The third string is the response to be sent after timeout.",
      "    The number is the time to wait before timeout (in ms).",
  };
}

void write_configuration_file(const HostSettingsBlock& host) {
  // A file name is taken as typed: the modem notation would eat its backslashes.
  std::string name;
  edit_string(".QD File Name (eg QD.QD)", name, 40, true);
  // An empty name is the way to back out.
  if (name.empty()) return;
  // A dot anywhere in the name stops the extension: QD becomes QD.QD, QD.TXT stays.
  if (name.find('.') == std::string::npos) name += ".QD";

  dos::Handle h = -1;
  // Opening for reading serves as the test for an existing file. A failed open, whatever its
  // reason, goes on to the save without a question.
  if (dos::open(name, dos::Access::Read, h) == dos::kOk) {
    dos::close(h);
    if (!ask_yes_no("Overwrite existing file?", false)) return;
  }
  // Written whole or not at all: a full disk leaves no empty or cut file behind, and is
  // said as a failed creation is.
  std::string text;
  for (const std::string& line : configuration_lines(host)) text += line + "\n";
  if (dos::save_text_file(name, text) != dos::kOk) {
    show_notice("Could not create '" + name + "'");
    return;
  }
  ++state().config_files_written;
}

}  // namespace qdsetup
