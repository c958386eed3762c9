/*
 * Turns messages into bytes for a stream socket and back, using the structs' in-memory layout, so
 * both ends must be built with the same layout. Sending puts a header before the payload and
 * pushes out the whole frame. Receiving works on a buffer the caller fills, and the payload size
 * table decides whether a frame is acceptable. Input events pass through a flat struct whose
 * values are checked on the way back in.
 */
#include "platform/pc/host_protocol.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc::host_protocol {

int payload_size(MessageType type) {
  switch (type) {
    case MessageType::Hello: return sizeof(Hello);
    case MessageType::Key:
    case MessageType::Input: return sizeof(WireEvent);
    case MessageType::KeyDone: return sizeof(KeyDone);
    case MessageType::TakenOver:
    case MessageType::Released: return sizeof(VectorSet);
    case MessageType::Present: return sizeof(Present);
    case MessageType::Rows: return sizeof(Rows);
    case MessageType::RowsDone: return sizeof(RowsDone);
    case MessageType::Resident: return sizeof(ResidentInfo);
    case MessageType::Welcome:
    case MessageType::Refused:
    case MessageType::PopupBegin:
    case MessageType::PopupEnd:
    case MessageType::Bell:
    case MessageType::Quit: return 0;
  }
  return -1;
}

WireEvent to_wire(const screen::InputEvent& event) {
  WireEvent w{};
  if (const auto* key = std::get_if<screen::KeyPress>(&event)) {
    w = {0, key->scan, key->ascii, key->make, key->modifiers, 0, 0, 0, 0, 0};
  } else if (const auto* change = std::get_if<screen::ModifierChange>(&event)) {
    w = {1, 0, 0, change->make, change->held, uint8_t(change->released), 0, 0, 0, 0};
  } else if (const auto* mouse = std::get_if<screen::MouseEvent>(&event)) {
    w = {2, 0, 0, 0, 0, 0, uint8_t(mouse->action), uint8_t(mouse->button), int16_t(mouse->col),
         int16_t(mouse->row)};
  }
  return w;
}

// Leaves `event` untouched when it returns false. Scan codes and modifier bits pass unchecked.
bool from_wire(const WireEvent& w, screen::InputEvent& event) {
  switch (w.kind) {
    case 0: event = screen::KeyPress{w.scan, w.ascii, w.make, w.modifiers}; return true;
    case 1:
      if (w.released > 1) return false;
      event = screen::ModifierChange{w.modifiers, w.make, w.released == 1};
      return true;
    case 2:
      // Range checks come before the casts, so no enum value outside 0 to 2 gets through; the
      // position has no upper limit here.
      if (w.action > 2 || w.button > 2 || w.col < 0 || w.row < 0) return false;
      event = screen::MouseEvent{screen::MouseEvent::Action(w.action),
                                 screen::MouseEvent::Button(w.button), w.col, w.row};
      return true;
    default: return false;
  }
}

bool send_message(int fd, MessageType type, const void* payload, size_t length) {
  std::string frame(sizeof(Header) + length, '\0');
  Header h{uint16_t(type), uint16_t(length)};
  std::memcpy(frame.data(), &h, sizeof h);
  if (length) std::memcpy(frame.data() + sizeof h, payload, length);
  size_t done = 0;
  while (done < frame.size()) {
    // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the
    // process.
    ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      // Each wait for room lasts up to a second. A failure may leave part of a frame sent, after
      // which the stream can't carry further messages.
      if (::poll(&p, 1, 1000) > 0) continue;
    }
    return false;
  }
  return true;
}

ReadResult take_message(std::string& buffer, MessageType& type, std::string& payload) {
  if (buffer.size() < sizeof(Header)) return ReadResult::Incomplete;
  Header h;
  std::memcpy(&h, buffer.data(), sizeof h);
  int expected = payload_size(MessageType(h.type));
  // Checked before the payload arrives, so a bad header is refused at once. A Hello needs 4 + 8
  // bytes: with 10 buffered the result is Incomplete and nothing is consumed.
  if (expected < 0 || h.length != expected) return ReadResult::Invalid;
  if (buffer.size() < sizeof h + h.length) return ReadResult::Incomplete;
  type = MessageType(h.type);
  payload.assign(buffer, sizeof h, h.length);
  // Bytes of the next message stay in the buffer, so callers loop until Incomplete.
  buffer.erase(0, sizeof h + h.length);
  return ReadResult::Message;
}

}  // namespace pc::host_protocol
