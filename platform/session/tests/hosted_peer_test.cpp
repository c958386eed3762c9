// A program started inside a session host checks the host as the host checks it: a
// host that refuses it, answers with something else, or offers memory of another form
// ends the program with a message, never a crash or a run on bad memory.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "platform/pc/host_protocol.h"
#include "platform/testing/run_program.h"

namespace {

namespace proto = pc::host_protocol;

// A host that answers the first message with `reply`, then closes.
class FakeHost {
 public:
  FakeHost(const std::string& dir, std::string reply) : reply_(std::move(reply)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s/%s", dir.c_str(), proto::kSocketName);
    fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 1) == 0;
    thread_ = std::thread([this] {
      int peer = ::accept(fd_, nullptr, nullptr);
      if (peer < 0) return;
      char hello[64];
      if (::recv(peer, hello, sizeof hello, 0) > 0) ::send(peer, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      ::close(peer);
    });
  }
  ~FakeHost() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  bool ok() const { return ok_; }

 private:
  std::string reply_;
  int fd_ = -1;
  bool ok_ = false;
  std::thread thread_;
};

std::string message(proto::MessageType type) {
  proto::Header h{uint16_t(type), 0};
  return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

TEST(HostedPeer, AHostThatDoesNotWelcomeTheProgramEndsIt) {
  struct Case {
    const char* what;
    std::string reply;
    std::string memory;  // the shared memory file's bytes; "-" for none
    const char* error;
  } cases[] = {
      {"refused", message(proto::MessageType::Refused), "-", "did not take this program in"},
      {"garbage", "HTTP/1.0 200 OK\r\n\r\n", "-", "did not take this program in"},
      {"silence", "", "-", "did not take this program in"},
      {"no memory", message(proto::MessageType::Welcome), "-", "cannot map the session host's memory"},
      {"empty memory", message(proto::MessageType::Welcome), "", "is not of this version"},
      {"memory of another form", message(proto::MessageType::Welcome), std::string(sizeof(proto::SharedPc), 'x'),
       "is not of this version"},
  };
  for (const Case& c : cases) {
    qtest::TempDrive d("hosted-peer");
    d.write_machine({});
    if (c.memory != "-") qtest::write_file(d.dir + "/" + proto::kMemoryName, c.memory);
    FakeHost host(d.dir, c.reply);
    ASSERT_TRUE(host.ok()) << c.what;
    qtest::Command command;
    command.program = qtest::built_program("portinfo");
    command.env = {{"TSRHOST", d.dir}, {"QUENDAL_MACHINE", d.machine_file()}};
    command.timeout_ms = 10000;
    qtest::Run run = qtest::run_program(command);
    EXPECT_EQ(run.status, 2) << c.what << "\n" << run.err;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.what << "\n" << run.err;
  }
}

}  // namespace
