// The machine's COM line as the transfer stand-in uses it: the host device that the
// machine file's [devices] maps COM1 to, when that opens as a terminal device; else the
// terminal the program was started from.
#pragma once
#include <string>
#include <vector>

namespace zezuda {

struct SerialLine {
  int fd = -1;       // the device; -1: standard input and output
  std::string name;  // for messages: "COM1 (/dev/ttyS0)" or "this terminal"
};

// False with `why` when there is neither.
bool open_serial_line(SerialLine& line, std::string& why);
void close_serial_line(SerialLine& line);

// Drops DTR for a moment on a real serial device. False with `why` when the line is
// none (a pseudo-terminal or a file has no DTR).
bool drop_dtr(std::string& why);

// Runs a ZMODEM program (sz, rz) with the line as its standard input and output; its
// exit status, or -1 with `why` when it is not installed or cannot start.
int run_over_line(const SerialLine& line, const std::string& program,
                  const std::vector<std::string>& args, std::string& why);

}  // namespace zezuda
