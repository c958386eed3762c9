// Where the BIOS COM table comes from: the machine file, the PC's own BIOS data area
// (here a memory image standing in for /dev/mem), or nowhere.
#include <gtest/gtest.h>

#include "platform/pc/direct_ports.h"
#include "platform/testing/temp_drive.h"

namespace {

using Table = std::array<uint16_t, 4>;

TEST(ComTable, FromTheMachineFileThePcsMemoryOrNowhere) {
  qtest::TempDrive d;
  std::string image(0x500, '\0');
  image.replace(0x400, 8, std::string("\xF8\x03\x00\x00\xE8\x03\x00\x00", 8));  // COM1 and COM3
  qtest::write_file(d.beside("mem"), image);
  qtest::write_file(d.beside("short"), std::string(0x402, '\0'));
  struct Case {
    pc::PortsKind ports;
    bool file_sets_table;
    std::string memory;
    Table expected;
    bool known;
  } cases[] = {
      {pc::PortsKind::Simulated, false, d.beside("mem"), {0x3F8, 0x2F8, 0, 0}, true},
      {pc::PortsKind::Simulated, true, d.beside("mem"), {0x2E8, 0, 0, 0}, true},
      {pc::PortsKind::Direct, true, d.beside("mem"), {0x2E8, 0, 0, 0}, true},
      {pc::PortsKind::Direct, false, d.beside("mem"), {0x3F8, 0, 0x3E8, 0}, true},
      {pc::PortsKind::Direct, false, d.beside("missing"), {0, 0, 0, 0}, false},
      {pc::PortsKind::Direct, false, d.beside("short"), {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    pc::MachineConfig config = pc::default_machine();
    config.ports = c.ports;
    if (c.file_sets_table) {
      config.bios_com = {0x2E8, 0, 0, 0};
      config.bios_com_given = true;
    }
    pc::ComTable t = pc::com_table_for(config, c.memory);
    EXPECT_EQ(t.bases, c.expected) << c.memory;
    EXPECT_EQ(t.known, c.known) << c.memory;
    // What is not known is said, naming where it was looked for.
    EXPECT_EQ(t.problem.find(c.memory) != std::string::npos, !c.known) << t.problem;
  }
}

}  // namespace
