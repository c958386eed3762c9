// A real terminal for a test: a tmux pane on a private server, which runs a script,
// takes keys (send-keys names), and shows its screen and terminal modes.
#pragma once
#include <functional>
#include <string>

#include "platform/testing/temp_drive.h"

namespace qtest {

// Whether tmux is there to run the tests that need a terminal.
bool have_tmux();

class TmuxPane {
 public:
  TmuxPane(int cols = 100, int rows = 30);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Runs `script` with sh in the pane; false when tmux could not start it.
  bool start(const std::string& script);
  std::string capture();
  // A tmux format of the pane, such as "#{alternate_on}".
  std::string format(const char* f);
  // Keys as send-keys takes them ("Enter", "C-a", "'text'"), without -l.
  void keys(const std::string& k);
  // Text typed as it stands.
  void type(const std::string& text);
  // The window's new size, as when the user resizes the terminal.
  void resize(int cols, int rows);

  // Polls until `done` holds, for at most ten seconds.
  static bool wait_for(const std::function<bool()>& done);
  // Until the pane shows `text`.
  bool wait_for_text(const std::string& text);
  // Until the pane's cursor is at `col`, `row` (from 0).
  bool wait_for_cursor(int col, int row);
  // The first `rows` rows of the capture (a screen without what lies below it, such
  // as a host's status line).
  std::string capture_rows(int rows);

  const std::string& dir() const { return dir_; }

 private:
  TempDrive drive_{"tmux-test"};
  std::string dir_ = drive_.dir, tmux_;
  int cols_, rows_;
};

}  // namespace qtest
