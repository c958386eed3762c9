// Printing on the real binary, into a printer port that the machine maps to a file (or a
// command): margins, line breaks at the right margin, pages, the form feed question,
// Cancel, the printer setup dialog, and printers that fail.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"

namespace corvanda_test {
namespace {

// A run that prints DOC.TXT through LPT1, mapped to a file beside the drive; the
// printer's bytes come back.
struct Printout {
  Result run;
  std::string bytes;
};

Printout Print(const std::string& text, const std::string& keys, Machine m = {}) {
  Drive d;
  d.write("DOC.TXT", text);
  const std::string printer = d.beside("printer.out");
  if (m.devices.empty()) m.devices = "LPT1 = " + printer + "\n";
  Printout p;
  p.run = d.run(keys, {"DOC.TXT"}, m);
  p.bytes = qtest::read_file(printer);
  return p;
}

// The slider polls the keyboard while it prints: a Wait keeps the answer for the
// question that comes after it.
const char kPrintNoFormFeed[] = "Alt+F p Wait(5000) n";

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
  return n;
}

TEST(CorvandaPrinting, ALongLineContinuesAfterTheLeftMarginAgain) {
  const std::string line = std::string(64, 'a') + std::string(36, 'b');
  const std::string printed = "      " + std::string(64, 'a') + "\r\n      " + std::string(36, 'b') + "\r\n      end";
  // The last line ends on the printer as it ends in the file.
  for (const char* last : {"\r\n", ""}) {
    Printout p = Print(line + "\r\nend" + last, kPrintNoFormFeed);
    EXPECT_EQ(p.run.status, 125) << p.run.err;
    EXPECT_EQ(p.bytes, printed + last) << "ending " << (*last ? "with a break" : "without");
    EXPECT_NE(p.run.first_with("Form Feed?"), nullptr);
  }
}

TEST(CorvandaPrinting, PagesBreakAtTheBottomMarginAndStartAtTheTopMargin) {
  std::string text;
  for (int i = 1; i <= 120; ++i) text += "L" + std::to_string(i) + "\r\n";
  Printout p = Print(text, "Alt+F p Wait(5000) y");
  ASSERT_EQ(Count(p.bytes, "\f"), 3u) << "two page breaks and the form feed asked for";
  EXPECT_EQ(p.bytes.back(), '\f');
  size_t first = p.bytes.find('\f'), second = p.bytes.find('\f', first + 1);
  std::string page1 = p.bytes.substr(0, first), page2 = p.bytes.substr(first + 1, second - first - 1);
  EXPECT_EQ(Count(page1, "\r\n"), 55u);
  EXPECT_TRUE(page1.rfind("      L55\r\n") == page1.size() - 11) << "the first page ends with line 55";
  // Three empty lines of top margin, then 52 lines of text.
  EXPECT_EQ(page2.substr(0, 17), "\r\n\r\n\r\n      L56\r\n");
  EXPECT_EQ(Count(page2, "\r\n"), 3u + 52u);
  EXPECT_NE(page2.find("L107\r\n"), std::string::npos);
  EXPECT_EQ(page2.find("L108"), std::string::npos);
}

TEST(CorvandaPrinting, PrinterSetupShowsAndChangesTheOptions) {
  // The port typed is cut to four characters; the top margin goes above the bottom one,
  // so after the first page no page breaks any more.
  std::string text;
  for (int i = 1; i <= 130; ++i) text += "x\r\n";
  Machine m;
  Drive d;
  d.write("DOC.TXT", text);
  m.devices = "COM2 = " + d.beside("com2.out") + "\n";
  Result r = d.run(
      "Alt+F r Snap Alt+P \"Com2xyz\" Alt+T Home Down Down Down Down Down Down Enter "
      "Alt+F p Wait(5000) n Alt+F r Snap Esc",
      {"DOC.TXT"}, m);
  const Screen* setup = r.first_with("Printer Setup");
  ASSERT_NE(setup, nullptr) << r.err;
  for (const char* shown : {"Lpt1", "  6", " 70", "  3", " 55"})
    EXPECT_TRUE(setup->contains(shown)) << shown;
  std::string out = qtest::read_file(d.beside("com2.out"));
  ASSERT_EQ(Count(out, "\f"), 1u) << "only the first page breaks";
  size_t feed = out.find('\f');
  EXPECT_EQ(Count(out.substr(0, feed), "\r\n"), 55u);
  std::string top;
  for (int i = 0; i < 60; ++i) top += "\r\n";
  EXPECT_EQ(out.substr(feed + 1, top.size() + 7), top + "      x");
  bool kept = std::any_of(r.screens.begin(), r.screens.end(), [](const Screen& s) {
    return s.contains("Printer Setup") && s.contains("Com2 ") && s.contains("Top:        60");
  });
  EXPECT_TRUE(kept) << "the setup shows the new values the next time";
}

TEST(CorvandaPrinting, CancelInThePrinterSetupChangesNothing) {
  Printout p = Print("x\r\n", "Alt+F r Alt+P \"Com3\" Alt+T Home Esc Alt+F r Snap");
  const Screen& s = p.run.last();
  EXPECT_TRUE(s.contains("Printer Setup")) << p.run.err;
  EXPECT_TRUE(s.contains("Lpt1") && !s.contains("Com3"));
  EXPECT_TRUE(s.contains("Top:         3"));
}

TEST(CorvandaPrinting, AnEmptyDocumentStillAsksForTheFormFeed) {
  Printout p = Print("", "Alt+F p Wait(5000) y");
  EXPECT_NE(p.run.first_with("Form Feed?"), nullptr) << p.run.err;
  EXPECT_EQ(p.bytes, "\f");
}

TEST(CorvandaPrinting, CancelStopsPrintingAndTheQuestionStillComes) {
  Printout p = Print(std::string(100, 'z') + "\r\n", "Alt+F p Esc Wait(5000) n");
  EXPECT_NE(p.run.first_with("Form Feed?"), nullptr) << p.run.err;
  EXPECT_LT(Count(p.bytes, "z"), 100u);
  EXPECT_EQ(p.run.status, 125);
}

TEST(CorvandaPrinting, PrintersThatCannotBeOpenedOrFailSaySo) {
  struct Case {
    std::string devices;
    const char* message;
    int full_disk_kb = 0;
  } cases[] = {
      {"LPT1 = /no/such/dir/printer\n", "Cannot open printer file"},
      {"LPT1 = | no-such-command-here\n", "Cannot open printer file"},
      {"LPT1 = | false\n", "Printing to Lpt1 failed."},
      {"", "Printing to Lpt1 failed.", 1},  // the printer file fills the disk
  };
  for (const Case& c : cases) {
    Machine m;
    m.devices = c.devices;
    m.full_disk_kb = c.full_disk_kb;
    Drive d;
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "pp\r\n";
    d.write("DOC.TXT", lines);
    if (m.devices.empty()) m.devices = "LPT1 = " + d.beside("printer.out") + "\n";
    Result r = d.run("Alt+F p Wait(5000) n Wait(5000) Snap Enter \"still \"", {"DOC.TXT"}, m);
    EXPECT_NE(r.first_with(c.message), nullptr) << c.devices << c.message << r.err;
    EXPECT_TRUE(r.last().contains("still pp")) << c.devices << ": the document has the keys";
  }
}

TEST(CorvandaPrinting, NoPortSetSaysNoPrinterSelected) {
  Printout p = Print("x\r\n", "Alt+F r Alt+P Del Enter Alt+F p Snap Enter");
  EXPECT_NE(p.run.first_with("No printer selected"), nullptr) << p.run.err;
  EXPECT_EQ(p.bytes, "");
}

}  // namespace
}  // namespace corvanda_test
