// The run time's pure rules: line reading, trimming, the integer conversion, PATH lists.
#include <gtest/gtest.h>

#include "platform/runtime/runtime.h"

namespace runtime {
namespace {

using namespace std::string_literals;

// Every line the reader gives, checking that the end comes exactly after the last one.
std::vector<std::string> lines_of(const std::string& bytes, bool& first_read_failed) {
  LineReader reader;
  reader.open_bytes(bytes);
  std::vector<std::string> out;
  Text line;
  first_read_failed = !reader.read(line);
  if (first_read_failed) return out;
  out.push_back(line.str());
  while (!reader.at_end()) {
    EXPECT_TRUE(reader.read(line));
    out.push_back(line.str());
  }
  EXPECT_FALSE(reader.read(line)) << "a read after the end";
  return out;
}

TEST(LineReader, Rules) {
  const std::string l255(255, 'a'), l45(45, 'b');
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;  // empty: the first read fails
  };
  const Case cases[] = {
      {"", {}},
      {"\x1a" "abc", {}},
      {"abc", {"abc"}},
      {"abc\r\n", {"abc"}},  // no extra empty line at the end
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\r\n\n\n\nb\r", {"a", "b"}},  // any number of LFs after a CR
      {"a\nb\nc\r\n", {"abc"}},        // LFs alone end nothing
      {"\r", {""}},
      {"\n\n", {}},
      {"ab\x1a" "cd\r\n", {"ab"}},
      {"ab\r\n\x1a\r\nmore", {"ab"}},
      {"a\0b\r\n"s, {"a\0b"s}},
      {l255 + l45 + "\r\n", {l255, l45}},
      {l255 + "\r\nx", {l255, "x"}},  // exactly 255 ends at its own CR
      {l255 + "\r\r\nx", {l255, "", "x"}},  // and the empty line after it stays
      {l255 + "a\r\r", {l255, "a", ""}},
      {l255 + "\n\r\nx", {l255, "x"}},
      {l255 + l255, {l255, l255}},
  };
  for (const Case& c : cases) {
    bool failed = false;
    auto lines = lines_of(c.bytes, failed);
    EXPECT_EQ(failed, c.lines.empty()) << testing::PrintToString(c.bytes);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST(Texts, TrimAndCase) {
  EXPECT_EQ(trim(" \t a b \t  "), "a b \t");  // trailing tabs stay
  EXPECT_EQ(trim("\t\t"), "");
  EXPECT_EQ(upper("abz-AZ{\x82}"), "ABZ-AZ{\x82}");
  EXPECT_EQ(lower("[Transfer]"), "[transfer]");
  EXPECT_EQ(cut("abcdef", 3), "abc");
  EXPECT_EQ(cut("ab", 3), "ab");
  Text t = Text(std::string(250, 'x')) + "12345";
  EXPECT_EQ(t.size(), 255u);
}

TEST(Texts, IntegerConversion) {
  const std::pair<const char*, int16_t> cases[] = {
      {"3", 3},        {"3 ", 3},       {"  42x", 42},   {"", 0},
      {" ", 0},        {"x1", 0},       {"-5", -5},      {"+7", 7},
      {"0x1f", 31},    {"0x1F", 1},     {"0X1f", 0},     {"0x-a", -10},
      {"65535", -1},   {"70000", 4464}, {"259", 259},    {"007", 7},
  };
  for (auto [text, value] : cases) EXPECT_EQ(to_integer(text), value) << text;
}

TEST(Paths, DirectoriesAndJoining) {
  using V = std::vector<std::string>;
  EXPECT_EQ(path_directories("C:\\DOS;C:\\UTIL\\"), (V{"C:\\DOS", "C:\\UTIL\\"}));
  EXPECT_EQ(path_directories(" C:\\A\t; ;;C:\\B "), (V{"C:\\A", "C:\\B"}));
  EXPECT_EQ(path_directories(""), V{});
  EXPECT_EQ(join_path("C:\\UTIL\\", "X.EXE"), "C:\\UTIL\\X.EXE");
  EXPECT_EQ(join_path("C:\\DOS", "X.EXE"), "C:\\DOS\\X.EXE");
  EXPECT_EQ(join_path("C:\\", "X.EXE"), "C:\\X.EXE");
}

}  // namespace
}  // namespace runtime
