/*
 * Finds the host device behind COM1 and either runs a transfer program over it or hangs it up.
 * open_serial_line hands its descriptor to the caller, who passes the line to run_over_line and
 * then releases it with close_serial_line; drop_dtr opens and closes a descriptor of its own. Both
 * go through open_device, so they refuse the same devices with the same messages.
 */
#include "tools/zezuda/serial_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/spawn_internal.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"

namespace zezuda {

namespace {

constexpr uint64_t kDtrLowMs = 1500;  // long enough for any modem to drop the call

// The host device behind COM1; "" when it is none (not set, or a command).
std::string com1_device() {
  const auto& devices = pc::config().devices;
  auto it = devices.find("COM1");
  if (it == devices.end() || it->second.empty() || it->second[0] == '|') return "";
  return it->second;
}

int open_device(const std::string& path, std::string& why) {
  // O_NOCTTY keeps the line from becoming this process's controlling terminal. O_CLOEXEC drops the
  // descriptor at exec, while the copies dup2 makes in run_over_line stay open.
  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = "COM1 (" + path + "): " + std::strerror(errno);
    return -1;
  }
  if (!::isatty(fd)) {
    why = "COM1 (" + path + ") is not a serial line";
    ::close(fd);
    return -1;
  }
  // Opened without waiting for carrier; the transfer itself blocks as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // What an earlier session left on the line must not be read as this one's answer.
  ::tcflush(fd, TCIFLUSH);
  return fd;
}

}  // namespace

bool open_serial_line(SerialLine& line, std::string& why) {
  std::string device = com1_device();
  if (!device.empty()) {
    int fd = open_device(device, why);
    if (fd >= 0) {
      line.fd = fd;
      line.name = "COM1 (" + device + ")";
      return true;
    }
  } else {
    why = "COM1 has no device";
  }
  // This is also tried when COM1 is set but did not open; why then keeps that reason although the
  // result is true.
  if (::isatty(0) && ::isatty(1)) {
    line.fd = -1;
    line.name = "this terminal";
    return true;
  }
  return false;
}

void close_serial_line(SerialLine& line) {
  if (line.fd >= 0) ::close(line.fd);
  line.fd = -1;
}

bool drop_dtr(std::string& why) {
  std::string device = com1_device();
  if (device.empty()) {
    why = "COM1 has no device";
    return false;
  }
  int fd = open_device(device, why);
  if (fd < 0) return false;
  int dtr = TIOCM_DTR;
  int lines = 0;
  // Reading the lines first shows whether the device has any; a pseudo-terminal passes isatty but
  // stops here.
  if (::ioctl(fd, TIOCMGET, &lines) != 0 || ::ioctl(fd, TIOCMBIC, &dtr) != 0) {
    why = "COM1 (" + device + ") has no modem control lines";
    ::close(fd);
    return false;
  }
  pc::clock::wait_ms(kDtrLowMs);
  ::ioctl(fd, TIOCMBIS, &dtr);  // ready for the next call
  ::close(fd);
  return true;
}

int run_over_line(const SerialLine& line, const std::string& program,
                  const std::vector<std::string>& args, std::string& why) {
  std::string path = dos::detail::find_host_command(program);
  if (path.empty()) {
    why = "no ZMODEM program: " + program + " (from lrzsz) is not installed";
    return -1;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    why = std::string("cannot start ") + program + ": " + std::strerror(errno);
    return -1;
  }
  if (pid == 0) {
    // With fd -1 the child simply inherits standard input and output. _exit keeps it from flushing
    // the parent's buffered output a second time.
    if (line.fd >= 0 && (::dup2(line.fd, 0) < 0 || ::dup2(line.fd, 1) < 0)) ::_exit(126);
    ::execv(path.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A program killed by a signal gives a positive status, such as 143 for signal 15, so it cannot
  // be mistaken for the -1 of a failed start.
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace zezuda
