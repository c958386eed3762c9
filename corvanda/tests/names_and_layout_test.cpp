// The pure rules of the menu: option bytes, dialog names.
#include <gtest/gtest.h>

#include "corvanda/remote/file_names.h"
#include "corvanda/remote/transfer_file.h"
#include "corvanda/shell/options.h"

namespace corvanda {
namespace {

// The stamp fills bytes 0 to 13, and the string comparison stops at the first zero, so byte 14
// needs its own check. Byte 15 is a single byte, while the table holds two-byte values.
TEST(OptionsRecord, DefaultsEncodeAtTheirOffsets) {
  OptionsBytes b = EncodeOptions(OptionsRecord{});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), "  Version 1.00");
  EXPECT_EQ(b[14], 0);
  struct Field { size_t at; uint16_t value; } fields[] = {
      {16, 0}, {18, 1}, {20, 4}, {22, 1}, {24, 1}, {26, 1}, {28, 1}, {30, 1}, {32, 25},
      {39, 66}, {41, 80}, {43, 6}, {45, 70}, {47, 3}, {49, 55}};
  // Values are stored low byte first. The port name takes five bytes, 34 to 38, so the values
  // after it sit at odd offsets; each is put together from single bytes, which needs no alignment.
  for (auto f : fields)
    EXPECT_EQ(b[f.at] | b[f.at + 1] << 8, f.value) << "offset " << f.at;
  EXPECT_EQ(b[15], 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[34])), "Lpt1");
  // The last value, at 49, ends with byte 50. ASSERT stops at the first byte that is not zero
  // instead of reporting each one.
  for (size_t i = 51; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(OptionsRecord, RoundTripsEveryByte) {
  OptionsBytes b;
  // Multiplying by 7 gives values that repeat only after 256 bytes, so fields that were swapped or
  // shifted would show up in the comparison.
  for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + 3);
  b[38] = 0;  // the port name's terminator
  EXPECT_EQ(EncodeOptions(DecodeOptions(b)), b);
}

TEST(OptionsRecord, OverlongPortNameIsCutToFourCharacters) {
  OptionsBytes b = EncodeOptions(OptionsRecord{});
  // This overwrites the terminator at 38 too. A decoder that looked for the end of the name itself
  // would run on into byte 39, which holds 66.
  for (size_t i = 34; i < 39; ++i) b[i] = 'X';
  EXPECT_EQ(std::string(DecodeOptions(b).printer_port.data()), "XXXX");
}

// The program's own name is replaced whole, with or without an extension, and a program given
// without a directory yields a path without one.
TEST(OptionsFile, LiesBesideTheProgram) {
  EXPECT_EQ(OptionsFilePath("C:\\MENU\\CORVANDA.EXE"), "C:\\MENU\\Corvanda.cfg");
  EXPECT_EQ(OptionsFilePath("CORVANDA"), "Corvanda.cfg");
  EXPECT_EQ(OptionsFilePath("C:\\CORVANDA"), "C:\\Corvanda.cfg");
}

TEST(TransferFile, HomeDirectoryAndNames) {
  // The transfer names are shared state that outlives a test, so both halves start from a reset.
  ResetTransferFiles();
  SetHomeDirectory("C:\\MENU\\CORVANDA.EXE");
  EXPECT_EQ(TransferFiles().HomeDirectory, "C:\\MENU\\");
  EXPECT_EQ(TransferFiles().TransferFilePath, "C:\\MENU\\TRANSFER.TEL");
  // The number goes between TRANS and the extension, and the home directory set before stays in
  // front.
  SetTransferFileName(12);
  EXPECT_EQ(TransferFiles().TransferFilePath, "C:\\MENU\\TRANS12.TEL");
  SetTransferFileName(0);  // keeps the name
  EXPECT_EQ(TransferFiles().TransferFilePath, "C:\\MENU\\TRANS12.TEL");
  ResetTransferFiles();
  SetHomeDirectory("CORVANDA");  // no directory: the current one
  EXPECT_EQ(TransferFiles().TransferFilePath, "TRANSFER.TEL");
  EXPECT_EQ(DirectoryPart("A:X.TXT"), "A:");
}

TEST(FileNames, StripPath) {
  struct { const char* in; const char* out; } cases[] = {
      {"C:\\DATA\\REPORT.TXT", "REPORT.TXT"}, {"C:*.TXT", "*.TXT"}, {"NAME", "NAME"},
      {"\\DIR\\", ""}, {"A:", ""}, {"", ""}, {"SUB\\X.C", "X.C"}};
  for (auto c : cases) {
    // StripPath changes its argument, so each case works on a copy. It cuts after the last
    // backslash or colon, which leaves nothing of a name that ends in one.
    std::string s = c.in;
    StripPath(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

// A name is incomplete when it is empty, has a wildcard, or ends in a colon or backslash.
// "C:\\DATA" counts as complete, since nothing in its text marks it as a directory.
TEST(FileNames, IsIncompleteName) {
  struct { const char* name; bool incomplete; } cases[] = {
      {"", true}, {"*.TXT", true}, {"A?.C", true}, {"C:", true}, {"C:\\DATA\\", true},
      {"REPORT.TXT", false}, {"C:\\DATA", false}, {"MY FILE.TXT", false}};
  for (auto c : cases) EXPECT_EQ(IsIncompleteName(c.name), c.incomplete) << c.name;
}

TEST(FileNames, DialogOutputFollowsNavigation) {
  struct {
    const char *saved, *now, *result;
    bool go;
    const char* out;
  } cases[] = {
      {"C:\\WORK", "C:\\WORK", "REPORT.TXT", false, "REPORT.TXT"},      // did not move
      {"C:\\WORK", "C:\\DATA", "REPORT.TXT", false, "C:\\DATA\\REPORT.TXT"},
      {"C:\\WORK", "C:\\", "X.TXT", false, "C:\\X.TXT"},                // root: one backslash
      {"C:\\WORK", "C:\\DATA", "C:\\X.TXT", false, "C:\\X.TXT"},      // OK: a name with its drive
      {"C:\\WORK", "C:\\DATA", "C:\\DATA\\", true, "C:\\DATA\\"},      // GO: the directory gone to
      {"C:\\WORK", "C:\\DATA", "C:\\DATA\\X.TXT", true, "C:\\DATA\\"},
      {"C:\\WORK", "C:\\WORK", "C:\\WORK\\", true, "C:\\WORK\\"},      // GO without moving
  };
  // Without go, a bare name gets the current directory in front only if that differs from the
  // saved one: from C:\WORK to C:\DATA, REPORT.TXT becomes C:\DATA\REPORT.TXT. With go, whatever
  // follows the last backslash is dropped.
  for (auto c : cases)
    EXPECT_EQ(ComposeDialogOutput(c.saved, c.now, c.result, c.go), c.out) << c.result;
}

}  // namespace
}  // namespace corvanda
