// Drives the real corvanda binary headless: a private drive C: (a temp directory) with
// the program copied to C:\MENU, a virtual clock, a key script in and the screen log out.
#pragma once
#include <string>
#include <vector>

namespace corvanda_test {

struct Screen {
  std::vector<std::string> rows;  // UTF-8, one per row
  std::string header;             // "=== screen N rows=.. cols=.. cursor=c,r"
  std::vector<std::string> attrs; // with attributes: two hex digits per cell
  bool contains(const std::string& text) const;
  // The row holding `text` first, -1 when none; `col` gets its column in characters.
  int find(const std::string& text, int* col = nullptr) const;
  uint8_t attr(int col, int row) const;
};

struct Result {
  int status = -1;
  std::string out, err;
  std::vector<Screen> screens;
  std::vector<std::string> events;  // "beep", "exit N", "screen" in log order
  // The first screen that shows `text`; nullptr when none does.
  const Screen* first_with(const std::string& text) const;
  const Screen& last() const { return screens.back(); }
  int beeps() const;
};

struct Machine {
  std::string adapter = "vga";
  int video_mode = 3;
  int rows = 25;
  bool attributes = false;
  bool popup_service = false;
  std::string screen_text;  // initial screen, empty for none
};

class Drive {
 public:
  Drive();
  ~Drive();
  std::string host(const std::string& rel) const;
  void write(const std::string& rel, const std::string& bytes) const;
  std::string read(const std::string& rel) const;
  bool exists(const std::string& rel) const;
  void mkdir(const std::string& rel) const;

  // Runs C:\MENU\CORVANDA with the arguments in `cwd` (relative to C:, "" for the root).
  Result run(const std::string& keys, const std::vector<std::string>& args = {},
             const Machine& machine = {}, const std::string& cwd = "") const;

  std::string root;

 private:
  std::string dir_;
};

// The text of a CP437 string as the screen log shows it.
std::string Utf8(const std::string& cp437);

}  // namespace corvanda_test
