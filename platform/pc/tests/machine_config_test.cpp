/*
 * Checks how a machine configuration is built up from built-in defaults, a machine file and
 * environment variables. The parsing tests write a small file into a scratch directory, start from
 * default_machine() and hand both to parse_machine_file, which changes the configuration in place
 * and reports trouble through a string. The environment tests call machine_from_environment
 * instead, which picks the file itself and lays the other variables over it. Those variables
 * belong to the whole process, so the fixture blanks them after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/pc/machine_config.h"
#include "test_support.h"

namespace pc {
namespace {

using test::ScratchDir;

// Later tests lean on these values: a failed parse must leave VGA and the two UARTs in place, and
// the file in the next test picks another adapter, mode, row count and clock, so an ignored key
// would show.
TEST(MachineFile, DefaultIsTheDocumentedMachine) {
  MachineConfig c = default_machine();
  EXPECT_EQ(c.adapter, AdapterKind::VGA);
  EXPECT_EQ(c.video_mode, 3);
  EXPECT_EQ(c.rows, 25);
  EXPECT_EQ(c.dos_major, 6);
  EXPECT_EQ(c.dos_minor, 22);
  EXPECT_EQ(c.clock, ClockKind::Real);
  EXPECT_TRUE(c.mouse);
  EXPECT_EQ(c.display, DisplayKind::Auto);
  EXPECT_EQ(c.ports, PortsKind::Simulated);
  EXPECT_FALSE(c.popup_service);
  EXPECT_EQ(c.drives, (std::map<char, std::string>{{'C', "/"}}));
  EXPECT_EQ(c.current_drive, 'C');
  EXPECT_EQ(c.bios_com, (std::array<uint16_t, 4>{0x3F8, 0x2F8, 0, 0}));
  // The size is asserted, not just expected, because the indexing below would run past the end of
  // a shorter vector.
  ASSERT_EQ(c.uarts.size(), 2u);
  EXPECT_EQ(c.uarts[0].base, 0x3F8);
  EXPECT_EQ(c.uarts[0].type, UartType::U16550A);
  EXPECT_EQ(c.uarts[0].irq, 4);
  EXPECT_EQ(c.uarts[0].peer, PeerKind::Modem);
  EXPECT_EQ(c.uarts[1].base, 0x2F8);
  EXPECT_EQ(c.uarts[1].type, UartType::U16450);
  EXPECT_EQ(c.uarts[1].irq, 3);
  EXPECT_EQ(c.uarts[1].peer, PeerKind::None);
  // The device nodes count from zero, so LPT3 is lp2 and COM4 is ttyS3.
  EXPECT_EQ(c.devices.at("LPT3"), "/dev/lp2");
  EXPECT_EQ(c.devices.at("COM4"), "/dev/ttyS3");
  EXPECT_TRUE(c.key_script.empty());
  EXPECT_TRUE(c.screen_log.empty());
}

TEST(MachineFile, ReadsEveryKeyOverTheDefault) {
  ScratchDir dir;
  // A hex escape swallows every hex digit after it, so the text behind the byte-order mark must
  // not begin with one; here the semicolon ends \xBF. Numbers appear in both bases: 1016 is 0x3F8.
  std::string path = dir.file("pc.ini",
                              "\xEF\xBB\xBF; a comment line after a byte-order mark\n"
                              "   # another\n"
                              "[machine]\n"
                              "adapter = EGA          ; words in any case\n"
                              "video_mode = 0x07\n"
                              "rows = 43\n"
                              "dos_version = 5.0\n"
                              "clock = Virtual\n"
                              "mouse = NO\n"
                              "display = headless\n"
                              "popup_service = yes\n"
                              "\n"
                              "[drives]\n"
                              "D = data\n"
                              "c = /tmp\n"
                              "current = d\n"
                              "[bios]\n"
                              "com = 0x2F8 0 1016\n"
                              "[uart 0x2F8]\n"
                              "type = 16550\n"
                              "irq = 0xA\n"
                              "[uart 1016]  ; 3F8h\n"
                              "type = 8250\n"
                              "irq = 4\n"
                              "peer = loopback\n"
                              "rx_stuck = yes\n"
                              "[devices]\n"
                              "lpt1 = | lp -d office ; this stays part of the command\n"
                              "COM2 = out/com2.txt\n"
                              "[screen]\n"
                              "text = screen.txt\n"
                              "attrs = /abs/screen.attr\n"
                              "[keyboard]\n"
                              "script = keys.txt\n"
                              "[log]\n"
                              "screen = log/screen.log\n"
                              "attributes = yes\n");
  // Parsing over the defaults is what shows which settings merge and which are replaced.
  MachineConfig c = default_machine();
  std::string error;
  ASSERT_TRUE(parse_machine_file(path, c, error)) << error;
  // Relative paths in the file are taken from the file's own directory, not from the directory the
  // test runs in.
  std::string base = std::filesystem::absolute(dir.dir()).string();
  EXPECT_EQ(c.source, path);
  EXPECT_EQ(c.adapter, AdapterKind::EGA);
  EXPECT_EQ(c.video_mode, 7);
  EXPECT_EQ(c.rows, 43);
  EXPECT_EQ(c.dos_major, 5);
  EXPECT_EQ(c.dos_minor, 0);
  EXPECT_EQ(c.clock, ClockKind::Virtual);
  EXPECT_FALSE(c.mouse);
  EXPECT_EQ(c.display, DisplayKind::Headless);
  EXPECT_TRUE(c.popup_service);
  // The lower-case c replaces the default C: instead of adding a second drive, and D: joins it. An
  // absolute path such as /tmp is kept as written.
  EXPECT_EQ(c.drives, (std::map<char, std::string>{{'C', "/tmp"}, {'D', base + "/data"}}));
  EXPECT_EQ(c.current_drive, 'D');
  // Only three numbers were given, and the fourth slot reads 0, meaning no port.
  EXPECT_EQ(c.bios_com, (std::array<uint16_t, 4>{0x2F8, 0, 0x3F8, 0}));
  ASSERT_EQ(c.uarts.size(), 2u);  // the file's UARTs replace the default's
  EXPECT_EQ(c.uarts[0].base, 0x2F8);
  EXPECT_EQ(c.uarts[0].type, UartType::U16550);
  EXPECT_EQ(c.uarts[0].irq, 10);
  // This section names neither peer nor rx_stuck, so both must come out as None and false,
  // untouched by the next section, which sets them.
  EXPECT_EQ(c.uarts[0].peer, PeerKind::None);
  EXPECT_FALSE(c.uarts[0].rx_stuck);
  EXPECT_EQ(c.uarts[1].base, 0x3F8);
  EXPECT_EQ(c.uarts[1].type, UartType::U8250);
  EXPECT_EQ(c.uarts[1].peer, PeerKind::Loopback);
  EXPECT_TRUE(c.uarts[1].rx_stuck);
  // A value starting with a bar is a command: it gets no directory in front, and its semicolon
  // does not begin a comment as it does after other values.
  EXPECT_EQ(c.devices.at("LPT1"), "| lp -d office ; this stays part of the command");
  EXPECT_EQ(c.devices.at("COM2"), base + "/out/com2.txt");
  EXPECT_EQ(c.devices.at("LPT2"), "/dev/lp1");  // kept from the default
  EXPECT_EQ(c.screen_text, base + "/screen.txt");
  EXPECT_EQ(c.screen_attrs, "/abs/screen.attr");
  EXPECT_EQ(c.key_script, base + "/keys.txt");
  EXPECT_EQ(c.screen_log, base + "/log/screen.log");
  EXPECT_TRUE(c.log_attributes);
}

TEST(MachineFile, DosVersionForms) {
  struct Case {
    const char* text;
    int major, minor;
  };
  // A single digit after the point counts tens, so 6.2 means 6.20 and gives minor 20, not 2; with
  // no point the minor is 0.
  for (Case k : {Case{"6.22", 6, 22}, Case{"6.2", 6, 20}, Case{"3.30", 3, 30}, Case{"7", 7, 0}}) {
    ScratchDir dir;
    std::string path = dir.file("m.ini", std::string("[machine]\ndos_version = ") + k.text + "\n");
    MachineConfig c = default_machine();
    std::string error;
    ASSERT_TRUE(parse_machine_file(path, c, error)) << error;
    EXPECT_EQ(c.dos_major, k.major) << k.text;
    EXPECT_EQ(c.dos_minor, k.minor) << k.text;
  }
}

// Each bad file gives its error at the right line, and leaves the configuration as it was.
TEST(MachineFile, ErrorsNameFileAndLine) {
  struct Case {
    const char* text;
    int line;
    const char* fragment;
  };
  // Section names and ordinary keys must match in case, though value words need not. The line
  // reported is where the trouble can be mended: a UART lacking its type or irq is reported at its
  // header, a repeated key or UART at the second one, and 50 rows on a CGA at the rows line,
  // although the adapter comes after it. A UART spans eight ports, so one at 0x3F8 reaches 0x3FF
  // and collides with 0x3FC.
  const Case cases[] = {
      {"[machine]\n[nonsense]\n", 2, "unknown section [nonsense]"},
      {"[Machine]\n", 1, "unknown section [Machine]"},
      {"[machine]\ncolour = yes\n", 2, "unknown key 'colour'"},
      {"[machine]\nAdapter = vga\n", 2, "unknown key 'Adapter'"},
      {"[machine]\nadapter = hercules\n", 2, "bad value 'hercules' for adapter"},
      {"[machine]\nadapter = vga\n; fine\nadapter = ega\n", 4, "given twice"},
      {"[machine]\nrows = 30\n", 2, "bad value '30' for rows"},
      {"[machine]\nrows = 50\nadapter = cga\n", 2, "need an ega or vga adapter"},
      {"[machine]\nvideo_mode = 0x1G\n", 2, "bad value '0x1G'"},
      {"[machine]\nclock = fast\n", 2, "bad value 'fast' for clock"},
      {"[machine]\nmouse = maybe\n", 2, "bad value 'maybe' for mouse"},
      {"[machine]\ndos_version = six\n", 2, "bad value 'six' for dos_version"},
      {"[machine]\nadapter =\n", 2, "no value"},
      {"[machine]\nadapter vga\n", 2, "expected 'key = value'"},
      {"adapter = vga\n", 1, "outside any section"},
      {"[drives]\nCD = /\n", 2, "unknown key 'CD'"},
      {"[drives]\ncurrent = E\n", 2, "current drive E: is not in [drives]"},
      {"[bios]\ncom = 1 2 3 4 5\n", 2, "more than four"},
      {"[bios]\ncom = 0x3F8 COM2\n", 2, "bad value 'COM2'"},
      {"[uart 0x3F8]\ntype = 16550A\nirq = 4\n[uart 0x3f8]\ntype = 8250\nirq = 3\n", 4, "a second UART at 0x3f8"},
      {"[uart 0x3F8]\ntype = 8250\nirq = 4\n[uart 0x3FC]\n", 4, "overlaps the one on line 1"},
      {"[uart 0x40]\n", 1, "overlaps the system ports at 0x40"},
      {"[uart 0x3F8]\ntype = 16550A\nirq = 16\n", 3, "bad value '16' for irq"},
      {"[uart 0x3F8]\ntype = 16750\nirq = 4\n", 2, "bad value '16750' for type"},
      {"[uart 0x3F8]\nirq = 4\n", 1, "needs a type"},
      {"[uart 0x3F8]\ntype = 8250\n\n", 1, "needs an irq"},
      {"[uart 0x3F8]\ntype = 8250\nirq = 4\npeer = printer\n", 4, "bad value 'printer' for peer"},
      {"[uart COM1]\n", 1, "bad UART base address 'COM1'"},
      {"[devices]\nPRN2 = /dev/null\n", 2, "unknown device 'PRN2'"},
      {"[screen]\nattrs = a.attr\n", 2, "attrs needs a text file"},
      {"[log]\nattributes = often\n", 2, "bad value 'often' for attributes"},
      {"[keyboard]\nfile = keys.txt\n", 2, "unknown key 'file'"},
  };
  for (const Case& k : cases) {
    ScratchDir dir;
    std::string path = dir.file("bad.ini", k.text);
    MachineConfig c = default_machine();
    std::string error;
    EXPECT_FALSE(parse_machine_file(path, c, error)) << k.text;
    std::string prefix = path + ":" + std::to_string(k.line) + ": ";
    EXPECT_EQ(error.substr(0, prefix.size()), prefix) << k.text << " -> " << error;
    EXPECT_NE(error.find(k.fragment), std::string::npos) << k.text << " -> " << error;
    // In the CGA case the new adapter has been read before the clash is reported, so this fails if
    // the parser writes into c as it goes.
    EXPECT_EQ(c.adapter, AdapterKind::VGA) << k.text;
    EXPECT_EQ(c.uarts.size(), 2u) << k.text;
  }
}

// A path that names no readable file (missing, or a directory) is an error, never the
// default machine.
TEST(MachineFile, UnreadableFileIsAnError) {
  ScratchDir dir;
  // On Linux a directory can be opened for reading and fails only at the read, so a successful
  // open alone does not prove a usable file.
  for (const std::string& path : {std::string("/nonexistent/pc.ini"), dir.dir().string()}) {
    MachineConfig c = default_machine();
    std::string error;
    EXPECT_FALSE(parse_machine_file(path, c, error)) << path;
    // With position 0, rfind tests only the start of the string. No line number follows the path,
    // since no line was read.
    EXPECT_EQ(error.rfind(path + ": cannot read the machine file: ", 0), 0u) << error;
  }
}

// The environment: QUENDAL_MACHINE picks the file; QUENDAL_KEYS and
// QUENDAL_SCREEN_LOG override it, an empty value switching the script or log off; the
// key script is checked at once.
class EnvironmentTest : public ::testing::Test {
 protected:
  // Blank values select the default machine with no script and no log, so later tests do not pick
  // up paths into this test's directory.
  void TearDown() override {
    setenv("QUENDAL_MACHINE", "", 1);
    setenv("QUENDAL_KEYS", "", 1);
    setenv("QUENDAL_SCREEN_LOG", "", 1);
  }
  ScratchDir dir;
};

TEST_F(EnvironmentTest, OverridesAndSwitchesOff) {
  // The script must exist and parse, because loading the configuration checks it.
  dir.file("keys.txt", "Enter\n");
  std::string machine_file = dir.file("m.ini", "[keyboard]\nscript = keys.txt\n[log]\nscreen = s.log\n");
  setenv("QUENDAL_MACHINE", machine_file.c_str(), 1);
  // Unset differs from empty: unset lets the file's script and log through, while empty, as an
  // earlier TearDown leaves them, would switch both off.
  unsetenv("QUENDAL_KEYS");
  unsetenv("QUENDAL_SCREEN_LOG");
  MachineConfig c;
  std::string error;
  ASSERT_TRUE(machine_from_environment(c, error)) << error;
  std::string base = std::filesystem::absolute(dir.dir()).string();
  EXPECT_EQ(c.key_script, base + "/keys.txt");
  EXPECT_EQ(c.screen_log, base + "/s.log");

  setenv("QUENDAL_KEYS", "", 1);
  setenv("QUENDAL_SCREEN_LOG", (base + "/other.log").c_str(), 1);
  // The same c is used again, so the script path from the first call must be cleared, even though
  // the file still names it.
  ASSERT_TRUE(machine_from_environment(c, error)) << error;
  EXPECT_EQ(c.key_script, "");
  EXPECT_EQ(c.screen_log, base + "/other.log");

  setenv("QUENDAL_MACHINE", "", 1);  // empty: the built-in default
  ASSERT_TRUE(machine_from_environment(c, error)) << error;
  // c held the file's path until now; an empty source shows that the configuration was built
  // afresh.
  EXPECT_EQ(c.source, "");
  EXPECT_EQ(c.uarts.size(), 2u);
}

TEST_F(EnvironmentTest, KeyScriptAndMachineFileErrorsStopTheStart) {
  std::string keys = dir.file("keys.txt", "Enter\nNoSuchKey\n");
  setenv("QUENDAL_KEYS", keys.c_str(), 1);
  MachineConfig c;
  std::string error;
  EXPECT_FALSE(machine_from_environment(c, error));
  EXPECT_EQ(error.rfind(keys + ":2:", 0), 0u) << error;

  // The bad script has to go first, or its error could hide the one expected from the machine
  // file.
  setenv("QUENDAL_KEYS", "", 1);
  std::string machine_file = dir.file("m.ini", "[machine]\nclock = sideways\n");
  setenv("QUENDAL_MACHINE", machine_file.c_str(), 1);
  EXPECT_FALSE(machine_from_environment(c, error));
  // error still held the key script's message before this call, so the match at position 0 also
  // shows that it was replaced, not added to.
  EXPECT_EQ(error.rfind(machine_file + ":2:", 0), 0u) << error;
}

}  // namespace
}  // namespace pc
