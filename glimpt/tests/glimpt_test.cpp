// glimpt as a user runs it: the gray-scale dialog on the console, then resident at the
// idle DOS prompt of a headless machine, popped up with Ctrl+Period from the key script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/run_program.h"
#include "platform/testing/temp_drive.h"

namespace {

constexpr const char* kHeader = "\x1b&l6C\x1b&l8D\x1b(10U\x1b(s0p16.67h8.5v0s0b0T\r\n";
constexpr const char* kTrailer = "\x1b&l0O\x1b(8U\x1b(s1p10v0s0b4101T";

std::string shading(int count, int level) {
  return "\x1b&f0S\x1b&a-" + std::to_string(count) + "C\x1b*p-30Y\x1b*c" + std::to_string(level) +
         "g40b" + std::to_string(18 * count) + "A\x1b*c2P\x1b&f1S";
}

const std::string kDialog =
    "\n  Gray scale defaults:"
    "\n     0. Black   45%\n     1. Blue    45%\n     2. Green   30%\n     3. Cyan    15%"
    "\n     4. Red     45%\n     5. Magenta 15%\n     6. Brown   30%\n     7. White   0%"
    "\n\nEnter number of a color to change,\nEsc to return to defaults,\nOr Enter to accept "
    "settings\n...";
const std::string kResident =
    "\n\nHot key is Control+Period\n\nGlimpt 1.00 is now available.  F10 when active to remove..";

// A screen of two rows: "AB" white on blue, then "C" black on white and "D" dark gray
// on black.
const std::string kText = "AB\nCD\n";
const std::string kAttrs = "1F1F\n7008\n";

struct Glimpt {
  qtest::TempDrive d{"glimpt-test"};
  qtest::Run run(const std::vector<std::string>& args, const std::string& keys,
                 const std::string& program = qtest::built_program("glimpt")) {
    qtest::write_file(d.beside("screen.txt"), kText);
    qtest::write_file(d.beside("screen.attr"), kAttrs);
    qtest::write_file(d.key_script(), keys + "\n");
    qtest::write_file(d.machine_file(),
                      "[machine]\nclock = virtual\ndisplay = headless\n"
                      "[drives]\nC = " + d.root + "\ncurrent = C\n"
                      "[screen]\ntext = screen.txt\nattrs = screen.attr\n"
                      "[keyboard]\nscript = keys.txt\n"
                      "[log]\nscreen = screen.log\nattributes = yes\n");
    qtest::Command c;
    c.program = program;
    c.args = args;
    c.cwd = d.root;
    c.env["QUENDAL_MACHINE"] = d.machine_file();
    c.screen_log = d.screen_log();
    return qtest::run_program(c);
  }
};

TEST(GlimptDialog, AcceptingAtOnceKeepsTheDefaultsAndGoesResident) {
  Glimpt g;
  qtest::Run r = g.run({}, "Enter");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kDialog + kResident);
}

TEST(GlimptDialog, ChangingLevels) {
  struct Case {
    const char* keys;
    std::vector<std::string> shown;  // in this order in the output
  } cases[] = {
      // Cyan walks from 15 through the allowed levels round to 2.
      {"\"3\" Space Space Space Space Space Space Space Enter Enter",
       {"3\n  Cyan:\n  Sp = change, Esc = quit, Enter = accept\n"
        "\r 15%\r 30%\r 45%\r 70%\r 90%\r100%\r  0%\r  2%",
        "3. Cyan    2%"}},
      // Esc in the change keeps the level; a key of no colour rings the bell.
      {"\"1\" Space Esc \"9\" x Enter", {"\r 45%\r 70%", "1. Blue    45%", "9\a", "x\a"}},
      // Esc in the list brings the defaults back.
      {"\"0\" Space Enter Esc Enter", {"0. Black   70%", "0. Black   45%"}},
  };
  for (const Case& c : cases) {
    Glimpt g;
    qtest::Run r = g.run({}, c.keys);
    EXPECT_EQ(r.status, 0) << c.keys << r.err;
    size_t at = 0;
    for (const std::string& text : c.shown) {
      size_t found = r.out.find(text, at);
      EXPECT_NE(found, std::string::npos) << c.keys << ": " << text << " in\n" << r.out;
      if (found != std::string::npos) at = found + text.size();
    }
  }
}

TEST(GlimptCapture, ATwoByTwoRegionAsShadedPcl) {
  Glimpt g;
  qtest::Run r = g.run({}, "Enter Ctrl+. Wait(100) F2 Right Down Enter");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(g.d.read("SCREEN.000"),
            std::string(kHeader) + "AB" + shading(2, 45) + "\r\n" + "C\xDB" + shading(1, 45) +
                "\r\n" + kTrailer);
  EXPECT_FALSE(g.d.exists("SCREEN.001"));
}

TEST(GlimptCapture, WhiteAndLevelZeroAreNotShaded) {
  Glimpt g;
  // White set to 45 and Black to 0: neither shades; blue keeps its 45.
  qtest::Run r = g.run({}, "\"7\" Space Space Space Space Space Enter "
                           "\"0\" Space Space Space Space Enter Enter "
                           "Ctrl+. Wait(100) F2 Right Down Enter");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("7. White   45%"), std::string::npos) << r.out;
  EXPECT_EQ(g.d.read("SCREEN.000"), std::string(kHeader) + "AB" + shading(2, 45) + "\r\n" +
                                        "C\xDB\r\n" + kTrailer);
}

TEST(GlimptCapture, PlainTextFromTheGivenNumberOn) {
  Glimpt g;
  qtest::Run r = g.run({"7", "-plain"}, "Ctrl+. Wait(100) F2 Right Down Enter "
                                        "Ctrl+. Wait(100) F2 Down Enter");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kResident) << "no dialog with -PLAIN";
  EXPECT_EQ(g.d.read("SCREEN.007"), "AB\r\nC\xDB\r\n");
  EXPECT_EQ(g.d.read("SCREEN.008"), "A\r\nC\r\n");
}

TEST(GlimptCapture, AcceptingBeforeAnyMoveWritesNothingAndLeavesNoHighlight) {
  Glimpt g;
  qtest::Run r = g.run({"-PLAIN"}, "Ctrl+. Wait(100) F2 Enter Ctrl+. Wait(100) F2 F2 Esc "
                                   "Ctrl+. Wait(100) Right F2 Down Enter");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(g.d.read("SCREEN.000"), "B\r\n\xDB\r\n") << "the number did not advance";
  EXPECT_FALSE(g.d.exists("SCREEN.001"));
  EXPECT_EQ(r.last().attr(0, 0), 0x1F);
  EXPECT_EQ(r.last().attr(1, 0), 0x1F);
  EXPECT_EQ(r.last().attr(1, 1), 0x08);
}

TEST(GlimptCapture, MarkingShowsOnTheScreenAndGoesAway) {
  Glimpt g;
  qtest::Run r = g.run({"-PLAIN"}, "Ctrl+. Wait(100) F2 Right Snap Enter");
  EXPECT_EQ(r.status, 0) << r.err;
  const qtest::Snapshot* marked = nullptr;
  for (const qtest::Snapshot& s : r.screens)
    if (s.attr(0, 0) == (0x1F ^ 0x77)) marked = &s;
  ASSERT_NE(marked, nullptr);
  EXPECT_EQ(marked->attr(1, 0), 0x1F ^ 0x77);
  EXPECT_EQ(marked->attr(2, 0), 0x07);
  EXPECT_EQ(r.last().attr(0, 0), 0x1F);
}

TEST(GlimptCapture, TheWholeScreenRewritesOneFile) {
  Glimpt g;
  qtest::Run r = g.run({"-ALL", "-PLAIN", "4"}, "Ctrl+. Wait(100) Ctrl+. Wait(100)");
  EXPECT_EQ(r.status, 0) << r.err;
  std::string expected = "AB" + std::string(78, ' ') + "\r\nCD" + std::string(78, ' ') + "\r\n";
  for (int row = 2; row < 25; ++row) expected += std::string(80, ' ') + "\r\n";
  EXPECT_EQ(g.d.read("SCREEN.004"), expected);
  EXPECT_FALSE(g.d.exists("SCREEN.005"));
}

TEST(GlimptCapture, TheHotKeyInsideThePopupDoesNothingSpecial) {
  Glimpt g;
  // Had the hot key inside asked for another pop-up, it would come in the Wait and the
  // keys after it would write SCREEN.001.
  qtest::Run r = g.run({"-PLAIN"}, "Ctrl+. Wait(100) F2 Ctrl+. Right Enter Wait(200) F2 Right Enter");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(g.d.read("SCREEN.000"), "AB\r\n");
  EXPECT_FALSE(g.d.exists("SCREEN.001")) << "no second pop-up came after the first";
}

TEST(GlimptCapture, KeysBeforeThePopupStartsAreDiscarded) {
  Glimpt g;
  // F2 comes before the next timer tick: it is swallowed, so nothing is marked.
  qtest::Run r = g.run({"-PLAIN"}, "Ctrl+. F2 Wait(100) Right Enter");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(g.d.exists("SCREEN.000"));
}

TEST(GlimptCapture, MarkingWithTheMouse) {
  Glimpt g;
  // A hand takes its time between the steps; the capture polls the mouse meanwhile.
  qtest::Run r = g.run({"-PLAIN"}, "Ctrl+. Wait(100) Press(1,0) Wait(20) Drag(0,1) Wait(20) "
                                   "Release(0,1) Wait(20) RightClick(5,5)");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(g.d.read("SCREEN.000"), "AB\r\nC\xDB\r\n");
}

TEST(GlimptRemoval, F10RemovesTheResidentCopy) {
  Glimpt g;
  qtest::Run r = g.run({"-PLAIN"}, "Ctrl+. Wait(100) F10 Ctrl+. Wait(100) F2 Right Enter");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(g.d.exists("SCREEN.000")) << "the second hot key found nobody";
  EXPECT_EQ(r.out.find('\a'), std::string::npos) << "removed without a bell";
}

TEST(GlimptRemoval, RefusedWithABellWhileAnotherProgramHookedInAfter) {
  Glimpt g;
  qtest::Run r = g.run({"-PLAIN"}, "Wait(100) Ctrl+. Wait(100) F10 Ctrl+. Wait(100) F2 Right Enter",
                       LATER_RESIDENT_PROBE);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find('\a'), std::string::npos) << "the bell";
  EXPECT_EQ(g.d.read("SCREEN.000"), "AB\r\n") << "still resident and usable";
}

}  // namespace
