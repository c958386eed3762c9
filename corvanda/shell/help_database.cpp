/*
 * Turns a help database, compressed or plain, into lines, a topic index and display text with its
 * links. ReadHelpTree takes the header and tree from a source and builds the step tables; a
 * HelpReader then starts where the text does and decodes through one 64 KB buffer. LoadHelpTopics
 * runs that reader through the text once and records positions for a later Seek. The reader keeps
 * a reference to the source and a pointer to the tree, so both must outlive it, and nothing else
 * may move the source while it reads.
 */
#include "corvanda/shell/help_database.h"

#include <algorithm>
#include <cstring>

#include "platform/base/le_fields.h"
#include "platform/base/strings.h"

namespace corvanda {

namespace {

// Larger trees than a Huffman tree over 256 characters needs are decoded bit by bit:
// their steps would not be worth the memory.
constexpr size_t kMostSteppedNodes = 255;

// From this much compressed text on, the byte steps' faster decoding outweighs the
// time their table takes to build.
constexpr uint64_t kByteStepsFrom = 256 * 1024;

// Read may hand out fewer bytes than asked, so this repeats until the count is met; a 0 before
// then means the data is too short.
bool ReadExactly(HelpSource& source, uint8_t* buffer, size_t count) {
  while (count > 0) {
    size_t got = source.Read(buffer, count);
    if (got == 0) return false;
    buffer += got;
    count -= got;
  }
  return true;
}

// The name in a "[<<]" or "[>>]" line: between the first "<" after the fourth
// character and the following ">".
std::string NeighbourName(std::string_view line) {
  // The search starts at 4 to pass the "<" signs of the marker itself: "[<<]<Intro>" has its "<"
  // at 4 and its ">" at 10, which gives "Intro".
  size_t open = line.find('<', 4);
  if (open == std::string_view::npos) return "";
  size_t close = line.find('>', open + 1);
  if (close == std::string_view::npos) return "";
  return std::string(line.substr(open + 1, close - open - 1));
}

}  // namespace

size_t HelpMemorySource::Read(uint8_t* buffer, size_t count) {
  // at_ never passes the end, since Seek clamps it and this minimum bounds each advance, so the
  // subtraction cannot wrap.
  size_t n = std::min(count, bytes_.size() - at_);
  std::memcpy(buffer, bytes_.data() + at_, n);
  at_ += n;
  return n;
}

HelpFileSource::~HelpFileSource() { dos::close(handle_); }

size_t HelpFileSource::Read(uint8_t* buffer, size_t count) {
  size_t got = 0;
  // A read error looks like the end of the file to the reader, which then stops.
  if (dos::read(handle_, buffer, count, got) != dos::kOk) return 0;
  return got;
}

void HelpFileSource::Seek(uint64_t offset) {
  uint64_t position;
  dos::seek(handle_, int64_t(offset), dos::Seek::Begin, position);
}

// Puts the file position back where it was, because ReadHelpTree asks for the size while the
// source stands at the first byte of text.
uint64_t HelpFileSource::Size() {
  uint64_t here = 0, end = 0;
  if (dos::seek(handle_, 0, dos::Seek::Current, here) != dos::kOk) return 0;
  if (dos::seek(handle_, 0, dos::Seek::End, end) != dos::kOk) end = 0;
  dos::seek(handle_, int64_t(here), dos::Seek::Begin, here);
  return end;
}

// Walks each chunk value from each node in advance. A full table for 255 nodes at 8 bits has 255 *
// 256 = 65280 entries. The root is never a character, so each character takes at least one bit and
// a chunk completes 8 at most, which is what a Step holds.
void BuildHelpSteps(HelpTree& tree, int bits) {
  tree.steps.clear();
  tree.step_next.clear();
  tree.step_bits = 0;
  if (tree.nodes.size() > kMostSteppedNodes) return;
  const unsigned chunks = 1u << bits;
  tree.step_bits = bits;
  tree.steps.resize(tree.nodes.size() * chunks);
  tree.step_next.resize(tree.nodes.size() * chunks);
  for (size_t node = 0; node < tree.nodes.size(); ++node) {
    for (unsigned chunk = 0; chunk < chunks; ++chunk) {
      HelpTree::Step& s = tree.steps[node * chunks + chunk];
      uint16_t value = uint16_t(256 + node);
      for (int bit = 0; bit < bits; ++bit) {
        // Bits are taken from the top down: the 4-bit chunk 1010 walks 1, 0, 1, 0.
        bool one = (chunk >> (bits - 1 - bit)) & 1;
        value = tree.nodes[value - 256][one ? 0 : 1];
        if (value < 256) {
          if (value == '\n' || value == '\r') s.breaks |= uint8_t(1 << s.count);
          s.chars[s.count] = uint8_t(value);
          s.end_bit[s.count] = uint8_t(bit + 1);
          ++s.count;
          value = tree.root;
        }
      }
      // A completed character has already sent the walk back to the root, so value is a node here;
      // with 255 nodes at most, its index fits a byte.
      tree.step_next[node * chunks + chunk] = uint8_t(value - 256);
    }
  }
}

// The count in the header includes the 256 character values: a count of 300 means 44 nodes, 176
// bytes of records and text from offset 182. The header's first word is passed over.
bool ReadHelpTree(HelpSource& source, HelpTree& tree) {
  tree = HelpTree{};
  uint8_t header[6];
  if (!ReadExactly(source, header, sizeof header)) return false;
  uint16_t count = base::get16(header + 2);
  uint16_t root = base::get16(header + 4);
  if (count <= 256 || root < 256 || root >= count) return false;
  std::vector<uint8_t> records(size_t(count - 256) * 4);
  if (!ReadExactly(source, records.data(), records.size())) return false;
  tree.root = root;
  tree.nodes.resize(count - 256);
  for (size_t k = 0; k < tree.nodes.size(); ++k) {
    uint16_t one = base::get16(&records[k * 4]), zero = base::get16(&records[k * 4 + 2]);
    // With the root checked above, this bound lets the decoding loops index nodes and steps
    // without checks of their own.
    if (one >= count || zero >= count) {
      tree = HelpTree{};
      return false;
    }
    tree.nodes[k] = {one, zero};
  }
  uint64_t size = source.Size();
  // A size of 0, the answer when it cannot be found, selects the 4-bit steps.
  BuildHelpSteps(tree, size > tree.TextOffset() + kByteStepsFrom ? 8 : 4);
  return true;
}

HelpReader::HelpReader(HelpSource& source, const HelpTree* tree, uint64_t offset)
    : source_(source), tree_(tree), buffer_(65536), buffer_offset_(offset) {
  if (tree_) node_ = tree_->root;
}

bool HelpReader::NextByte(uint8_t& byte) {
  if (at_ == buffered_) {
    if (ended_) return false;
    // Moves past the old block before at_ returns to 0, so that buffer_offset_ + at_ stays the
    // file offset of the next byte.
    buffer_offset_ += buffered_;
    at_ = 0;
    buffered_ = source_.Read(buffer_.data(), buffer_.size());
    if (buffered_ == 0) {
      ended_ = true;
      return false;
    }
  }
  byte = buffer_[at_++];
  return true;
}

// Needs bits_used_ to be a multiple of step_bits and below 8. For the byte B4h with 4-bit steps,
// the chunk is Bh at 0 bits used and 4 at 4. node_ jumps to the end of the chunk at once, while
// bits_used_ follows as characters are handed out.
void HelpReader::TakeStep() {
  const HelpTree& tree = *tree_;
  const int bits = tree.step_bits;
  size_t at = size_t(node_ - 256) << bits | ((byte_ >> (8 - bits - bits_used_)) & ((1u << bits) - 1));
  step_ = &tree.steps[at];
  node_ = uint16_t(256 + tree.step_next[at]);
  step_base_ = bits_used_;
  step_index_ = 0;
}

// Hands out what is left of the current step first, then takes another step or single bits. When
// the input ends inside a code, the bits of that code are dropped.
bool HelpReader::DecodeChar(uint8_t& ch) {
  const HelpTree& tree = *tree_;
  const bool stepping = !bit_walk_ && tree.step_bits > 0;
  for (;;) {
    if (step_) {
      if (step_index_ < step_->count) {
        ch = step_->chars[step_index_];
        bits_used_ = uint8_t(step_base_ + step_->end_bit[step_index_]);
        ++step_index_;
        return true;
      }
      step_ = nullptr;  // node_ already stands after the chunk
      bits_used_ = uint8_t(step_base_ + tree.step_bits);
    }
    if (bits_used_ < 8) {
      // After a Seek into the middle of a chunk, single bits are walked up to the next boundary:
      // from bit 3 with 4-bit steps, one bit is walked and a step is taken at 4.
      if (stepping && bits_used_ % tree.step_bits == 0) {
        TakeStep();
        continue;
      }
      bool one = (byte_ >> (7 - bits_used_)) & 1;
      ++bits_used_;
      node_ = tree.nodes[node_ - 256][one ? 0 : 1];
      if (node_ < 256) {
        ch = uint8_t(node_);
        node_ = tree.root;
        return true;
      }
      continue;
    }
    if (!NextByte(byte_)) return false;
    bits_used_ = 0;
    if (stepping) TakeStep();
  }
}

// The common case, kept tight (in locals: the text written may alias the members):
// while the step holds no line break and the line has room, its characters go to the
// line at once and the next chunk's step is taken, as long as the buffer holds it.
// Returns the line's new length; the step it stops at is untouched, or fully handed out
// when the buffer ran out.
template <int Bits>
size_t HelpReader::TakeWholeSteps(char* text, size_t n) {
  // Needs a current step with none of its characters handed out. The members are written back
  // together at the end, so an early return would leave the reader out of step with its buffer.
  const HelpTree::Step* const steps = tree_->steps.data();
  const uint8_t* const step_next = tree_->step_next.data();
  const uint8_t* const buffer = buffer_.data();
  const size_t buffered = buffered_;
  const HelpTree::Step* step = step_;
  size_t node = node_ - 256u, at = at_;
  uint8_t byte = byte_, base = step_base_, used = bits_used_, index = 0;
  // The copy below always writes 8 bytes whatever the step's count, so room for 8 is required: the
  // last start allowed is 151, as 151 + 8 = 159.
  while (!step->breaks && n + 8 <= kHelpLineLimit) {
    std::memcpy(text + n, step->chars, 8);  // the rest is overwritten
    n += step->count;
    if (step->count) used = uint8_t(base + step->end_bit[step->count - 1]);
    unsigned chunk;
    // With 4-bit steps, the low half of the current byte comes before a new byte is fetched.
    if (Bits == 4 && base == 0) {
      chunk = byte & 0x0Fu;
      base = 4;
    } else if (at < buffered) {
      byte = buffer[at++];
      chunk = Bits == 8 ? byte : byte >> 4;
      base = 0;
    } else {
      // Marks the step as used up, so that DecodeChar retires it and refills the buffer.
      index = step->count;
      break;
    }
    size_t i = node << Bits | chunk;
    step = &steps[i];
    node = step_next[i];
    used = base;
  }
  step_ = step;
  step_index_ = index;
  node_ = uint16_t(256 + node);
  at_ = at;
  byte_ = byte;
  step_base_ = base;
  bits_used_ = used;
  return n;
}

bool HelpReader::ReadRawLine(std::string& line) {
  line.clear();
  if (tree_) {
    char text[kHelpLineLimit];
    size_t n = 0;
    while (n < kHelpLineLimit) {
      if (step_) {
        // Whole steps at once, then a step's characters one by one up to a line break,
        // then the next chunk's step.
        if (step_index_ == 0) {
          n = tree_->step_bits == 8 ? TakeWholeSteps<8>(text, n) : TakeWholeSteps<4>(text, n);
          // The line is full, and the step now current is left for the next call.
          if (n == kHelpLineLimit) break;
        }
        const HelpTree::Step& s = *step_;
        while (step_index_ < s.count) {
          char ch = char(s.chars[step_index_]);
          bits_used_ = uint8_t(step_base_ + s.end_bit[step_index_++]);
          if (ch == '\r') continue;
          text[n++] = ch;
          // The step may still hold characters of the next line; step_index_ stays past the break,
          // and the next call goes on from there.
          if (ch == '\n' || n == kHelpLineLimit) {
            line.assign(text, n);
            return true;
          }
        }
        // The next chunk's step, while the buffer holds it.
        if (int next = step_base_ + tree_->step_bits; next < 8 || at_ < buffered_) {
          if (next < 8) {
            bits_used_ = uint8_t(next);
          } else {
            byte_ = buffer_[at_++];
            bits_used_ = 0;
          }
          TakeStep();
          continue;
        }
      }
      uint8_t ch;
      if (!DecodeChar(ch)) return false;  // a line cut short by the end is dropped
      if (ch == '\r') continue;
      text[n++] = char(ch);
      if (ch == '\n') break;
    }
    line.assign(text, n);
    return true;
  }
  uint8_t ch;
  while (line.size() < kHelpLineLimit) {
    if (!NextByte(ch)) break;
    if (ch == 0x1A) {  // Ctrl-Z ends a text file
      // Setting both makes NextByte refuse further bytes until a Seek, even though the buffer may
      // hold more.
      ended_ = true;
      at_ = buffered_;
      break;
    }
    // A carriage return is dropped here when a line feed follows; a lone one, or one at the very
    // end, stays in the line.
    if (ch == '\r') {
      uint8_t after;
      if (!NextByte(after)) {
        line.push_back('\r');
        break;
      }
      --at_;  // NextByte leaves the byte in the buffer: look, do not take
      if (after == '\n') continue;
    }
    line.push_back(char(ch));
    if (ch == '\n') break;
  }
  return !line.empty();
}

// A line that is handed out is never empty, so callers may look at line[0] without a check.
bool HelpReader::ReadLine(std::string& line) {
  for (;;) {
    if (!ReadRawLine(line)) return false;
    if (tree_ || line[0] != ';') return true;
  }
}

// The byte being decoded has already left the buffer, hence the - 1: with byte 200 taken and 3 of
// its bits used, next is 201 and the answer is {200, 3}. No tree node is recorded, so a position
// has meaning only between characters.
HelpPosition HelpReader::Position() const {
  uint64_t next = buffer_offset_ + at_;
  if (!tree_) return {next, 0};
  if (bits_used_ < 8) return {next - 1, bits_used_};
  return {next, 8};
}

void HelpReader::Seek(HelpPosition position) {
  source_.Seek(position.offset);
  buffer_offset_ = position.offset;
  buffered_ = at_ = 0;
  ended_ = false;
  step_ = nullptr;
  bits_used_ = 8;
  if (!tree_) return;
  node_ = tree_->root;
  // Fetches the partly used byte again and skips its used bits: {200, 3} reads byte 200 and goes
  // on at its fourth bit. If the read fails, no byte is pending.
  if (position.bit < 8 && NextByte(byte_)) bits_used_ = position.bit;
}

std::vector<HelpTopic> LoadHelpTopics(HelpReader& reader) {
  std::vector<HelpTopic> topics;
  std::string line;
  do {
    if (!reader.ReadLine(line)) return topics;
  } while (line[0] != '<');

  while (line[0] == '<' && !line.starts_with("<end>")) {
    size_t close = line.find('>');
    // A "<" line without ">" starts no topic; the lines after it count toward the topic before it.
    if (close != std::string::npos) {
      HelpTopic topic;
      topic.name = line.substr(1, close - 1);
      // Taken after the name line has been read, so it points at the line that follows; each
      // neighbour line then moves it on.
      topic.position = reader.Position();
      bool more = reader.ReadLine(line);
      while (more && line[0] == '[') {
        topic.position = reader.Position();
        if (line.starts_with("[<<]"))
          topic.previous_name = NeighbourName(line);
        else if (line.starts_with("[>>]"))
          topic.next_name = NeighbourName(line);
        else
          break;
        more = reader.ReadLine(line);
      }
      // The title line has been read by now and is not counted, so height and width begin with the
      // line after it. A topic cut off by the end of the file is still kept.
      topics.push_back(std::move(topic));
      if (!more) return topics;
    }
    // The lines up to the next "<" belong to the last topic (none at the start).
    for (;;) {
      if (!reader.ReadLine(line)) return topics;
      if (line[0] == '<') break;
      if (topics.empty()) continue;
      HelpTopic& last = topics.back();
      ++last.height;
      last.width = std::max(last.width, HelpDisplayWidth(line));
    }
  }
  return topics;
}

// "Menu?" matches both "Menu" and "Menus", while "Menu" and "Menus" differ at the fifth position,
// where one has ended.
bool HelpNamesMatch(std::string_view a, std::string_view b) {
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    bool has_a = i < a.size(), has_b = i < b.size();
    if ((has_a && a[i] == '?') || (has_b && b[i] == '?')) continue;
    if (!has_a || !has_b) return false;
    if (base::upper(a[i]) != base::upper(b[i])) return false;
  }
  return true;
}

const HelpTopic* FindHelpTopic(const std::vector<HelpTopic>& topics, std::string_view name) {
  for (const HelpTopic& t : topics)
    if (HelpNamesMatch(t.name, name)) return &t;
  return nullptr;
}

int HelpDisplayWidth(std::string_view line) {
  // The 4 are "[", two markers and "]". "[..Keys]<keys>" with its line feed is 15 long; less 4 and
  // less 6 for the target leaves 5, "Keys" and the line feed.
  int width = int(line.size()) - 4 * int(base::count(line, '['));
  size_t at = 0;
  for (;;) {
    size_t open = line.find('<', at);
    if (open == std::string_view::npos) break;
    size_t close = line.find('>', open + 1);
    if (close == std::string_view::npos) break;
    width -= int(close - open + 1);
    at = close + 1;
  }
  return width;
}

// "See [..Keys]<keys>." becomes "See Keys." with a link at column 4, length 4, target "keys".
// Columns count in the converted text, not in the source line.
HelpLine ConvertHelpLine(std::string_view line) {
  HelpLine out;
  size_t i = 0;
  while (i < line.size()) {
    // A "[" with fewer than two characters after it cannot hold the markers and is copied as text.
    if (line[i] != '[' || i + 3 > line.size()) {
      out.text.push_back(line[i++]);
      continue;
    }
    // "[", two markers, the visible text, "]", then "<target>".
    HelpLink link;
    link.popup = line[i + 1] == '*';
    link.col = int(out.text.size());
    // Without a "]", the rest of the line becomes visible text and the link has no target.
    size_t close = line.find(']', i + 3);
    size_t end = close == std::string_view::npos ? line.size() : close;
    out.text.append(line.substr(i + 3, end - (i + 3)));
    link.length = int(out.text.size()) - link.col;
    i = close == std::string_view::npos ? line.size() : close + 1;
    if (i < line.size() && line[i] == '<') {
      size_t gt = line.find('>', i + 1);
      if (gt != std::string_view::npos) {
        link.target = std::string(line.substr(i + 1, gt - i - 1));
        i = gt + 1;
      }
    }
    // A link lacking a target or visible text is left out, but its text stays in the line.
    if (!link.target.empty() && link.length > 0) out.links.push_back(std::move(link));
  }
  return out;
}

}  // namespace corvanda
