// The resident programs of a session, as the host sees them: the session's private
// directory with the socket they connect to and the memory they share (the PC's video
// buffer and conventional memory), each connected program, the keyboard hook chain they
// form (the latest resident first), and the pop-up that has the screen and keyboard.
// A program that does not answer a key in time, or breaks the protocol, is unhooked and
// the session goes on.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/screen/input_event.h"
#include "platform/screen/text_screen.h"

namespace session {

class Residents {
 public:
  Residents();
  ~Residents();  // the programs are told to quit; the directory goes
  Residents(const Residents&) = delete;
  Residents& operator=(const Residents&) = delete;

  // Makes the directory (in $XDG_RUNTIME_DIR, else /tmp) and starts listening.
  bool open(int rows, std::string& error);
  const std::string& directory() const { return directory_; }
  // The directory also goes when the host crashes; set after the handlers that restore
  // the terminal, which then run.
  void remove_on_crash();
  std::span<screen::Cell> video();
  // Where the foreground program works, for the residents to work there too.
  void set_foreground_directory(const std::string& dir);

  // An event from the user: to the pop-up when one has the keyboard (false), else
  // through the residents' keyboard hooks; true when it goes on to the shell.
  bool route(const screen::InputEvent& event);

  bool popup_up() const { return popup_ != nullptr; }
  // A pop-up that has left its keys untaken too long is unhooked; called as the host
  // goes round its loop.
  void check_popup();
  // The pop-up's cursor, as it last presented its screen.
  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  bool cursor_visible() const { return cursor_visible_; }

  // Called when the screen must be drawn again: the pop-up presented its screen
  // (`ended` false) or gave the screen back (true).
  void on_screen(std::function<void(bool ended)> f) { on_screen_ = std::move(f); }
  void on_bell(std::function<void()> f) { on_bell_ = std::move(f); }
  void on_status(std::function<void(const std::string&)> f) { on_status_ = std::move(f); }
  // A program in the foreground asks for a screen of `rows` rows (`apply`: switches to
  // it); whether it can be shown, and when applied, is.
  void on_rows(std::function<bool(int rows, bool apply)> f) { on_rows_ = std::move(f); }
  // The PC screen's rows, as the programs find them in the shared memory.
  void set_rows(int rows);

  struct Client;

 private:
  void accept_clients();
  void read_client(Client& c);
  // Takes the client's whole messages; false when it broke the protocol or left.
  bool handle_messages(Client& c);
  void drop(Client& c, const std::string& why);
  void tell_taken_over();

  std::string directory_, socket_path_, memory_path_;
  int listen_fd_ = -1, listen_watch_ = -1, memory_fd_ = -1;
  void* shared_ = nullptr;
  std::vector<std::unique_ptr<Client>> clients_;
  Client* popup_ = nullptr;
  std::optional<std::chrono::steady_clock::time_point> keys_waiting_since_;
  Client* waiting_ = nullptr;  // the client a key was sent to, until it answers
  int answer_ = -1;            // its answer: 1 passed, 0 kept
  int cursor_col_ = 0, cursor_row_ = 0;
  bool cursor_visible_ = true;
  std::function<void(bool)> on_screen_;
  std::function<void()> on_bell_;
  std::function<void(const std::string&)> on_status_;
  std::function<bool(int, bool)> on_rows_;
};

}  // namespace session
