// Driving the real qdsetup binary: a temporary drive C: holding program files made by
// progfiles, a headless machine on a virtual clock, redirected standard input, and
// the screen log and the files read back afterwards.
#pragma once
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The screen shows `text` from (col,row).
#define EXPECT_AT(screen, col, row, text) \
  EXPECT_EQ((screen).at(col, row, std::string(text).size()), std::string(text))

namespace qdsetup_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline int64_t mtime(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtime);
}

inline uint16_t get16(const std::string& bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// Where the generated REZOZO.EXE keeps its block and its INT operand.
inline constexpr size_t kBlockAt = 0x600, kOperandAt = 0x341;

inline const char* const kTrailerPrograms[] = {"VERUDE.EXE", "DEVOZU.EXE",   "VEZUDO.EXE",
                                               "ROREZI.EXE", "VOZAVIVU.EXE", "DIVORI.EXE",
                                               "VOZAVI.EXE"};

struct Screen {
  std::string header;             // "=== screen N rows=25 cols=80 cursor=C,R"
  std::vector<std::u32string> rows;
  // The text at column `col`, row `row` (both from 1), `len` cells, non-ASCII as '#'.
  std::string at(int col, int row, size_t len) const {
    std::string out;
    if (row < 1 || size_t(row) > rows.size()) return out;
    const std::u32string& r = rows[size_t(row - 1)];
    for (size_t i = size_t(col - 1); i < r.size() && out.size() < len; ++i)
      out += r[i] < 0x80 ? char(r[i]) : '#';
    return out;
  }
  // The whole row, trailing blanks dropped.
  std::string row(int row) const {
    std::string s = at(1, row, 80);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  bool shows(const std::string& text) const {
    for (size_t r = 1; r <= rows.size(); ++r)
      if (row(int(r)).find(text) != std::string::npos) return true;
    return false;
  }
};

inline std::u32string decode_utf8(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = uint8_t(s[i]);
    int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k <= extra && i + size_t(k) < s.size(); ++k)
      cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
    out += cp;
    i += size_t(extra) + 1;
  }
  return out;
}

inline std::vector<Screen> parse_log(const std::string& log) {
  std::vector<Screen> screens;
  std::istringstream in(log);
  std::string line;
  Screen* current = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("=== screen ", 0) == 0) {
      screens.push_back({line, {}});
      current = &screens.back();
    } else if (line.rfind("=== ", 0) == 0) {
      current = nullptr;
    } else if (current) {
      current->rows.push_back(decode_utf8(line));
    }
  }
  return screens;
}

struct Result {
  int status = -1;
  std::string out, err, log;
  std::vector<Screen> screens;
  const Screen& last() const { return screens.back(); }
  // The first screen showing `text`, or nullptr.
  const Screen* find(const std::string& text) const {
    for (const Screen& s : screens)
      if (s.shows(text)) return &s;
    return nullptr;
  }
};

class Drive {
 public:
  Drive() {
    char name[] = "/tmp/qdsetup-test-XXXXXX";
    root_ = mkdtemp(name);
    fs::create_directory(c());
  }
  ~Drive() { fs::remove_all(root_); }
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  fs::path c() const { return root_ / "c"; }
  fs::path file(const std::string& name) const { return c() / name; }

  // Runs progfiles into C:; `options` as on its command line.
  void make_programs(const std::string& options = "") const {
    std::string cmd = std::string(QUENDAL_BIN) + "/progfiles " + c().string() + " " + options;
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("progfiles failed: " + cmd);
  }

  // Runs qdsetup in C:\ with `input` as standard input. `machine` is added to a
  // headless machine file with a virtual clock; `args` follow the program name.
  Result run(const std::string& input, const std::string& machine = "",
          const std::string& args = "", const std::string& keys = "") const {
    write_file(root_ / "in.txt", input);
    std::string m = "[machine]\nclock = virtual\ndisplay = headless\n" + machine +
                    "\n[drives]\nC = " + c().string() + "\ncurrent = C\n[log]\nscreen = " +
                    (root_ / "screen.log").string() + "\n";
    if (!keys.empty()) {
      write_file(root_ / "keys.txt", keys);
      m += "[keyboard]\nscript = " + (root_ / "keys.txt").string() + "\n";
    }
    write_file(root_ / "machine.ini", m);
    fs::remove(root_ / "screen.log");
    std::string cmd = "cd " + c().string() + " && QUENDAL_MACHINE=" +
                      (root_ / "machine.ini").string() + " " + QUENDAL_BIN + "/qdsetup " + args +
                      " < " + (root_ / "in.txt").string() + " > " + (root_ / "out.txt").string() +
                      " 2> " + (root_ / "err.txt").string();
    int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = read_file(root_ / "out.txt");
    r.err = read_file(root_ / "err.txt");
    r.log = read_file(root_ / "screen.log");
    r.screens = parse_log(r.log);
    return r;
  }

  // Every program file's bytes and time, to tell whether anything was written.
  std::vector<std::pair<std::string, int64_t>> snapshot() const {
    std::vector<std::pair<std::string, int64_t>> all;
    for (const auto& e : fs::directory_iterator(c()))
      all.push_back({e.path().filename().string() + "\n" + read_file(e.path()), mtime(e.path())});
    std::sort(all.begin(), all.end());
    return all;
  }

 private:
  fs::path root_;
};

inline const std::string kEsc = "\x1b\n";

}  // namespace qdsetup_test
