// The help database read in-process: the decoder over hand-made trees, the text form,
// the topic index, lookups, the markup; files made by the help compiler; the shipped
// help against every help name the menu asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "corvanda/shell/dialogs.h"
#include "corvanda/shell/help_database.h"
#include "corvanda/shell/menus.h"
#include "harness.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_drive.h"

namespace corvanda {
namespace {

// Low byte first: 258 becomes the bytes 2 and 1. The braces make a string of the two characters;
// parentheses would take them as a count and a fill character.
std::string Word(uint16_t w) { return std::string{char(w & 0xFF), char(w >> 8)}; }

// Header and tree: `nodes` as {value for 1, value for 0}.
std::string Tree(uint16_t root, std::vector<std::array<uint16_t, 2>> nodes, uint16_t count = 0) {
  // Values below 256 are characters and node i of the list has number 256 + i, so the count
  // defaults to 256 plus the nodes; a nonzero count overrides it for broken headers. In kTinyTree
  // the root 257 sends 0 to a and 1 to node 256, which sends 0 to b and 1 to the line feed. Its
  // size is 6 + 2 * 4 = 14 bytes.
  std::string b = Word(0) + Word(count ? count : uint16_t(256 + nodes.size())) + Word(root);
  for (auto& n : nodes) b += Word(n[0]) + Word(n[1]);
  return b;
}

// a = 0, b = 10, line feed = 11.
const std::string kTinyTree = Tree(257, {{'\n', 'b'}, {256, 'a'}});

// The limit of 1000 lines keeps a reader that fails to end from hanging the tests. A longer text
// would be compared only up to there, so test data has to stay below it.
std::vector<std::string> Lines(HelpReader& reader) {
  std::vector<std::string> out;
  std::string line;
  while (reader.ReadLine(line) && out.size() < 1000) out.push_back(line);
  return out;
}

// The lines as decoded four bits at a time, a byte at a time and bit by bit; `same`
// says whether all three agree.
std::vector<std::string> DecodeEachWay(const std::string& file, bool* same) {
  std::vector<std::string> result[3];
  for (int way = 0; way < 3; ++way) {
    HelpMemorySource source(file);
    HelpTree tree;
    if (!ReadHelpTree(source, tree)) return {"(no tree)"};
    // The steps are built from the tree just read, before a reader uses it. The third way has them
    // too, but UseBitWalk makes its reader go bit by bit.
    BuildHelpSteps(tree, way == 1 ? 8 : 4);
    HelpReader reader(source, &tree, tree.TextOffset());
    if (way == 2) reader.UseBitWalk();
    result[way] = Lines(reader);
  }
  *same = result[0] == result[1] && result[1] == result[2];
  return result[0];
}

// A decoded stream yields only lines that a line feed or the length limit completes. Padding makes
// this necessary: the last three zero bits of 0x58 decode as "aaa", which is no text. The text
// form differs and keeps an unfinished last line.
TEST(HelpDecoder, HandMadeTreeDecodesMostSignificantBitFirst) {
  struct Case {
    std::string stream;
    std::vector<std::string> lines;
  } cases[] = {
      {"\x58", {"ab\n"}},                   // 0 10 11, then 000: "aaa" cut off by the end
      {"\x5C\xC0", {"ab\n", "ba\n"}},       // 0 10 11 | 10 0 11
      {"\xFF", {"\n", "\n", "\n", "\n"}},
      {"\x5C", {"ab\n"}},                   // 0 10 11 10 0: "ba" cut off by the end
      {"", {}},
  };
  for (const Case& c : cases) {
    bool same = false;
    EXPECT_EQ(DecodeEachWay(kTinyTree + c.stream, &same), c.lines) << testing::PrintToString(c.stream);
    EXPECT_TRUE(same) << "the steps and the bit walk differ";
  }
}

// In a compressed file a CR goes wherever it stands, also between the two a of the second line;
// the text form drops it only before a line feed.
TEST(HelpDecoder, CarriageReturnsAreDropped) {
  // a = 0, CR = 10, LF = 11: "a CR LF a CR a LF".
  std::string file = Tree(257, {{'\n', '\r'}, {256, 'a'}}) + "\x5A\x60";  // 0 10 11 0 10 0 11, then a's
  bool same = false;
  EXPECT_EQ(DecodeEachWay(file, &same), (std::vector<std::string>{"a\n", "aa\n"}));
  EXPECT_TRUE(same);
}

TEST(HelpDecoder, PositionsNameTheByteAndItsUsedBits) {
  // A position is a byte offset and the bits of that byte already used, with 8 standing for a byte
  // not yet begun. "ab\n" takes 5 bits, giving (start, 5); "ba\n" takes 5 more, and 10 bits are
  // one byte and 2: (start + 1, 2). Steps of 4 or 8 bits can read beyond a line's end, so both
  // widths must still report the exact bit.
  for (int bits : {4, 8}) {
    SCOPED_TRACE(std::to_string(bits) + " bits a step");
    std::string file = kTinyTree + "\x5C\xC0";
    HelpMemorySource source(file);
    HelpTree tree;
    ASSERT_TRUE(ReadHelpTree(source, tree));
    BuildHelpSteps(tree, bits);
    const uint64_t start = kTinyTree.size();
    EXPECT_EQ(tree.TextOffset(), start);
    HelpReader reader(source, &tree, start);
    EXPECT_EQ(reader.Position(), (HelpPosition{start, 8}));
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line));
    HelpPosition second = reader.Position();
    EXPECT_EQ(second, (HelpPosition{start, 5}));
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(reader.Position(), (HelpPosition{start + 1, 2}));
    reader.Seek(second);
    ASSERT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "ba\n");
    // A line that ends on a byte boundary: nothing pending.
    std::string even = kTinyTree + "\x5B";  // 0 10 11 0 11: "ab\n", "a\n"
    HelpMemorySource s2(even);
    ASSERT_TRUE(ReadHelpTree(s2, tree));
    BuildHelpSteps(tree, bits);
    HelpReader r2(s2, &tree, start);
    ASSERT_TRUE(r2.ReadLine(line));
    ASSERT_TRUE(r2.ReadLine(line));
    EXPECT_EQ(r2.Position(), (HelpPosition{start + 1, 8}));
  }
}

// Numbers are checked before decoding walks them: children must lie below the node count, and the
// root must be a node, not a character. With one node the count is 257, so 256 is the only node
// and 258 or 300 lead outside. The last file has 13 of its 14 bytes.
TEST(HelpDecoder, RefusesTreesThatCannotBeDecoded) {
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"empty", ""},
      {"header cut short", Tree(257, {}).substr(0, 5)},
      {"node count under 257", Tree(256, {}, 256)},
      {"node count 255", Tree(256, {}, 255)},
      {"root is a character", Tree('a', {{'a', 'b'}})},
      {"root past the tree", Tree(258, {{'a', 'b'}})},
      {"node value past the tree", Tree(256, {{'a', 300}})},
      {"tree cut short", kTinyTree.substr(0, kTinyTree.size() - 1)},
  };
  for (const Case& c : cases) {
    HelpMemorySource source(c.file);
    HelpTree tree;
    EXPECT_FALSE(ReadHelpTree(source, tree)) << c.what;
  }
}

TEST(HelpDecoder, AStreamThatNeverReachesALeafEndsWithTheFile) {
  // Node 256 loops to itself on a 1 bit: all ones never finish a character.
  std::string file = Tree(256, {{256, 'a'}}) + std::string(1000, '\xFF');
  bool same = false;
  EXPECT_EQ(DecodeEachWay(file, &same), std::vector<std::string>{});
  EXPECT_TRUE(same);
}

// A null tree selects the text form, read from offset 0. The compiler's test takes this reading as
// the expected result.
std::vector<std::string> TextLines(const std::string& text) {
  HelpMemorySource source(text);
  HelpReader reader(source, nullptr, 0);
  return Lines(reader);
}

TEST(HelpTextForm, LinesAsTheTextFormReadsThem) {
  const std::string long_line(200, 'x');
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\n", {"a\n", "b\n"}},
      {"; note\na\n;another\n", {"a\n"}},
      {"a\nlast", {"a\n", "last"}},
      {"a\n\x1A" "b\n", {"a\n"}},
      {"a\rb\n", {"a\rb\n"}},  // only a CR before LF is dropped
      {long_line + "\n", {std::string(159, 'x'), std::string(41, 'x') + "\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextLines(c.text), c.lines) << c.text;
}

// The index is built from the text form, so a topic's offset is a plain index into text and can be
// compared with text.find.
std::vector<HelpTopic> Topics(const std::string& text) {
  HelpMemorySource source(text);
  HelpReader reader(source, nullptr, 0);
  return LoadHelpTopics(reader);
}

TEST(HelpIndex, TopicsWithNeighboursHeightsAndWidths) {
  const std::string text =
      "Lines before the first topic are ignored\n"
      "<First>\n"
      "[<<]<Zero>\n"
      "[>>]<Second>\n"
      "Title of the first\n"
      "0123456789\n"                       // width 11 with its line feed
      "; a comment, neither shown nor counted\n"
      "see [..the second]<Second> now\n"   // 31 - 4 - 8 = 19
      "<no closing bracket starts no topic\n"
      "counted to First\n"
      "<Second>\n"
      "[xx] any other bracket line ends the run\n"
      "Title\n"
      "body\n"
      "<end>\n"
      "<After the end>\n"
      "Title\n";
  std::vector<HelpTopic> t = Topics(text);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].name, "First");
  EXPECT_EQ(t[0].previous_name, "Zero");
  EXPECT_EQ(t[0].next_name, "Second");
  // The title is not counted, the comment is dropped on reading, and the line opening with "<" but
  // lacking ">" adds neither height nor width; otherwise the width would exceed 19.
  EXPECT_EQ(t[0].height, 3);  // two body lines, and the line after the "<" line
  EXPECT_EQ(t[0].width, 19);
  EXPECT_EQ(t[0].position.offset, text.find("Title of the first"));
  EXPECT_EQ(t[1].name, "Second");
  EXPECT_TRUE(t[1].previous_name.empty());
  EXPECT_TRUE(t[1].next_name.empty());
  // The other bracket line is skipped: the position is the title's, and the title
  // then counts to the body as the index reads it.
  EXPECT_EQ(t[1].position.offset, text.find("Title\nbody"));
  EXPECT_EQ(t[1].height, 2);
}

TEST(HelpIndex, EndsWhereTheDataStops) {
  struct Case {
    const char* what;
    std::string text;
    size_t topics;
  } cases[] = {
      {"no topic at all", "just text\n", 0},
      {"end of file after a name", "<A>\n", 1},
      {"end of file inside a topic", "<A>\nT\nbody\n<B>\nT\nbo", 2},
      {"names without >", "<A\n<B\nbody\n", 0},
      {"empty name", "<>\nT\n", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Topics(c.text).size(), c.topics) << c.what;
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "<T" + std::to_string(i) + ">\nTitle\nline\n";
  std::vector<HelpTopic> t = Topics(many + "<end>\n");
  ASSERT_EQ(t.size(), 5000u);
  EXPECT_EQ(t.back().name, "T4999");
  EXPECT_EQ(t.back().height, 1);
}

TEST(HelpLookup, QuestionMarksAndCase) {
  struct Case {
    const char* topic;
    const char* request;
    bool match;
  } cases[] = {
      {"ID_SAV?", "ID_SAVE", true}, {"File", "file", true},   {"ID_SAV?", "ID_SAVEAS", false},
      {"ID_SAVE", "ID_SAV", false}, {"AB?", "AB", true},      {"AB", "A?", true},   {"AB", "A", false},
      {"300", "300", true},         {"Background/General", "BACKGROUND/GENERAL", true},
  };
  // A "?" on either side stands for one character, or for nothing at the end: "AB?" takes "AB",
  // and "AB" takes "A?". It covers one place only, so "ID_SAV?" does not reach "ID_SAVEAS".
  for (const Case& c : cases)
    EXPECT_EQ(HelpNamesMatch(c.topic, c.request), c.match) << c.topic << " / " << c.request;
  std::vector<HelpTopic> topics(3);
  topics[0].name = "ID_SAVEAS";
  topics[1].name = "ID_SAV?";
  topics[2].name = "ID_SAVE";
  // The pointer shows which entry was found. The exact ID_SAVE loses to the pattern before it, so
  // the order of topics in a help file decides.
  EXPECT_EQ(FindHelpTopic(topics, "id_save"), &topics[1]);  // the first match wins
  EXPECT_EQ(FindHelpTopic(topics, "ID_OPEN"), nullptr);
}

TEST(HelpMarkup, LinksAndDisplayWidths) {
  HelpLine l = ConvertHelpLine("Press [..Tab]<KeysHelp> or see [**clipboard]<DefClipboard>.");
  EXPECT_EQ(l.text, "Press Tab or see clipboard.");
  ASSERT_EQ(l.links.size(), 2u);
  // Columns are those of the shown text, without markup: "Press " is 6 long, and "Press Tab or see
  // " is 17. Two dots make a plain link, two asterisks a popup.
  EXPECT_EQ(l.links[0].col, 6);
  EXPECT_EQ(l.links[0].length, 3);
  EXPECT_FALSE(l.links[0].popup);
  EXPECT_EQ(l.links[0].target, "KeysHelp");
  EXPECT_EQ(l.links[1].col, 17);
  EXPECT_TRUE(l.links[1].popup);
  EXPECT_EQ(l.links[1].target, "DefClipboard");
  // Malformed markup shows what is there and links nowhere.
  EXPECT_EQ(ConvertHelpLine("a [..b").text, "a b");
  EXPECT_TRUE(ConvertHelpLine("a [..b] c").links.empty());
  EXPECT_EQ(ConvertHelpLine("[").text, "[");

  // The width is the length, line feed included, less 4 for each "[" and less each "<...>" that is
  // closed. "[..x]<T>\n" gives 9 - 4 - 3 = 2. A "[" counts without a link too, so "[[[[\n" gives 5
  // - 16 = -11: a width can be negative.
  struct Width {
    const char* line;
    int width;
  } widths[] = {
      {"plain\n", 6}, {"[..x]<T>\n", 2}, {"a <b> c\n", 5}, {"<unclosed\n", 10}, {"[[[[\n", -11},
  };
  for (const Width& w : widths) EXPECT_EQ(HelpDisplayWidth(w.line), w.width) << w.line;
}

// The compiler as a user runs it: the text in, the database out.
std::string Compile(const qtest::TempDrive& d, const std::string& text) {
  corvanda_test::CompileHelp(d, text, "OUT.HLP");
  return d.read("OUT.HLP");
}

TEST(HelpCompiler, DecodesToTheLinesOfTheTextForm) {
  qtest::TempDrive d;
  std::string all_bytes;
  // Left out are the bytes that would not come back as written: CR is dropped when decoded, LF
  // ends a line, 0x1A ends the text.
  for (int i = 1; i < 256; ++i)
    if (i != '\n' && i != '\r' && i != 0x1A) all_bytes.push_back(char(i));
  const std::string texts[] = {
      "",
      "\n",
      "aaaa\n",
      "; a comment\r\n<A>\r\nTitle\r\nbody [..link]<B>\r\n<end>\r\n",
      std::string(400, 'q') + "\nno line feed at the end",
      "a\n" + std::string(159, 'z'),  // a full last line needs no line feed
      all_bytes + "\n" + all_bytes + all_bytes + "\n",
  };
  // Full-length lines at every bit alignment, ending where the stream ends, and across
  // the reader's buffer.
  std::string aligned, long_lines;
  for (int i = 1; i <= 16; ++i) aligned += std::string(size_t(i), 'p') + "\n" + std::string(159 * 2, 'z');
  // Lengths run from 150 to 169, so half the lines are split; some 900 result, still under the
  // limit in Lines.
  for (int i = 0; i < 600; ++i) long_lines += std::string(size_t(150 + i % 20), char('a' + i % 26)) + "\n";
  std::vector<std::string> all(std::begin(texts), std::end(texts));
  all.push_back(aligned);
  all.push_back(long_lines);
  for (const std::string& text : all) {
    std::string hlp = Compile(d, text);
    std::vector<std::string> expected = TextLines(text);
    // The compiler closes an unfinished last line with a line feed, except where the line is
    // already full: "no line feed at the end" gains one, the 159 z do not.
    if (!expected.empty() && expected.back().back() != '\n' && expected.back().size() < kHelpLineLimit)
      expected.back() += '\n';
    bool same = false;
    EXPECT_EQ(DecodeEachWay(hlp, &same), expected) << text.substr(0, 40);
    EXPECT_TRUE(same);
    EXPECT_EQ(Compile(d, text), hlp) << "the same text gives the same bytes";
  }
}

TEST(HelpCompiler, NamesTheFileItCannotRead) {
  qtest::TempDrive d;
  qtest::Command c;
  c.program = qtest::built_program("helpc");
  c.args = {d.host("MISSING.TXT"), d.host("OUT.HLP")};
  qtest::Run r = qtest::run_program(c);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("MISSING.TXT"), std::string::npos) << r.err;
  EXPECT_FALSE(d.exists("OUT.HLP"));
}

// The help shipped beside the program: a topic for every help name the menu asks for,
// and every link, previous and next name leads somewhere.
TEST(ShippedHelp, HasATopicForEveryHelpNameAndNoDeadLinks) {
  std::string hlp = qtest::read_file(std::string(QUENDAL_BIN) + "/Corvanda.hlp");
  ASSERT_FALSE(hlp.empty());
  HelpMemorySource source(hlp);
  HelpTree tree;
  ASSERT_TRUE(ReadHelpTree(source, tree));
  HelpReader reader(source, &tree, tree.TextOffset());
  std::vector<HelpTopic> topics = LoadHelpTopics(reader);

  // A help name that only code asks for, in no menu or dialog table, has to be listed here by hand
  // to be checked.
  std::set<std::string> asked = {"HelpHelp", "ExtHelp", "KeysHelp", "HelpIndex",
                                 "Background/General", "Corvanda", "MEMOPADDOC"};
  // The end marker is tested before the title is used as a string. A pull-down with a null title
  // adds no name of its own, but its items are still gone through.
  for (const tk::PullDown& pd : ShellMenuBar.pulldowns) {
    if (pd.title == tk::kEndOfBar) break;
    if (pd.title) {
      std::string title;
      for (const char* c = pd.title; *c; ++c)
        if (*c != '~') title += *c;
      asked.insert(title);
    }
    for (const tk::MenuItem& item : pd.items)
      if (item.title && item.help) asked.insert(item.help);
  }
  for (const tk::MenuItem& item : WindowSystemMenu.items)
    if (item.title && item.help) asked.insert(item.help);
  for (const tk::Dialog* d : {&FileOpenDialog, &SaveAsDialogBox, &PrintSetupDialog, &SearchTextDialog,
                              &ReplaceTextDialog, &MsgBoxDialog, &InputBoxDialog, &SliderBoxDialog,
                              &DisplayDialog, &WindowsDialog, &HelpBoxDialog}) {
    asked.insert(d->help);
    for (const tk::Control& c : d->controls)
      if (c.cls != tk::WindowClass::None && c.help && std::string(c.help) != "0") asked.insert(c.help);
  }
  for (const std::string& name : asked) EXPECT_NE(FindHelpTopic(topics, name), nullptr) << name;

  for (const HelpTopic& t : topics) {
    for (const std::string& n : {t.previous_name, t.next_name})
      if (!n.empty()) {
        EXPECT_NE(FindHelpTopic(topics, n), nullptr) << t.name << " names " << n;
      }
    // Width includes the line feed, so 74 is the largest that passes.
    EXPECT_LE(t.width + 6, 80) << t.name << " is wider than the screen";
    // Building the index has moved the reader on, so each topic is sought by its own position,
    // which is the title's; links are looked for in the lines after it.
    reader.Seek(t.position);
    std::string line;
    ASSERT_TRUE(reader.ReadLine(line)) << t.name;  // the title
    while (reader.ReadLine(line) && line[0] != '<')
      for (const HelpLink& link : ConvertHelpLine(line).links)
        EXPECT_NE(FindHelpTopic(topics, link.target), nullptr) << t.name << " links to " << link.target;
  }
}

}  // namespace
}  // namespace corvanda
