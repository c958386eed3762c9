// The machine file: what PC the programs run on, its drives, devices, and how the run
// is driven (display, keys, screen log). Parsed once at start.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pc {

enum class AdapterKind { MDA, CGA, EGA, VGA };
enum class ClockKind { Real, Virtual };
enum class DisplayKind { Auto, Terminal, Headless };
enum class PortsKind { Simulated, Direct };
enum class UartType { U8250, U16450, U16550, U16550A };
enum class PeerKind { None, Modem, Loopback };

struct UartConfig {
  uint16_t base = 0;
  UartType type = UartType::U16550A;
  int irq = 4;
  PeerKind peer = PeerKind::None;
  bool rx_stuck = false;
};

struct MachineConfig {
  std::string source;  // the machine file's path; empty for the built-in default

  AdapterKind adapter = AdapterKind::VGA;
  int video_mode = 3;
  int rows = 25;
  int dos_major = 6, dos_minor = 22;
  ClockKind clock = ClockKind::Real;
  bool mouse = true;
  DisplayKind display = DisplayKind::Auto;
  PortsKind ports = PortsKind::Simulated;
  bool popup_service = false;

  std::map<char, std::string> drives;  // upper-case letter -> host directory
  char current_drive = 'C';

  std::array<uint16_t, 4> bios_com{};  // COM1..COM4 base addresses, 0 for none
  bool bios_com_given = false;         // the file's [bios] line set bios_com
  std::vector<UartConfig> uarts;

  std::map<std::string, std::string> devices;  // upper-case DOS name -> path or "| cmd"

  // Paths made absolute against the machine file's directory; empty when not given.
  std::string screen_text, screen_attrs;
  std::string key_script;   // after QUENDAL_KEYS; empty: no script
  std::string screen_log;   // after QUENDAL_SCREEN_LOG; empty: no log
  bool log_attributes = false;
};

MachineConfig default_machine();

// Reads a machine file over the built-in default. On failure returns false with
// `error` as "FILE:LINE: what is wrong".
bool parse_machine_file(const std::string& path, MachineConfig& out, std::string& error);

// The machine of this process: QUENDAL_MACHINE's file (or the default), then the
// QUENDAL_KEYS and QUENDAL_SCREEN_LOG overrides (an empty value switches the script or
// the log off). Key script errors are reported here too, with file and line.
bool machine_from_environment(MachineConfig& out, std::string& error);

}  // namespace pc
