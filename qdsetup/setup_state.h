// The setup's state for one run, in one record with one reset (tests start clean).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "qdsetup/settings.h"

namespace qdsetup {

inline constexpr int kMaxPorts = 9;

struct PortEntry {
  uint16_t base = 0;
  uint16_t vector = 0;
  bool untested = false;  // found on the PC's own ports: the IRQ is the standard one, not seen
};

struct PortList {
  std::array<PortEntry, kMaxPorts> entries{};
  int count = 0;
};

struct SetupState {
  // REZOZO.EXE, open from loading until Save or Abandon.
  HostSettingsBlock host;
  dos::Handle rezozo = -1;
  uint16_t rezozo_time = 0, rezozo_date = 0;
  uint64_t block_position = 0, operand_position = 0;
  // The dialler's trailer; the user edits its dialling string.
  ProgramSettingsTrailer dialler;

  PortList port_list;
  std::vector<uint16_t> probe_addresses;

  // The modem setting file of the command line.
  bool modem_file_in_use = false;
  std::string modem_file_name;
  std::string modem_file_init;  // its string in stored form
  bool save_warning_given = false;
  int config_files_written = 0;
  // A program file that Save could not write (its notice shown): the setup ends with 1.
  bool write_failed = false;

  // Redirected standard input: the rest of the current line, its LF included.
  std::string pending_input;
  // Console keys: the scan code still to hand out after the 0 of an extended key.
  int pending_scan = -1;

  // Shared with the interrupt test's handler.
  volatile uint16_t irq_count = 0;
  uint16_t irq_base = 0;
  // The hardware search's 1 ms waits (its floor, for the benchmark).
  uint64_t search_waits = 0;
};

SetupState& state();
void reset_state();

}  // namespace qdsetup
