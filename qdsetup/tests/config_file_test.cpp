// Menu letter H: the .QD file, byte for byte, and its name and overwrite rules.
#include <gtest/gtest.h>

#include "qdsetup/tests/harness.h"

namespace {

using namespace qdsetup_test;

// The last line gets its CR LF too, so a comparison with the result also fixes how the file ends.
std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

// Compares the whole file, so a changed space, line order or line end fails as surely as a wrong
// value.
TEST(ConfigurationFile, WritesTheThirtyFiveLines) {
  Drive d;
  // Every option shows up in the text below: divisor 12 as 1843200 / 192 = 9600, vector 0B as
  // IRQ3, both flow flags as BOTH. The 19-character password with its quotes takes 21 columns, the
  // most that still leaves a space before the descriptions' column.
  d.make_programs(
      "--port 2F8 --vector 0B --divisor 12 --password ABCDEFGHIJKLMNOPQRS --flow-cts 1 "
      "--flow-xon 1 --link-modem 0 --no-break 1");
  // The name is typed without an extension and in lower case: ".QD" is added and the typed letters
  // stay, hence "qd.QD". The q leaves without saving.
  Result r = d.run("h\nqd\nq\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(d.file("qd.QD")), crlf({
      "    QUENDAL Remote Access  Configuration File",
      "    Note: Do NOT change the order of these parameters, or delete any lines!",
      "",
      "02F8/IRQ3             Comm. port (\"COMn\" like \"COM1\", or base/interrupt)",
      "9600                  \"Baud\" rate (examples are 2400, 9600, or 19200)",
      "\"COMSPEC\"             Pathname for DOS Command Interpreter (or \"COMSPEC\")",
      "07                    Attribute for normal text (such as help screen)",
      "47/70                 Attribute for file transfer monitoring",
      "4F/0F                 Attribute for pop-up windows",
      "\"devozu %s\\r\"         Host command to send (download) files",
      "\"vezudo\\r\"            Host command to receive (upload) files",
      "0                     Printer (normally 0, 1 or 2)",
      "440                   Frequency of \"bell\" tone (Hz)",
      "100                   Duration of \"bell\" tone (ms)",
      "256                   Block size for file upload (1-256)",
      "8                     Number of block buffers for upload (1-8)",
      "111                   Length of \"break\" (ms)",
      "4000                  Time to wait for first char before timeout (ms)",
      "2000                  Time to wait for subsequent chars in block (ms)",
      "56                    Time to wait between \"typing\" keys (ms)",
      "\"ABCDEFGHIJKLMNOPQRS\" Password to log in to host computer",
      "\"DIRECT\"              Type of link (MODEM, DIRECT, or OTHER)",
      "\"BOTH\"                Flow control (CTS, XON, BOTH or NONE)",
      "\"NO\"                  Send BREAKs to host computer",
      "\"YES\"                 Use BIOS for keyboard input",
      "\"[QD] %s\"             DOS shell prompt format string",
      "\"LRCA\"                Local command shifts (Left, Right, Ctrl, Alt)",
      "\"\"                    Connect command for modem.  Eg \"ATDT %s\\r\" or \"ATH0\\r\"",
      "\"\"                    Disconnect command for modem.  Eg \"ATH0\\r\"",
      "",
      "    Each of the remaining lines must contain 3 strings and a number.",
      "    The first string is the trigger string to search for.",
      "    The second string is the response to be sent after finding the trigger.",
      "    The third string is the response to be sent after timeout.",
      "    The number is the time to wait before timeout (in ms).",
  }));
}

// The lines filled from the settings, as the menu's unsaved edits leave them.
TEST(ConfigurationFile, FieldsFollowTheSettingsBeingEdited) {
  // One set of program options, the menu input that changes them and the lines to look at. Only
  // the start of a line is given, so the rest of its description is left to the full comparison
  // above.
  struct Case {
    const char* options;
    const char* edits;  // menu input before H
    // The first case has a 22-character password: quoted it takes 24 columns, overruns the
    // descriptions' column and still gets one space after it. Its vector 50 belongs to no IRQ and
    // is written as bare digits.
    std::vector<std::pair<int, std::string>> lines;  // 1-based line number, text
  } cases[] = {
      {"--vector 50 --password 0123456789ABCDEFGHIJKL --flow-cts 0 --flow-xon 0 --link-modem 1",
       "",
       {{4, "03F8/50               Comm. port"},
        {18, "2000                  Time to wait for first"},
        {19, "500                   Time to wait for subsequent"},
        {21, "\"0123456789ABCDEFGHIJKL\" Password to log in to host computer"},
        {22, "\"MODEM\"               Type"},
        {23, "\"NONE\"                Flow"},
        {24, "\"YES\"                 Send"}}},
      {"--flow-cts 0 --flow-xon 1 --password ''", "d\n115200\n",
       {{5, "115200                \"Baud\""},
        {21, "\"\"                    Password to log in"},
        {23, "\"XON\"                 Flow"}}},
      {"--flow-cts 1 --flow-xon 0", "", {{23, "\"CTS\"                 Flow"}}},
      {"--port 2E8 --vector 72", "", {{4, "02E8/IRQ10            Comm. port"}}},
      {"", "a\n2\n0\n", {{4, "02F8/IRQ3             Comm. port"}}},
  };
  // Each case gets its own drive, so no file or setting carries over from the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Drive d;
    d.make_programs(c.options);
    // The edits come before h and are never saved, which shows that the file is made from the
    // settings in memory. SITE.CFG already has an extension and gets no other.
    Result r = d.run(std::string(c.edits) + "h\nSITE.CFG\nq\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string file = read_file(d.file("SITE.CFG"));
    std::vector<std::string> lines;
    for (size_t at = 0; at < file.size();) {
      // A last line without CR LF finds no end and fails here instead of being passed over.
      size_t end = file.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      lines.push_back(file.substr(at, end - at));
      at = end + 2;
    }
    // Has to stop the test on a wrong count, since the loop below indexes by line number without a
    // check.
    ASSERT_EQ(lines.size(), 35u);
    for (const auto& [n, text] : c.lines)
      EXPECT_EQ(lines[size_t(n - 1)].substr(0, text.size()), text) << "line " << n;
  }
}

TEST(ConfigurationFile, NameAndOverwriteRules) {
  Drive d;
  d.make_programs();
  write_file(d.file("OLD.QD"), "keep me");
  // A.B.C is used as it is; OLD exists: n keeps it; an empty name writes nothing; a
  // path with backslashes is taken as typed.
  fs::create_directory(d.file("SUB"));
  // Four uses of h in one run: a name with dots, an existing file declined with n, an empty name,
  // and a path whose X gets ".QD".
  Result r = d.run("h\nA.B.C\nh\nOLD\nn\nh\n\nh\nSUB\\X\nq\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(d.file("A.B.C")));
  EXPECT_EQ(read_file(d.file("OLD.QD")), "keep me");
  EXPECT_TRUE(fs::exists(d.c() / "SUB" / "X.QD"));
  const Screen* q = r.first_with("Overwrite existing file?");
  ASSERT_NE(q, nullptr);
  EXPECT_AT(*q, 3, 2, "QUENDAL Simplified Setup");
  EXPECT_AT(*q, 3, 4, "Overwrite existing file? (y/n): ");
  EXPECT_AT(*q, 62, 5, "#");
  const Screen* e = r.first_with(".QD File Name");
  ASSERT_NE(e, nullptr);
  EXPECT_AT(*e, 3, 2, "QUENDAL  Program .QD File Name (eg QD.QD) Selection");

  // y overwrites.
  Result again = d.run("h\nOLD\ny\nq\n");
  EXPECT_EQ(again.status, 0);
  // Four spaces and "QUEN" open the file's first line, so the old "keep me" has been replaced.
  EXPECT_EQ(read_file(d.file("OLD.QD")).substr(0, 8), "    QUEN");
}

TEST(ConfigurationFile, CreationFailureAndTheSaveWarning) {
  Drive d;
  d.make_programs();
  write_file(d.file("MODEM.TXT"), "ATZ\r\n");
  write_file(d.file("OLD.QD"), "keep me");
  // Declining the overwrite and a failed creation count as no file written, so the
  // first S warns; the second saves.
  Result r = d.run("h\nOLD\nn\nh\nNODIR\\X.QD\n" + kEsc + "s\n" + kEsc + "s\n", "", "MODEM.TXT");
  // A .QD file that cannot be created does not count as a failed save, so the status stays 0.
  ASSERT_EQ(r.status, 0) << r.err;
  // The notices come out one after the other with no line end between them. The warning stands
  // here once although S was given twice, so the second S did not repeat it.
  EXPECT_EQ(r.out, "Could not create 'NODIR\\X.QD'You likely should create a consistent .QD file.");

  // With a file written, S saves at once.
  Drive d2;
  d2.make_programs();
  write_file(d2.file("MODEM.TXT"), "ATZ\r\n");
  // Taken after MODEM.TXT is written, so that file is not itself the difference found below.
  auto before = d2.snapshot();
  Result r2 = d2.run("h\nQD\ns\n", "", "MODEM.TXT");
  ASSERT_EQ(r2.status, 0) << r2.err;
  // No output means no notice at all: one written file is enough to skip the warning.
  EXPECT_EQ(r2.out, "");
  EXPECT_NE(d2.snapshot(), before);
}

TEST(ConfigurationFile, AFullDiskLeavesNoFileAndSaysSo) {
  Drive d;
  d.make_programs();
  write_file(d.file("MODEM.TXT"), "ATZ\r\n");
  write_file(d.file("OLD.QD"), "keep me");
  // The limit is below the file's size, so the writing starts but cannot be completed.
  d.max_file_size = 1500;  // the file has about 2,400 bytes
  // Neither counts as a file written, so S warns.
  Result r = d.run("h\nQD\n" + kEsc + "h\nOLD\ny\n" + kEsc + "s\n" + kEsc + "q\n", "", "MODEM.TXT");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Could not create 'QD.QD'Could not create 'OLD.QD'"
                   "You likely should create a consistent .QD file.");
  // A file cut off at the limit must not stay behind under the chosen name.
  EXPECT_FALSE(fs::exists(d.file("QD.QD")));
  // The overwrite was answered with y, yet the old content has to survive when the new file cannot
  // be completed.
  EXPECT_EQ(read_file(d.file("OLD.QD")), "keep me");
  // No file whose name begins with ".~" may be left over; rfind from position 0 returns 0 only for
  // such a prefix.
  for (const auto& e : fs::directory_iterator(d.c()))
    EXPECT_NE(e.path().filename().string().rfind(".~", 0), 0u) << e.path();
}

}  // namespace

namespace {

using namespace qdsetup_test;

// Console keys: Enter and Esc give the question's default (No); the notice takes
// nothing but Esc.
TEST(ConsoleKeys, QuestionDefaultsAndNoticeEsc) {
  // The first Enter ends the file name; the keys after it answer the overwrite question. In the
  // third case x is no answer, and the question waits for the n.
  struct Case {
    const char* keys;
    bool overwritten;
  } cases[] = {
      {"h \"OLD\" Enter Enter q", false},
      {"h \"OLD\" Enter Esc q", false},
      {"h \"OLD\" Enter x n q", false},
      {"h \"OLD\" Enter Y q", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Drive d;
    d.make_programs();
    write_file(d.file("OLD.QD"), "keep me");
    // The typed input is empty here: the keys come through the fourth argument instead.
    Result r = d.run("", "", "", c.keys);
    EXPECT_EQ(r.status, 0) << r.err;
    // Any content other than "keep me" counts as overwritten.
    EXPECT_EQ(read_file(d.file("OLD.QD")) != "keep me", c.overwritten);
  }
  Drive d;
  d.make_programs();
  // A rate of 1 is below the minimum of 2 and brings up the notice. The x and Enter that follow
  // must not close it, and Snap records the screen before Esc does.
  Result r = d.run("", "", "", "d \"1\" Enter x Enter Snap Esc q");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "A \"baud\" rate must be from 2 to 230400; 1 is not used");
  // The notice is still up at the Snap after x and Enter; Esc leads back to the main
  // screen (then q, and the cursor goes to the last row).
  ASSERT_GE(r.screens.size(), 3u);
  // Counted from the end, so screens drawn earlier do not matter: the snapped notice, the main
  // screen after Esc, then the final one.
  const Screen& snapped = r.screens[r.screens.size() - 3];
  EXPECT_TRUE(snapped.contains("Setup Notice:")) << snapped.header;
  EXPECT_TRUE(r.screens[r.screens.size() - 2].contains("Simplified Setup"));
  // The header counts from 0, so the program's closing move to column 1, row 25 reads as 0,24.
  EXPECT_NE(r.screens.back().header.find("cursor=0,24"), std::string::npos);
}

}  // namespace
