// The help window on the real binary: F1 and the Help menu, the size of the box, links,
// pop-up definitions, the history buttons, both forms of the database, bad databases.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness.h"

namespace corvanda_test {
namespace {

// Compiles `text` with the help compiler into C:\MENU\Corvanda.hlp.
void InstallCompiled(const Drive& d, const std::string& text) {
  CompileHelp(d, text, "MENU/Corvanda.hlp");
}

// copy_file throws if the target already exists, so this can run only once for each Drive and not
// after another helper has put a Corvanda.hlp there.
void InstallShipped(const Drive& d) {
  std::filesystem::copy_file(std::string(QUENDAL_BIN) + "/Corvanda.hlp", d.host("MENU/Corvanda.hlp"));
}

// The help window's frame on a screen: found by its title.
struct Box {
  // The defaults stand for "not found". A frame whose lower left corner is missing keeps its left,
  // top and width but has height 0, so a size check on it fails rather than passing by accident.
  int left = -1, top = -1, width = 0, height = 0;
};
Box FrameOf(const Screen& s, const std::string& title) {
  Box b;
  int title_col, row = s.find(title, &title_col);
  if (row < 0) return b;
  std::u32string cells = s.cells(row);
  // Searching backwards from the title picks the nearest corner to its left, which matters when
  // another box starts further left on the same row. If there is none, left is npos, the next
  // search yields npos too, and the check below covers both.
  size_t left = cells.rfind(U'╔', size_t(title_col));
  size_t right = cells.find(U'╗', left);
  if (left == std::u32string::npos || right == std::u32string::npos) return b;
  b.left = int(left);
  b.top = row;
  // Both corner cells count: corners in columns 17 and 61 give 61 - 17 + 1 = 45.
  b.width = int(right - left + 1);
  // The height comes from following the left edge down to the first lower corner in that same
  // column. Rows may be shorter than that column, hence the size test before indexing.
  for (int r = row + 1; r < int(s.rows.size()); ++r)
    if (s.cells(r).size() > left && s.cells(r)[left] == U'╚') {
      b.height = r - row + 1;
      break;
    }
  return b;
}

// The text box inside: its frame starts one row and one column into the client area.
Box TextBoxOf(const Screen& s, const Box& dialog) {
  Box b;
  // One row for the dialog's frame and one more inside the client area make 2; the column is
  // offset in the same way. A Box still at its defaults comes back if no upper left corner is at
  // exactly that cell.
  int row = dialog.top + 2;
  std::u32string cells = s.cells(row);
  size_t left = size_t(dialog.left + 2);
  if (cells.size() <= left || cells[left] != U'╔') return b;
  size_t right = cells.find(U'╗', left);
  b.left = int(left);
  b.top = row;
  b.width = int(right - left + 1);
  for (int r = row + 1; r < int(s.rows.size()); ++r)
    if (s.cells(r)[left] == U'╚') {
      b.height = r - row + 1;
      break;
    }
  return b;
}

// A help window is up with `title` in its frame's top row.
bool ShowsHelpTitled(const Screen& s, const std::string& title) {
  // The frame's corner and the title must be on one row, so a title that only occurs in the help
  // text does not count. The spaces around the title stop "New" from matching inside a longer
  // word.
  for (const std::string& row : s.rows)
    if (row.find("╔≡") != std::string::npos && row.find(" " + title + " ") != std::string::npos) return true;
  return false;
}

// Builds one topic of the text form: the name in angle brackets, the optional neighbour links, the
// title, the body. `neighbours` and `body` must bring their own final newline, or the next line
// would run into them. The caller adds the closing <end>.
std::string Topic(const std::string& name, const std::string& title, const std::string& body,
                  const std::string& neighbours = "") {
  return "<" + name + ">\n" + neighbours + title + "\n" + body;
}

TEST(CorvandaHelp, BoxSizeFollowsTheWidestLineAndTheHeight) {
  struct Case {
    int widest, lines, rows;
    int box_width, box_height, text_width, text_height;
  } cases[] = {
      {30, 3, 25, 45, 10, 40, 5},    // the smallest box: 45 and 40 columns
      {50, 3, 25, 57, 10, 53, 5},    // 50 characters and the line feed, + 6 and + 2
      {20, 40, 25, 45, 22, 40, 17},  // at most the rows - 10 lines at once
      {20, 40, 50, 45, 47, 40, 42},
      {150, 3, 25, 80, 10, 76, 5},   // a line wider than the screen: the box stays on it
  };
  // The expected heights follow from the lines shown: two frame rows make the text box, and five
  // more rows the dialog. So 3 lines give 5 and 10; 40 lines on 25 rows are cut to 15, giving 17
  // and 22.
  for (const Case& c : cases) {
    Drive d;
    // The widest line is the first of the `lines` lines, so the loop starts at 1. The filler lines
    // are at most 7 characters and never decide the width.
    std::string body = std::string(size_t(c.widest), 'w') + "\n";
    for (int i = 1; i < c.lines; ++i) body += "line " + std::to_string(i) + "\n";
    d.write("MENU/Corvanda.TXT", Topic("HelpHelp", "Sized", body) + "<end>\n");
    Machine m;
    m.rows = c.rows;
    Result r = d.run("Alt+H h", {}, m);
    const Screen* s = r.first_with("Sized");
    ASSERT_NE(s, nullptr) << c.widest << " " << r.err;
    Box box = FrameOf(*s, "Sized");
    EXPECT_EQ(box.width, c.box_width) << c.widest << "x" << c.lines;
    EXPECT_EQ(box.height, c.box_height) << c.widest << "x" << c.lines;
    Box text = TextBoxOf(*s, box);
    EXPECT_EQ(text.width, c.text_width) << c.widest << "x" << c.lines;
    EXPECT_EQ(text.height, c.text_height) << c.widest << "x" << c.lines;
    int close_col;
    // The buttons are on the row right below the text box: that box starts at top + 2, so with
    // height 5 it ends at top + 6 and Close is on top + 7.
    EXPECT_EQ(s->find("  Close ", &close_col), box.top + 1 + c.text_height + 1);
    // The halving rounds down: a box 57 wide gives 17 / 2 = 8, so the label starts at left + 9,
    // and the smallest box gives left + 3.
    EXPECT_EQ(close_col, box.left + 1 + (c.box_width - 40) / 2);
  }
}

TEST(CorvandaHelp, TextFormCommentsAreNeitherShownNorCounted) {
  Drive d;
  d.write("MENU/Corvanda.TXT",
          "; the help text\r\n<HelpHelp>\r\nCommented\r\none\r\n;hidden remark\r\ntwo\r\n; another\r\nthree\r\n<end>\r\n");
  Result r = d.run("Alt+H h");
  const Screen* s = r.first_with("Commented");
  ASSERT_NE(s, nullptr) << r.err;
  EXPECT_FALSE(s->contains("remark"));
  EXPECT_FALSE(s->contains("another"));
  // Three visible lines plus the seven rows of frames and buttons make 10; if the two remarks
  // within the topic were counted, it would be 12.
  EXPECT_EQ(FrameOf(*s, "Commented").height, 3 + 7);
  int one = s->find("one"), three = s->find("three");
  EXPECT_EQ(three - one, 2);
}

TEST(CorvandaHelp, BothFormsShowTheSameAndTheCompressedOneComesFirst) {
  const std::string text = Topic("HelpHelp", "Either form", "a body line with a [..link]<KeysHelp>\n") +
                           Topic("KeysHelp", "Keys", "k\n") + "<end>\n";
  Drive plain, compiled, both;
  plain.write("MENU/Corvanda.TXT", text);
  InstallCompiled(compiled, text);
  InstallCompiled(both, text);
  // The text file beside the compiled one has a different title, so the title on the screen tells
  // which of the two was read.
  both.write("MENU/Corvanda.TXT", Topic("HelpHelp", "The text form", "x\n"));
  const std::string keys = "Alt+H h Snap Tab Enter";
  Result a = plain.run(keys), b = compiled.run(keys), c = both.run(keys);
  ASSERT_NE(a.first_with("Either form"), nullptr) << a.err;
  EXPECT_EQ(a.first_with("Either form")->rows, b.first_with("Either form")->rows);
  EXPECT_EQ(a.last().rows, b.last().rows);
  // Without this, the comparison above would also hold if the link had been followed in neither
  // form.
  EXPECT_TRUE(b.last().contains("Keys"));
  EXPECT_NE(c.first_with("Either form"), nullptr);
  EXPECT_EQ(c.first_with("The text form"), nullptr);
}

// Two topics in a series, the first with a definition and a link to the second.
const std::string kSeriesTopics =
    Topic("HelpHelp", "First topic",
          "See the [**term]<DefTerm> and the\n[..second topic]<KeysHelp>.\n", "[>>]<KeysHelp>\n") +
    Topic("KeysHelp", "Second topic", "back to [..the first]<HelpHelp>\n", "[<<]<HelpHelp>\n") +
    Topic("DefTerm", "Term", "A term is a word\nwith a meaning.\n");
// The closing line is kept out of kSeriesTopics so that a test can append topics of its own to the
// series.
const std::string kSeries = kSeriesTopics + "<end>\n";

TEST(CorvandaHelp, BackPrevAndNextAreInactiveWhereTheyLeadNowhere) {
  Drive d;
  d.write("MENU/Corvanda.TXT", kSeries);
  Machine m;
  m.attributes = true;
  Result r = d.run("Alt+H h Snap Alt+N Snap Alt+B Snap", {}, m);
  ASSERT_GE(r.screens.size(), 3u) << r.err;
  auto attr_of = [](const Screen& s, const std::string& button) {
    int col, row = s.find(button, &col);
    // All three labels passed in are eight characters long, so col + 7 is the last cell of each. A
    // missing button gives -1, which is no real attribute.
    return row < 0 ? -1 : int(s.attr(col + 7, row));  // a cell that is not the hot letter
  };
  const Screen* first = r.first_with("First topic");
  const Screen* second = r.first_with("Second topic");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const Screen& again = r.last();
  ASSERT_TRUE(again.contains("First topic"));
  // The first topic supplies the two reference colours: it has a next neighbour, and nothing was
  // shown before it to go back to. The inequality that follows keeps the later comparisons from
  // passing on two equal values.
  int active = attr_of(*first, " Next >>"), inactive = attr_of(*first, "  Back  ");
  EXPECT_NE(active, inactive);
  EXPECT_EQ(attr_of(*first, "<< Prev "), inactive);
  EXPECT_EQ(attr_of(*second, "  Back  "), active);
  EXPECT_EQ(attr_of(*second, "<< Prev "), active);
  EXPECT_EQ(attr_of(*second, " Next >>"), inactive);
  EXPECT_EQ(attr_of(again, "  Back  "), inactive);  // Back took the name off the history
}

TEST(CorvandaHelp, HistoryWalksBackThroughWhatWasShown) {
  Drive d;
  d.write("MENU/Corvanda.TXT", kSeries);
  // First, Next to the second, Prev to the first again, then Back twice.
  Result r = d.run("Alt+H h Snap Alt+N Snap Alt+P Snap Alt+B Snap Alt+B Snap Alt+B Snap", {}, {});
  std::vector<std::string> titles;
  for (const Screen& s : r.screens) {
    std::string t = s.contains("First topic") ? "first" : s.contains("Second topic") ? "second" : "";
    // Screens without either title are skipped and repeats are folded into one entry, so the list
    // holds changes of topic only. A refused Back therefore adds nothing.
    if (!t.empty() && (titles.empty() || titles.back() != t)) titles.push_back(t);
  }
  // The last Back finds only the first topic on the history and is refused.
  EXPECT_EQ(titles, (std::vector<std::string>{"first", "second", "first", "second", "first"})) << r.err;
  EXPECT_TRUE(r.last().contains("First topic"));
}

TEST(CorvandaHelp, LinksAreShownWithoutMarkersAndFollowedWithTabAndEnter) {
  Drive d;
  d.write("MENU/Corvanda.TXT", kSeries);
  // The first Tab lands on the definition and the second on the link, so this Enter changes the
  // topic.
  Result r = d.run("Alt+H h Tab Tab Enter");
  const Screen* first = r.first_with("First topic");
  ASSERT_NE(first, nullptr) << r.err;
  EXPECT_TRUE(first->contains("See the term and the"));
  EXPECT_TRUE(first->contains("second topic."));
  EXPECT_FALSE(first->contains("DefTerm"));
  EXPECT_FALSE(first->contains("["));
  EXPECT_TRUE(r.last().contains("Second topic"));
  EXPECT_FALSE(r.last().contains("First topic"));
}

TEST(CorvandaHelp, PopUpDefinitionStaysUntilTheNextKey) {
  Drive d;
  d.write("MENU/Corvanda.TXT", kSeries);
  Result r = d.run("Alt+H h Tab Enter x Snap");
  const Screen* popup = r.first_with("A term is a word");
  ASSERT_NE(popup, nullptr) << r.err;
  EXPECT_TRUE(popup->contains("with a meaning."));
  EXPECT_TRUE(popup->contains("First topic"));
  int col, row = popup->find("A term is a word", &col);
  // The text box is measured on the first screen with the topic, not on `popup`, where the
  // definition lies over part of the box.
  const Screen* first = r.first_with("First topic");
  Box text = TextBoxOf(*first, FrameOf(*first, "First topic"));
  EXPECT_EQ(row, text.top + 2);   // inside the frame, one row below the text box's top
  EXPECT_EQ(col, text.left + 1);
  const Screen& after = r.last();
  EXPECT_FALSE(after.contains("A term is a word"));
  EXPECT_TRUE(after.contains("See the term and the"));
}

TEST(CorvandaHelp, MouseClickShowsADefinitionAndADoubleClickFollowsALink) {
  Drive d;
  d.write("MENU/Corvanda.TXT", kSeries);
  // A first run only finds out where the term and the link are drawn; the runs below click on
  // those cells, which relies on the same drive giving the same layout each time.
  Result probe = d.run("Alt+H h");
  const Screen* s = probe.first_with("First topic");
  ASSERT_NE(s, nullptr) << probe.err;
  int term_col, term_row = s->find("term and", &term_col);
  int link_col, link_row = s->find("second topic.", &link_col);
  auto at = [](int col, int row) { return "(" + std::to_string(col) + "," + std::to_string(row) + ")"; };

  Result click = d.run("Alt+H h Click" + at(term_col + 1, term_row) + " Snap x");
  EXPECT_NE(click.first_with("A term is a word"), nullptr) << click.err;
  EXPECT_FALSE(click.last().contains("A term is a word"));

  // A single click on a link must leave the topic as it is, unlike one on a definition.
  Result once = d.run("Alt+H h Click" + at(link_col + 2, link_row));
  EXPECT_TRUE(once.last().contains("First topic"));
  Result twice = d.run("Alt+H h DoubleClick" + at(link_col + 2, link_row));
  EXPECT_TRUE(twice.last().contains("Second topic")) << twice.err;
}

TEST(CorvandaHelp, ReloadBuildsTheSameIndex) {
  Drive d;
  d.write("MENU/Corvanda.TXT", kSeries);
  Result r = d.run("Alt+H h Snap Esc Alt+H r Alt+H h Snap Alt+N Snap");
  std::vector<const Screen*> shown;
  for (const Screen& s : r.screens)
    if (s.contains("First topic")) shown.push_back(&s);
  ASSERT_GE(shown.size(), 2u) << r.err;
  EXPECT_EQ(shown.front()->rows, shown.back()->rows);
  // Going on to the next topic shows that names are still resolved after the reload, not just that
  // the first topic can be displayed.
  EXPECT_TRUE(r.last().contains("Second topic"));
}

TEST(CorvandaHelp, QuestionMarksAndCaseInTopicNames) {
  Drive d;
  d.write("MENU/Corvanda.TXT", Topic("ID_SAV?", "Saving", "s\n") + Topic("file", "Files", "f\n") + "<end>\n");
  // Alt+F opens the menu on New, so two Downs reach Save.
  Result save = d.run("Alt+F Down Down F1");
  EXPECT_NE(save.first_with("Saving"), nullptr) << save.err;
  Result file = d.run("F10 F1");
  EXPECT_NE(file.first_with("Files"), nullptr) << file.err;
}

TEST(CorvandaHelp, F1InADialogFallsBackToTheDialogsTopic) {
  Drive d;
  // With the shipped help, the same keys show the topic of the Title field. Here only the dialog's
  // own topic exists, so F1 has to fall back to it.
  d.write("MENU/Corvanda.TXT", Topic("Display", "About the display", "d\n") + "<end>\n");
  Result r = d.run("Alt+O d F1");
  EXPECT_NE(r.first_with("About the display"), nullptr) << r.err;
}

TEST(CorvandaHelp, ShippedHelpAnswersF1Everywhere) {
  struct Case {
    const char* keys;
    const char* title;
  } cases[] = {
      {"F10 F1", "The File menu"},    {"Alt+F F1", "New"},
      {"Alt+F Down Down F1", "Save"}, {"Alt+O d F1", "Title"},
      {"Alt+F o F1", "Filename"},     {"Alt+F n Alt+- F1", "Restore"},
      {"Alt+X F1", "OK"},        {"Alt+H i", "Help index"},
      {"Alt+H b", "Background and general information"},
      {"F1", "The Duduvu Revide Vodi menu"},  // the application window's own help
      {"Alt+F n F1", "Editing a document"},   // a document window's
      {"Alt+V c F1", "Editing a document"},   // the chat's windows are documents
  };
  Drive d;
  InstallShipped(d);
  for (const Case& c : cases) {
    Result r = d.run(c.keys);
    EXPECT_TRUE(ShowsHelpTitled(r.last(), c.title)) << c.keys << "\n" << r.err;
  }
}

// The index is read once the first screen is out; a message the command line brings up
// before then has its help all the same.
TEST(CorvandaHelp, F1AnswersInAMessageBeforeTheMenuIsUp) {
  Drive d;
  InstallShipped(d);
  d.mkdir("SUB");
  // SUB is a directory, so naming it on the command line brings up the message. Its OK button has
  // the focus, which is why the help is titled "OK".
  Result r = d.run("Snap F1", {"SUB"});
  const Screen* message = r.first_with("is not a file");
  ASSERT_NE(message, nullptr) << r.err;
  EXPECT_TRUE(ShowsHelpTitled(r.last(), "OK")) << r.err;
}

TEST(CorvandaHelp, HelpWhileTheHelpWindowIsUpIsIgnored) {
  Drive d;
  // Topics for the help window and its text are supplied on purpose: without them, a second help
  // window could be absent merely because there was nothing to show.
  d.write("MENU/Corvanda.TXT", kSeriesTopics + Topic("HelpBox", "Help on the help window", "h\n") +
                                   Topic("ID_HELPTEXT", "Help on the text", "t\n"));
  // One Esc has to be enough to close the help before Alt+X and Y quit the program.
  Result r = d.run("Alt+H h F1 Esc Alt+X Y");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.first_with("First topic"), nullptr);
  EXPECT_EQ(r.first_with("Help on the"), nullptr);
}

TEST(CorvandaHelp, BadDatabasesShowNothingAndHarmNothing) {
  // Low byte first: 258 becomes the bytes 2 and 1. The braces make a two-character string even
  // when a byte is zero, so word(0) is two bytes and not an empty string.
  auto word = [](int w) { return std::string{char(w & 0xFF), char(w >> 8)}; };
  struct Case {
    const char* what;
    // As the labels tell, the second word is the node count, the third the root, and node values
    // follow. With a count of 257, a root of 256 is in range while 400 and 999 are not. In the
    // last case both values of the node are 256 again, so the walk returns to it whatever bits the
    // data holds.
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"header cut short", word(0) + word(258)},
      {"node count under 256", word(0) + word(100) + word(300)},
      {"root out of range", word(0) + word(257) + word(400) + word('a') + word('b')},
      {"node value out of range", word(0) + word(257) + word(256) + word(999) + word('b')},
      {"tree that never reaches a leaf", word(0) + word(257) + word(256) + word(256) + word(256) +
                                             std::string(5000, '\x55')},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write("MENU/Corvanda.hlp", c.file);
    Result r = d.run("Alt+H h F10 F1 Esc Alt+X Y");
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    // This button belongs to the help window, so its absence from every screen means that no such
    // window was opened.
    for (const Screen& s : r.screens) EXPECT_FALSE(s.contains("<< Prev ")) << c.what;
  }
}

}  // namespace
}  // namespace corvanda_test
