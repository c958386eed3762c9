// The help database: Corvanda.hlp (a Huffman tree and a bit stream) or its plain text
// form Corvanda.TXT, read line by line; the help topic index built from it; lookups by
// name; and the help text's own markup (links, display widths). Nothing here draws:
// the help window (help_window.h) sits on top.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace corvanda {

// Where bytes come from: the file on a drive, or memory (tests, fuzzing, benchmarks).
class HelpSource {
 public:
  virtual ~HelpSource() = default;
  // Up to `count` bytes; 0 at the end (or on a read error).
  virtual size_t Read(uint8_t* buffer, size_t count) = 0;
  virtual void Seek(uint64_t offset) = 0;
  virtual uint64_t Size() = 0;
};

class HelpMemorySource final : public HelpSource {
 public:
  explicit HelpMemorySource(std::string_view bytes) : bytes_(bytes) {}
  size_t Read(uint8_t* buffer, size_t count) override;
  void Seek(uint64_t offset) override { at_ = offset < bytes_.size() ? size_t(offset) : bytes_.size(); }
  uint64_t Size() override { return bytes_.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// An open file on a DOS drive; closed with the source.
class HelpFileSource final : public HelpSource {
 public:
  explicit HelpFileSource(dos::Handle handle) : handle_(handle) {}
  ~HelpFileSource() override;
  HelpFileSource(const HelpFileSource&) = delete;
  HelpFileSource& operator=(const HelpFileSource&) = delete;
  size_t Read(uint8_t* buffer, size_t count) override;
  void Seek(uint64_t offset) override;
  uint64_t Size() override;

 private:
  dos::Handle handle_;
};

// The decoding tree: node k stands for the value 256 + k and holds the value taken for
// a 1 bit, then the one for a 0 bit. Values under 256 are characters.
struct HelpTree {
  uint16_t root = 0;
  std::vector<std::array<uint16_t, 2>> nodes;

  // For the common, small tree: what a chunk of `step_bits` bits decodes to from each
  // node, so the stream is decoded a chunk at a time instead of a bit at a time. Four
  // bits for a small text (the table builds at once), a byte for a large one (faster
  // per byte, a table 16 times the size).
  struct Step {
    uint8_t count = 0;         // characters completed within the chunk
    uint8_t chars[8] = {};
    uint8_t end_bit[8] = {};   // bits of the chunk used once each character is complete
    uint8_t breaks = 0;        // bit i set: character i is a line feed or a carriage return
  };
  int step_bits = 0;           // 4 or 8; 0: no steps (a large tree)
  std::vector<Step> steps;     // [(node - 256) << step_bits | chunk]
  // The node reached after the chunk's bits, less 256, kept apart and small: each chunk
  // waits for the one before it, and this table stays in the fastest cache.
  std::vector<uint8_t> step_next;

  // Where the text starts: after the header's three words and a 4-byte record per node.
  uint64_t TextOffset() const { return 6 + 4 * uint64_t(nodes.size()); }
};

// Reads the header (three 16-bit words) and the tree. False when the file is too short
// or the tree cannot be decoded: a node count under 257, a root or a node value outside
// the tree, or a root that is a character (which would decode without taking a bit).
// The steps are built for the text's size.
bool ReadHelpTree(HelpSource& source, HelpTree& tree);

// The tree's steps built anew, `bits` (4 or 8) at a time.
void BuildHelpSteps(HelpTree& tree, int bits);

// A place in the database: the byte offset, and in the compressed form the bits of
// that byte already used (8 when none is pending).
struct HelpPosition {
  uint64_t offset = 0;
  uint8_t bit = 0;
  bool operator==(const HelpPosition&) const = default;
};

// The longest line the reader hands out; a longer one comes as several.
inline constexpr size_t kHelpLineLimit = 159;

// Lines of the database, either form. Each line keeps its line feed (the last line of
// the text form may have none); carriage returns are dropped. In the compressed form
// a line cut short by the end of the file is dropped; in the text form comment lines
// (";" first) are skipped and Ctrl-Z ends the file.
class HelpReader {
 public:
  // `tree` null: the text form. The source stands at `offset`: the start of the text,
  // after the header and tree in the compressed form.
  HelpReader(HelpSource& source, const HelpTree* tree, uint64_t offset);
  bool ReadLine(std::string& line);
  HelpPosition Position() const;
  void Seek(HelpPosition position);
  // Decoding one bit at a time, as the tree reads (the steps are left unused).
  void UseBitWalk() { bit_walk_ = true; }

 private:
  bool ReadRawLine(std::string& line);
  bool NextByte(uint8_t& byte);
  bool DecodeChar(uint8_t& ch);   // one character of the compressed stream
  void TakeStep();                // the step of byte_'s chunk from bits_used_ on
  template <int Bits>
  size_t TakeWholeSteps(char* text, size_t n);

  HelpSource& source_;
  const HelpTree* tree_;
  bool bit_walk_ = false;
  std::vector<uint8_t> buffer_;
  size_t buffered_ = 0, at_ = 0;
  uint64_t buffer_offset_ = 0;    // file offset of buffer_[0]
  bool ended_ = false;
  // The byte being decoded and its bits used; 8 when none is pending.
  uint8_t byte_ = 0;
  uint8_t bits_used_ = 8;
  // Characters of the chunk's step not yet handed out; the chunk starts at step_base_.
  const HelpTree::Step* step_ = nullptr;
  uint8_t step_index_ = 0;
  uint8_t step_base_ = 0;
  uint16_t node_ = 0;             // where the walk stands after the bits taken so far
};

struct HelpTopic {
  std::string name;
  std::string next_name, previous_name;   // empty when absent
  HelpPosition position;                  // of the title line
  int height = 0;                         // body lines
  int width = 0;                          // largest display width of a body line
};

// Builds the topic index from the reader (standing at the start of the text).
std::vector<HelpTopic> LoadHelpTopics(HelpReader& reader);

// Two names match when, up to the end of the longer one, each position holds the same
// letter without regard to case or a "?" on either side (a "?" also matches past the
// end of the other name). The first topic that matches, or null.
const HelpTopic* FindHelpTopic(const std::vector<HelpTopic>& topics, std::string_view name);
bool HelpNamesMatch(std::string_view a, std::string_view b);

// The width a line takes on screen: its length with the line feed, less 4 for every
// "[" and less every group from a "<" to the next ">".
int HelpDisplayWidth(std::string_view line);

// A body line with its links converted: markers, brackets and targets gone.
struct HelpLink {
  int col = 0, length = 0;   // of the visible text
  bool popup = false;        // "*": a pop-up definition; ".": another topic
  std::string target;
};
struct HelpLine {
  std::string text;
  std::vector<HelpLink> links;
};
HelpLine ConvertHelpLine(std::string_view line);

}  // namespace corvanda
