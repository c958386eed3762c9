// How the session host and the programs started inside it meet. The host makes a
// private directory (mode 0700) and names it in TSRHOST; in it are a Unix socket, on
// which each program says who it is and what it asks, and a file that the host and
// every program map: the PC's video buffer and conventional memory, in their PC
// layout, so that what one program leaves in memory (a resident copy's text) another
// finds, and a resident pop-up reads the screen the user sees.
//
// Every message is a fixed header (type, payload length) and a payload of the type's
// exact size. The first message of a program is Hello with the protocol version; the
// host answers Welcome, or Refused for any other version, and closes the socket on
// anything it does not expect. The host also checks that the peer runs as the same
// user. Version 2 messages:
//   program -> host: Hello, Resident (the program stays, its process went on in the
//     background), KeyDone (a Key went through the program's keyboard hooks: passed on
//     or swallowed), PopupBegin (the program takes the screen and the keyboard),
//     Present (the pop-up's screen in the shared buffer is to be shown, with its
//     cursor), PopupEnd, Bell, Rows (the program in the foreground asks whether the
//     screen can have 25, 43 or 50 rows, or switches it: the session's terminal
//     follows before the answer)
//   host -> program: Welcome, Refused, RowsDone (the answer to Rows), Key (to run
//     through the keyboard hooks),
//     Input (a key or mouse action for the pop-up that has the keyboard), TakenOver and
//     Released (a resident started later hooked some of the same vectors, so they no
//     longer point to this program's handlers; or no longer does), Quit (the session
//     ends)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/screen/input_event.h"
#include "platform/screen/text_screen.h"

namespace pc::host_protocol {

inline constexpr uint32_t kVersion = 3;
inline constexpr char kSocketName[] = "host.sock";
inline constexpr char kMemoryName[] = "pc.mem";
inline constexpr char kMagic[8] = {'Q', 'U', 'E', 'N', 'D', 'A', 'L', '1'};

inline constexpr int kVideoCols = 80, kVideoRows = 50;
inline constexpr size_t kConventionalBytes = 0xA0000;

// The shared file: written by the host at the session's start, then by the programs.
struct SharedPc {
  char magic[8];
  uint32_t version;
  uint32_t rows;  // the PC screen's rows
  // The host directory of the program in the foreground, as DOS keeps one current
  // directory for all: a pop-up works in it. Written by the host, ends in a NUL.
  char foreground_directory[1024];
  screen::Cell video[kVideoCols * kVideoRows];
  uint8_t memory[kConventionalBytes];
};

enum class MessageType : uint16_t {
  Hello = 1, Welcome, Refused, Resident, Key, KeyDone, Input, PopupBegin, Present,
  PopupEnd, Bell, Quit, TakenOver, Released, Rows, RowsDone,
};

// A set of interrupt vectors, one bit each.
struct VectorSet {
  uint8_t bits[32];
  bool has(int n) const { return bits[n / 8] >> (n % 8) & 1; }
  void add(int n) { bits[n / 8] = uint8_t(bits[n / 8] | 1 << (n % 8)); }
};

struct Header {
  uint16_t type;
  uint16_t length;  // of the payload that follows
};

struct Hello {
  uint32_t version;
  uint32_t pid;
};

// An input event as it travels: one of the three kinds of screen::InputEvent.
struct WireEvent {
  uint8_t kind;  // 0 key press, 1 modifier change, 2 mouse
  uint8_t scan, ascii, make, modifiers;
  uint8_t released;
  uint8_t action, button;
  int16_t col, row;
};

struct ResidentInfo {
  uint32_t pid;       // the process that stays (not the one that said Hello)
  VectorSet hooked;   // the vectors it hooked
};

struct KeyDone {
  uint8_t passed;  // 1: no hook kept the key
};

struct Present {
  uint8_t cursor_col, cursor_row, cursor_visible, reserved;
};

struct Rows {
  uint8_t rows;
  uint8_t apply;  // 0: only asks whether the host can show them
};

struct RowsDone {
  uint8_t ok;  // 1: the rows can be shown (and, when applied, are)
};

// The payload size each type must have; -1 for a type a peer may not send.
int payload_size(MessageType type);

WireEvent to_wire(const screen::InputEvent& event);
// False for a kind or values no event has.
bool from_wire(const WireEvent& wire, screen::InputEvent& event);

// Whole messages over a blocking or non-blocking socket. send_message writes all of it
// (waiting for room) or fails; read_message takes one message from `buffer` once it
// holds a whole one, and says when the peer broke the rules.
bool send_message(int fd, MessageType type, const void* payload, size_t length);
enum class ReadResult { Message, Incomplete, Invalid };
ReadResult take_message(std::string& buffer, MessageType& type, std::string& payload);

}  // namespace pc::host_protocol
