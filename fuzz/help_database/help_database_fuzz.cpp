// The help database over arbitrary bytes, three ways:
// - as Corvanda.hlp: a tree that loads decodes the same four bits at a time, a byte at
//   a time and a bit at a time, over reads of a few bytes as over whole ones; the index
//   built each way is the same, and every topic's position leads back to the same title
//   and body; nothing reads outside the file or runs for ever;
// - as Corvanda.TXT: the index loads, positions lie in the file, lines stay in bounds;
// - as a help text for the compiler: its database decodes to the lines the text form
//   reads (a carriage return alone in a line is the one thing only the text form keeps).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "corvanda/shell/help_database.h"
#include "tools/helpc/compiler.h"

using namespace corvanda;

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "help database: %s %s\n", what, detail.c_str());
  std::abort();
}

// At most this many lines per reading: a loop that never ends shows up as a fault.
constexpr size_t kMostLines = 1 << 20;

std::vector<std::string> AllLines(HelpReader& reader) {
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) {
    if (line.empty() || line.size() > kHelpLineLimit) fault("line out of bounds", std::to_string(line.size()));
    lines.push_back(line);
    if (lines.size() > kMostLines) fault("lines without end");
  }
  return lines;
}

// Hands the bytes out a few at a time, so every place in the stream is once where the
// reader's buffer runs out.
class Trickle final : public HelpSource {
 public:
  explicit Trickle(std::string_view bytes) : all_(bytes) {}
  size_t Read(uint8_t* buffer, size_t count) override {
    size_t n = std::min({count, all_.size() - at_, size_t(1 + at_ % 7)});
    std::memcpy(buffer, all_.data() + at_, n);
    at_ += n;
    return n;
  }
  void Seek(uint64_t offset) override { at_ = std::min<size_t>(size_t(offset), all_.size()); }
  uint64_t Size() override { return all_.size(); }

 private:
  std::string_view all_;
  size_t at_ = 0;
};

bool SameTopics(const std::vector<HelpTopic>& a, const std::vector<HelpTopic>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].next_name != b[i].next_name ||
        a[i].previous_name != b[i].previous_name || !(a[i].position == b[i].position) ||
        a[i].height != b[i].height || a[i].width != b[i].width)
      return false;
  return true;
}

// Title and body as the help window reads them from a position.
std::vector<std::string> Shown(HelpReader& reader, const HelpTopic& topic) {
  std::vector<std::string> out;
  std::string line;
  reader.Seek(topic.position);
  while (reader.ReadLine(line) && out.size() < kMostLines) {
    if (!out.empty() && line[0] == '<') break;
    out.push_back(line);
  }
  return out;
}

void Compressed(std::string_view bytes) {
  HelpMemorySource source(bytes);
  HelpTree tree;
  if (!ReadHelpTree(source, tree)) return;
  const uint64_t start = tree.TextOffset();
  HelpMemorySource s0(bytes);
  s0.Seek(start);
  HelpReader walked(s0, &tree, start);
  walked.UseBitWalk();
  const std::vector<std::string> lines = AllLines(walked);
  HelpTree by_bytes = tree;
  BuildHelpSteps(by_bytes, 8);
  BuildHelpSteps(tree, 4);
  for (const HelpTree* t : {&tree, &by_bytes}) {
    HelpMemorySource s1(bytes);
    s1.Seek(start);
    HelpReader stepped(s1, t, start);
    if (AllLines(stepped) != lines) fault("the steps and the bit walk decode differently");
    Trickle trickle(bytes);
    trickle.Seek(start);
    HelpReader trickled(trickle, t, start);
    if (AllLines(trickled) != lines) fault("short reads decode differently");
  }

  HelpMemorySource i1(bytes), i2(bytes), i3(bytes);
  i1.Seek(start);
  i2.Seek(start);
  i3.Seek(start);
  HelpReader r1(i1, &tree, start), r2(i2, &tree, start), r3(i3, &by_bytes, start);
  r2.UseBitWalk();
  std::vector<HelpTopic> topics = LoadHelpTopics(r1);
  if (!SameTopics(topics, LoadHelpTopics(r2)) || !SameTopics(topics, LoadHelpTopics(r3)))
    fault("the index differs between the decoders");
  size_t checked = 0;
  for (const HelpTopic& t : topics) {
    if (t.position.offset > bytes.size() || t.position.bit > 8) fault("position outside the file");
    if (++checked > 64) break;
    std::vector<std::string> shown = Shown(r2, t);
    if (Shown(r1, t) != shown || Shown(r3, t) != shown) fault("a topic reads differently", t.name);
  }
}

void Text(std::string_view bytes) {
  HelpMemorySource whole(bytes);
  Trickle trickle(bytes);
  HelpReader whole_reader(whole, nullptr, 0), trickled(trickle, nullptr, 0);
  if (AllLines(whole_reader) != AllLines(trickled)) fault("short reads give other text lines");
  HelpMemorySource source(bytes);
  HelpReader reader(source, nullptr, 0);
  std::vector<HelpTopic> topics = LoadHelpTopics(reader);
  for (const HelpTopic& t : topics)
    if (t.position.offset > bytes.size() || t.position.bit != 0) fault("text position outside the file");
  if (!topics.empty()) {
    // Title and body as counted; a title that itself begins with "<" is the one case
    // where the index reads on differently, as the next topic's name line.
    std::vector<std::string> shown = Shown(reader, topics.back());
    if (!shown.empty() && shown[0][0] != '<' && shown.size() > size_t(topics.back().height) + 1)
      fault("more lines shown than counted");
  }
}

void RoundTrip(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size() && bytes[i] != '\x1A'; ++i)
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return;
  HelpMemorySource text_source(bytes);
  HelpReader text_reader(text_source, nullptr, 0);
  std::vector<std::string> expected = AllLines(text_reader);
  if (!expected.empty() && expected.back().back() != '\n' && expected.back().size() < kHelpLineLimit)
      expected.back() += '\n';

  const std::string database = helpc::CompileHelpText(bytes);
  HelpMemorySource source(database);
  HelpTree tree;
  if (!ReadHelpTree(source, tree)) fault("the compiler wrote a tree that does not load");
  HelpReader reader(source, &tree, tree.TextOffset());
  if (AllLines(reader) != expected) fault("the compiled database decodes to other lines");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Compressed(bytes);
  Text(bytes);
  RoundTrip(bytes);
  return 0;
}
