// The terminal input decoder over arbitrary bytes, fed as a stream the way the terminal
// input feeds it: decode while bytes are buffered, on Partial wait for more, and when no
// more come, decode again with the escape timer run out. Every answer must consume
// bytes or ask for more, and the timer run out must settle every sequence; otherwise
// the input loop spins. The first byte chooses how the rest arrives in pieces: the
// events must not depend on how read() split the bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/screen/terminal.h"

namespace {

using screen::DecodeResult;
using screen::InputEvent;

struct Decoded {
  DecodeResult result;
  InputEvent event;
  bool operator==(const Decoded&) const = default;
};

[[noreturn]] void fault(const char* what, std::string_view buffer) {
  std::fprintf(stderr, "terminal input decoder: %s; buffer (%zu bytes):", what, buffer.size());
  for (unsigned char c : buffer) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

// One call on a copy of exactly the buffer's size, so that AddressSanitizer sees any
// read past its end (a std::string's spare capacity would hide it).
DecodeResult decode(const std::string& buffer, InputEvent& event, size_t& used, bool expired) {
  std::unique_ptr<char[]> exact(new char[buffer.size()]);
  std::memcpy(exact.get(), buffer.data(), buffer.size());
  used = 0;
  return screen::decode_terminal_input(std::string_view(exact.get(), buffer.size()), event, used,
                                       expired);
}

std::vector<Decoded> decode_stream(std::string_view input, size_t piece) {
  std::vector<Decoded> out;
  std::string buffer;
  size_t next = 0;  // first byte of input not yet arrived
  auto arrive = [&] {
    size_t n = std::min(piece, input.size() - next);
    buffer.append(input.substr(next, n));
    next += n;
  };
  for (;;) {
    if (buffer.empty()) {
      if (next == input.size()) break;
      arrive();
      continue;
    }
    InputEvent event;
    size_t used = 0;
    DecodeResult r = decode(buffer, event, used, false);
    if (r == DecodeResult::Partial) {
      if (next < input.size()) {
        arrive();
        continue;
      }
      r = decode(buffer, event, used, true);
      if (r == DecodeResult::Partial) fault("Partial after the escape timer ran out", buffer);
    }
    if (r == DecodeResult::NotMine) {
      out.push_back({r, {}});
      buffer.erase(0, 1);
      continue;
    }
    if (used == 0) fault("a sequence that consumes nothing", buffer);
    if (used > buffer.size()) fault("more bytes consumed than there are", buffer);
    if (r == DecodeResult::Match) {
      if (auto* mouse = std::get_if<screen::MouseEvent>(&event))
        if (mouse->col < 0 || mouse->row < 0) fault("a mouse event off the screen", buffer);
      out.push_back({r, event});
    } else {
      out.push_back({r, {}});
    }
    buffer.erase(0, used);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t piece = data[0] % 8 + 1;
  std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<Decoded> whole = decode_stream(input, input.size() + 1);
  std::vector<Decoded> pieces = decode_stream(input, piece);
  if (whole != pieces) fault("events differ when the bytes arrive in pieces", input);
  return 0;
}
