// The layout a document's bytes are read with and written back in, on its own: any bytes
// at all give themselves back after reading and writing, and an edit keeps the layout.
#include <gtest/gtest.h>

#include <random>

#include "corvanda/shell/documents_text.h"

namespace corvanda {
namespace {

std::string RoundTrip(const std::string& bytes, std::string* text = nullptr) {
  std::vector<char> buffer(bytes.begin(), bytes.end());
  DocumentFormat format = DecodeDocument(buffer);
  std::string shown(buffer.begin(), buffer.end());
  if (text) *text = shown;
  return EncodeDocument(shown, format);
}

TEST(DocumentText, AnyBytesComeBackAsTheyWere) {
  // Short runs of the pieces that matter: line ends, Ctrl-Z, NUL, UTF-8 characters and
  // stray parts of them, code page 437 letters.
  const std::string pieces[] = {"\r", "\n", "\r\n", "\x1a", std::string(1, '\0'), "a",
                                "\xc3\xa9", "\xe2\x94\x82", "\xc3", "\x82", "\xff"};
  std::mt19937 random(15);
  for (int i = 0; i < 20000; ++i) {
    std::string bytes;
    for (size_t n = random() % 8; n > 0; --n) bytes += pieces[random() % std::size(pieces)];
    ASSERT_EQ(RoundTrip(bytes), bytes) << testing::PrintToString(bytes);
  }
}

TEST(DocumentText, TheTextShownAndTheLayoutKept) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb"},
      {"a\nb", "a\nb"},
      {"a\rb\r", "a\nb"},
      {"a\r\nb\n", "a\r\nb"},           // mixed: every CR stays a character
      {"a\rb\r\n", "a\rb"},             // a lone CR in a DOS file
      {"x\x1ay\r\n", "x"},              // the rest is kept, not shown
      {"caf\xc3\xa9\n", "caf\x82"},     // UTF-8, shown in code page 437
      {"\xe2\x82\xac\n", "\xe2\x82\xac"},  // € has no code: the bytes as they are
  };
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(RoundTrip(c.bytes, &text), c.bytes) << testing::PrintToString(c.bytes);
    EXPECT_EQ(text, c.text) << testing::PrintToString(c.bytes);
  }
  // An added line takes the file's line end; a new document gets CR LF and no last break.
  std::vector<char> lf = {'a', '\n'};
  DocumentFormat f = DecodeDocument(lf);
  EXPECT_EQ(EncodeDocument("a\nb", f), "a\nb\n");
  EXPECT_EQ(EncodeDocument("a\nb", DocumentFormat{}), "a\r\nb");
}

}  // namespace
}  // namespace corvanda
