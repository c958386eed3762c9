#include "tools/helpc/compiler.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <vector>

#include "corvanda/shell/help_database.h"
#include "platform/base/le_fields.h"

namespace helpc {

namespace {

// The text as the menu reads the text form: its lines one after the other, the last
// one ended by a line feed (the compressed form drops a last line that is neither ended
// nor as long as a line can be).
std::string TextAsRead(std::string_view text) {
  corvanda::HelpMemorySource source(text);
  corvanda::HelpReader reader(source, nullptr, 0);
  std::string out, line;
  size_t last = 0;
  while (reader.ReadLine(line)) {
    out += line;
    last = line.size();
  }
  if (!out.empty() && out.back() != '\n' && last < corvanda::kHelpLineLimit) out += '\n';
  return out;
}

struct Tree {
  std::vector<std::array<uint16_t, 2>> nodes;  // node k is the value 256 + k: {1 bit, 0 bit}
  uint16_t root = 0;
  std::array<std::string, 256> codes;          // '0' and '1' per character used
};

// Huffman's construction with two queues: the characters by count (then by value), and
// the nodes as they are made, whose counts never fall. On equal counts a character goes
// first, so the tree depends on nothing but the counts.
Tree BuildTree(const std::array<uint64_t, 256>& counts) {
  struct Item {
    uint64_t count;
    uint16_t value;
  };
  std::vector<Item> chars;
  for (int c = 0; c < 256; ++c)
    if (counts[size_t(c)]) chars.push_back({counts[size_t(c)], uint16_t(c)});
  // A tree needs two characters; unused values fill in (never written).
  for (int c = 0; chars.size() < 2; ++c)
    if (!counts[size_t(c)]) chars.push_back({0, uint16_t(c)});
  std::stable_sort(chars.begin(), chars.end(), [](const Item& a, const Item& b) {
    return a.count != b.count ? a.count < b.count : a.value < b.value;
  });
  std::deque<Item> leaves(chars.begin(), chars.end()), made;
  Tree tree;
  auto take = [&] {
    bool leaf = !leaves.empty() && (made.empty() || leaves.front().count <= made.front().count);
    std::deque<Item>& q = leaf ? leaves : made;
    Item it = q.front();
    q.pop_front();
    return it;
  };
  while (leaves.size() + made.size() > 1) {
    Item zero = take(), one = take();
    tree.nodes.push_back({one.value, zero.value});
    made.push_back({zero.count + one.count, uint16_t(256 + tree.nodes.size() - 1)});
  }
  tree.root = made.front().value;
  // The codes, from the root down.
  std::vector<std::pair<uint16_t, std::string>> stack{{tree.root, ""}};
  while (!stack.empty()) {
    auto [value, code] = stack.back();
    stack.pop_back();
    if (value < 256) {
      tree.codes[value] = code;
      continue;
    }
    const auto& node = tree.nodes[size_t(value - 256)];
    stack.push_back({node[0], code + '1'});
    stack.push_back({node[1], code + '0'});
  }
  return tree;
}

}  // namespace

std::string CompileHelpText(std::string_view source_text) {
  const std::string text = TextAsRead(source_text);
  std::array<uint64_t, 256> counts{};
  for (unsigned char c : text) ++counts[c];
  Tree tree = BuildTree(counts);

  std::string out;
  base::append16(out, 0);
  base::append16(out, uint16_t(256 + tree.nodes.size()));
  base::append16(out, tree.root);
  for (const auto& node : tree.nodes) {
    base::append16(out, node[0]);
    base::append16(out, node[1]);
  }
  uint8_t byte = 0;
  int used = 0;
  auto put_bit = [&](char bit) {
    byte = uint8_t(byte << 1 | (bit == '1'));
    if (++used == 8) {
      out.push_back(char(byte));
      byte = 0;
      used = 0;
    }
  };
  for (unsigned char c : text)
    for (char bit : tree.codes[c]) put_bit(bit);
  if (used > 0) {
    // The last byte is filled with the code of a character other than the line feed,
    // repeated: whatever it decodes to is an unfinished line, which the reader drops.
    int filler = -1;
    for (int c = 0; c < 256; ++c)
      if (c != '\n' && !tree.codes[size_t(c)].empty() &&
          (filler < 0 || tree.codes[size_t(c)].size() > tree.codes[size_t(filler)].size()))
        filler = c;
    const std::string& code = tree.codes[size_t(filler)];
    for (size_t i = 0; used > 0; ++i) put_bit(code[i % code.size()]);
  }
  return out;
}

}  // namespace helpc
