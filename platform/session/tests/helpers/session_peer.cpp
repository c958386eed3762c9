// A program for the session host's tests that connects to the host as the programs do
// and then misbehaves: `session_peer hang` becomes resident and never answers a key;
// `popup-hang` pops up on the first key and then takes no more (for twenty seconds);
// `version N` says hello in protocol version N; `garbage` speaks another protocol;
// `short` sends a message shorter than its type. It prints what the host did: resident,
// welcomed, refused or closed.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/pc/host_protocol.h"

namespace proto = pc::host_protocol;

namespace {

int connect_to_host() {
  const char* dir = std::getenv("TSRHOST");
  if (!dir) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", dir, proto::kSocketName);
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  return fd;
}

// The host's answer: its first message's name, or "closed" when it closed the socket.
std::string answer(int fd) {
  std::string buffer, payload;
  char bytes[256];
  proto::MessageType type;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return "silent";
    ssize_t n = ::recv(fd, bytes, sizeof bytes, 0);
    if (n <= 0) return "closed";
    buffer.append(bytes, size_t(n));
    proto::ReadResult r = proto::take_message(buffer, type, payload);
    if (r == proto::ReadResult::Invalid) return "invalid";
    if (r == proto::ReadResult::Message)
      return type == proto::MessageType::Welcome ? "welcomed" : type == proto::MessageType::Refused ? "refused" : "other";
  }
}

bool hello(int fd, uint32_t version) {
  proto::Hello h{version, uint32_t(::getpid())};
  return proto::send_message(fd, proto::MessageType::Hello, &h, sizeof h);
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  int fd = connect_to_host();
  if (fd < 0) {
    std::puts("no session host");
    return 1;
  }
  std::string result;
  if (mode == "hang") {
    if (!hello(fd, proto::kVersion) || answer(fd) != "welcomed") return 1;
    proto::ResidentInfo info{uint32_t(::getpid()), {}};
    info.hooked.add(0x09);  // the keyboard
    proto::send_message(fd, proto::MessageType::Resident, &info, sizeof info);
    std::puts("resident");
    std::fflush(stdout);
    // Takes what the host sends and never answers, until the host lets go.
    char bytes[256];
    while (::recv(fd, bytes, sizeof bytes, 0) > 0) {
    }
    return 0;
  } else if (mode == "popup-hang") {
    if (!hello(fd, proto::kVersion) || answer(fd) != "welcomed") return 1;
    proto::ResidentInfo info{uint32_t(::getpid()), {}};
    info.hooked.add(0x09);
    proto::send_message(fd, proto::MessageType::Resident, &info, sizeof info);
    std::puts("resident");
    std::fflush(stdout);
    char bytes[sizeof(proto::Header) + sizeof(proto::WireEvent)];
    if (::recv(fd, bytes, sizeof bytes, MSG_WAITALL) <= 0) return 1;  // the hot key
    proto::send_message(fd, proto::MessageType::PopupBegin, nullptr, 0);
    ::sleep(20);
    return 0;
  } else if (mode == "version" && argc > 2) {
    hello(fd, uint32_t(std::strtoul(argv[2], nullptr, 10)));
    result = answer(fd);
  } else if (mode == "garbage") {
    const char request[] = "GET / HTTP/1.0\r\n\r\n";
    ::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
    result = answer(fd);
  } else if (mode == "short") {
    if (!hello(fd, proto::kVersion) || answer(fd) != "welcomed") return 1;
    const char frame[] = {char(proto::MessageType::Resident), 0, 1, 0, 'x'};
    ::send(fd, frame, sizeof frame, MSG_NOSIGNAL);
    result = answer(fd);
  } else {
    std::puts("usage: session_peer hang | popup-hang | version N | garbage | short");
    return 2;
  }
  std::printf("%s %s\n", mode.c_str(), result.c_str());
  return 0;
}
