// helpc TEXT DATABASE: compiles a help text (Corvanda.TXT) into the compressed help
// database (Corvanda.hlp).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tools/helpc/compiler.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: helpc TEXT DATABASE   (e.g. helpc Corvanda.TXT Corvanda.hlp)\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "helpc: cannot read %s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string database = helpc::CompileHelpText(text.str());
  // Written beside the target and renamed over it, so a failed write leaves no half file.
  const std::string part = std::string(argv[2]) + ".part";
  std::ofstream out(part, std::ios::binary | std::ios::trunc);
  out.write(database.data(), std::streamsize(database.size()));
  out.close();
  if (!out || std::rename(part.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "helpc: cannot write %s: %s\n", argv[2], std::strerror(errno));
    std::remove(part.c_str());
    return 1;
  }
  return 0;
}
