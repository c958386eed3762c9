#include "platform/pc/hosted.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <array>
#include <deque>
#include <map>

#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/host_protocol.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine_state.h"

namespace pc::hosted {
namespace {

namespace proto = host_protocol;

// A vector that a resident started later hooked as well: what this program sees in the
// table instead of its own handler (which it still calls, as the later hook chains).
struct TakenOver {
  Vector own, in_front;
};

struct Connection {
  int socket = -1, memory_fd = -1;
  proto::SharedPc* shared = nullptr;
  std::string incoming;                  // bytes not yet a whole message
  std::deque<screen::InputEvent> input;  // Input messages for the pop-up
  bool popup_open = false;
  bool closed = false;
  std::array<Vector, 256> boot_vectors;  // the table as the machine started
  std::map<int, TakenOver> taken_over;
  bool key_passed = false;  // the key being run through the hooks reached the BIOS
  int rows_answer = -1;     // the host's answer to a Rows request: -1 none yet, 0 no, 1 yes
  std::string followed_directory;  // the foreground's directory, as last taken
  std::function<void(const std::string&)> follow_directory;
};

Connection& connection() {
  static Connection c;
  return c;
}

bool send(proto::MessageType type, const void* payload = nullptr, size_t length = 0) {
  Connection& c = connection();
  if (c.closed) return false;
  if (!proto::send_message(c.socket, type, payload, length)) c.closed = true;
  return !c.closed;
}

// A later resident's hook in front of ours: the table shows a handler of its own (that
// chains to ours), so a check whether the vector still points to us says no.
void vectors_changed(const proto::VectorSet& set, bool taken) {
  Connection& c = connection();
  for (int n = 0; n < 256; ++n) {
    if (!set.has(n)) continue;
    auto it = c.taken_over.find(n);
    if (taken && it == c.taken_over.end()) {
      Vector own = interrupts::get_vector(uint8_t(n));
      Vector in_front([own](Registers& r) { own(r); });
      interrupts::set_vector(uint8_t(n), in_front);
      c.taken_over[n] = TakenOver{own, in_front};
    } else if (!taken && it != c.taken_over.end()) {
      if (interrupts::get_vector(uint8_t(n)) == it->second.in_front)
        interrupts::set_vector(uint8_t(n), it->second.own);
      c.taken_over.erase(it);
    }
  }
}

// Reads what the host sent, waiting at most `timeout_ms`; Key messages go to `on_key`,
// Input to the pop-up's queue. The host closing the socket, Quit, or a message out of
// the protocol end the connection.
template <typename OnKey>
void receive(int timeout_ms, OnKey on_key) {
  Connection& c = connection();
  pollfd p{c.socket, POLLIN, 0};
  if (!c.closed && ::poll(&p, 1, timeout_ms) > 0) {
    char buffer[4096];
    ssize_t n = ::recv(c.socket, buffer, sizeof buffer, 0);
    if (n > 0)
      c.incoming.append(buffer, size_t(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
      c.closed = true;
  }
  for (;;) {
    proto::MessageType type;
    std::string payload;
    proto::ReadResult r = proto::take_message(c.incoming, type, payload);
    if (r == proto::ReadResult::Incomplete) return;
    if (r == proto::ReadResult::Invalid) {
      c.closed = true;
      return;
    }
    if (type == proto::MessageType::Quit) {
      c.closed = true;
      return;
    }
    if (type == proto::MessageType::TakenOver || type == proto::MessageType::Released) {
      proto::VectorSet set;
      std::memcpy(&set, payload.data(), sizeof set);
      vectors_changed(set, type == proto::MessageType::TakenOver);
      continue;
    }
    if (type == proto::MessageType::RowsDone) {
      c.rows_answer = payload[0] == 1 ? 1 : 0;
      continue;
    }
    if (type != proto::MessageType::Key && type != proto::MessageType::Input) continue;
    proto::WireEvent wire;
    std::memcpy(&wire, payload.data(), sizeof wire);
    screen::InputEvent event;
    if (!proto::from_wire(wire, event)) continue;
    if (type == proto::MessageType::Key && !c.popup_open)
      on_key(event);
    else
      c.input.push_back(event);
  }
}

// Before its hooks run, the resident works in the foreground program's directory, as
// a pop-up under DOS finds the interrupted program's current directory.
void take_foreground_directory() {
  Connection& c = connection();
  const char* dir = c.shared->foreground_directory;
  size_t length = strnlen(dir, sizeof c.shared->foreground_directory);
  if (length == 0 || length == sizeof c.shared->foreground_directory) return;
  if (c.followed_directory == std::string_view(dir, length)) return;
  c.followed_directory.assign(dir, length);
  if (c.follow_directory) c.follow_directory(c.followed_directory);
}

// Before its hooks run, the resident's screen is the one the user sees, so a hook that
// pops up starts from it.
void take_users_screen() {
  Connection& c = connection();
  Machine& m = machine();
  for (int row = 0; row < m.screen.rows(); ++row)
    for (int col = 0; col < m.screen.cols(); ++col)
      m.screen.put(col, row, c.shared->video[row * proto::kVideoCols + col]);
  m.screen.clear_damage();
}

// A hook that reads the keyboard or shows its screen has popped up: the host gives it
// the screen and the keyboard.
void begin_popup() {
  Connection& c = connection();
  if (c.popup_open) return;
  c.popup_open = true;
  send(proto::MessageType::PopupBegin);
}

// The keyboard of a resident program: what the host sends while it has popped up.
class HostSource final : public screen::InputSource {
 public:
  bool ended() override { return connection().closed && connection().input.empty(); }
  std::optional<screen::SourceItem> take(uint64_t, int timeout_ms) override {
    Connection& c = connection();
    begin_popup();
    if (c.input.empty()) receive(timeout_ms, [&](const screen::InputEvent& e) { c.input.push_back(e); });
    if (c.input.empty()) return std::nullopt;
    screen::SourceItem item{screen::SourceItem::Kind::Input, c.input.front(), {}};
    c.input.pop_front();
    return item;
  }
  Kind kind() const override { return Kind::Terminal; }
};

bool ask_rows(int rows, bool apply);

// The screen of a resident program: shown by the host from the shared buffer.
class HostDisplay final : public screen::Display {
 public:
  void present(screen::TextScreen& screen) override {
    Connection& c = connection();
    begin_popup();
    for (int row = 0; row < screen.rows() && row < proto::kVideoRows; ++row)
      for (int col = 0; col < screen.cols() && col < proto::kVideoCols; ++col)
        c.shared->video[row * proto::kVideoCols + col] = screen.at(col, row);
    proto::Present p{uint8_t(screen.cursor_col()), uint8_t(screen.cursor_row()),
                     uint8_t(screen.cursor_shape().visible), 0};
    send(proto::MessageType::Present, &p, sizeof p);
    screen.clear_damage();
  }
  void input_wait(screen::TextScreen& screen) override { present(screen); }
  void snap(screen::TextScreen&) override {}
  void beep() override { send(proto::MessageType::Bell); }
  void finish(screen::TextScreen&, int) override {}
  // A pop-up may switch the PC screen to other rows, as the whole screen switches on a
  // PC: the host gives the session's terminal those rows when it can.
  bool fits(int cols, int rows) const override {
    if (cols > proto::kVideoCols || rows > proto::kVideoRows) return false;
    return rows == int(connection().shared->rows) || ask_rows(rows, false);
  }
};

// A key from the host through this program's keyboard hooks: passed on when it reached
// the BIOS's handler at the end of the chain; the DOS prompt empties the buffer after.
void run_key_through_hooks(const screen::InputEvent& event) {
  Machine& m = machine();
  Connection& c = connection();
  c.key_passed = false;
  take_foreground_directory();
  deliver_input(event);
  proto::KeyDone done{uint8_t(c.key_passed || !std::holds_alternative<screen::KeyPress>(event))};
  bios::poke16(bios::kKeyBufferHead, bios::peek16(bios::kKeyBufferTail));
  m.keyboard.buffered.clear();
  m.keyboard.arrivals.clear();
  send(proto::MessageType::KeyDone, &done, sizeof done);
}

[[noreturn]] void serve(const std::function<bool()>& still_resident) {
  Connection& c = connection();
  Machine& m = machine();
  // The terminal display and keyboard the program had are the parent's: closing them
  // here would undo the shell's terminal modes, so they are let go, not closed.
  (void)m.display.release();
  (void)m.keyboard.source.release();
  m.display = std::make_unique<HostDisplay>();
  m.display_is_headless = true;
  m.keyboard.source = std::make_unique<HostSource>();
  proto::ResidentInfo info{uint32_t(::getpid()), {}};
  for (int n = 0; n < 256; ++n)
    if (!(interrupts::get_vector(uint8_t(n)) == c.boot_vectors[size_t(n)])) info.hooked.add(n);
  send(proto::MessageType::Resident, &info, sizeof info);
  while (!c.closed && still_resident()) {
    if (c.popup_open) {
      c.popup_open = false;
      c.input.clear();
      send(proto::MessageType::PopupEnd);
    }
    int timeout_ms = 1000;
    if (auto next = next_timer_us()) {
      uint64_t now = clock::now_us();
      timeout_ms = *next > now ? int(std::min<uint64_t>((*next - now + 999) / 1000, 1000)) : 0;
    }
    take_users_screen();
    take_foreground_directory();
    receive(timeout_ms, run_key_through_hooks);
    // The timer and the DOS idle call, as at the DOS prompt: a hook may pop up here.
    try {
      interrupts::window();
      Registers regs;
      regs.set_ah(0x28);
      interrupts::call(0x28, regs);
    } catch (const RunEnded&) {
      // A pop-up whose program ended its run: the resident copy stays for the next.
    }
  }
  std::_Exit(0);
}

}  // namespace

bool connect(std::string& error) {
  const char* dir = std::getenv("TSRHOST");
  if (!dir || !*dir) return true;
  Connection& c = connection();
  std::string socket_path = std::string(dir) + "/" + proto::kSocketName;
  std::string memory_path = std::string(dir) + "/" + proto::kMemoryName;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket_path.size() >= sizeof address.sun_path) {
    error = "the session host's directory name is too long: " + std::string(dir);
    return false;
  }
  std::strcpy(address.sun_path, socket_path.c_str());
  c.socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (c.socket < 0 || ::connect(c.socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = "cannot reach the session host at " + socket_path + ": " + std::strerror(errno);
    return false;
  }
  proto::Hello hello{proto::kVersion, uint32_t(::getpid())};
  send(proto::MessageType::Hello, &hello, sizeof hello);
  // The answer to Hello comes before anything else.
  std::string reply;
  char buffer[64];
  proto::MessageType type{};
  std::string payload;
  for (;;) {
    pollfd p{c.socket, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    ssize_t n = ::recv(c.socket, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    reply.append(buffer, size_t(n));
    if (proto::take_message(reply, type, payload) != proto::ReadResult::Incomplete) break;
  }
  if (type != proto::MessageType::Welcome) {
    error = "the session host at " + socket_path + " did not take this program in";
    ::close(c.socket);
    c.socket = -1;
    return false;
  }
  c.incoming = reply;
  c.memory_fd = ::open(memory_path.c_str(), O_RDWR | O_CLOEXEC);
  // A file shorter than the memory would end the program on its first touch (SIGBUS).
  struct stat st;
  if (c.memory_fd >= 0 && (::fstat(c.memory_fd, &st) != 0 || size_t(st.st_size) < sizeof(proto::SharedPc))) {
    error = "the session host's memory " + memory_path + " is not of this version";
    return false;
  }
  void* map = c.memory_fd < 0 ? MAP_FAILED
                              : ::mmap(nullptr, sizeof(proto::SharedPc), PROT_READ | PROT_WRITE,
                                       MAP_SHARED, c.memory_fd, 0);
  if (map == MAP_FAILED) {
    error = "cannot map the session host's memory " + memory_path + ": " + std::strerror(errno);
    return false;
  }
  c.shared = static_cast<proto::SharedPc*>(map);
  if (std::memcmp(c.shared->magic, proto::kMagic, sizeof proto::kMagic) != 0 ||
      c.shared->version != proto::kVersion) {
    error = "the session host's memory " + memory_path + " is not of this version";
    return false;
  }
  return true;
}

bool active() { return connection().shared != nullptr; }

void on_foreground_directory(std::function<void(const std::string&)> follow) {
  connection().follow_directory = std::move(follow);
}

bool popup_service() {
  const char* offered = std::getenv("TSRHOST_POPUP_SERVICE");
  return active() && !(offered && std::string_view(offered) == "no");
}

void note_boot_vectors() {
  Connection& c = connection();
  // The BIOS's own keyboard handler ends the chain: a key that reaches it was passed on
  // by every hook (whether or not it has a code to store).
  Vector bios_keyboard = interrupts::get_vector(0x09);
  interrupts::set_vector(0x09, Vector([bios_keyboard](Registers& r) {
    connection().key_passed = true;
    bios_keyboard(r);
  }));
  for (int n = 0; n < 256; ++n) c.boot_vectors[size_t(n)] = interrupts::get_vector(uint8_t(n));
}

std::span<uint8_t> conventional_memory() {
  return {connection().shared->memory, proto::kConventionalBytes};
}

void lock_memory() { ::flock(connection().memory_fd, LOCK_EX); }
void unlock_memory() { ::flock(connection().memory_fd, LOCK_UN); }

bool fork_resident(std::function<bool()> still_resident) {
  std::fflush(stdout);
  pid_t pid = ::fork();
  if (pid != 0) return true;  // the parent; a failed fork leaves nothing resident either
  // Out of the shell's job control and its terminal's signals; the output still goes
  // to the terminal (a bell), the keys come from the host.
  ::setsid();
  int null = ::open("/dev/null", O_RDONLY);
  if (null >= 0) {
    ::dup2(null, 0);
    ::close(null);
  }
  serve(still_resident);
}

namespace {

// Asks the host about `rows` rows for the screen and waits for its answer (which comes
// after the session's terminal has them, when applied).
bool ask_rows(int rows, bool apply) {
  Connection& c = connection();
  proto::Rows request{uint8_t(rows), uint8_t(apply)};
  c.rows_answer = -1;
  if (!send(proto::MessageType::Rows, &request, sizeof request)) return false;
  // Keys typed meanwhile are the pop-up's, kept for it.
  for (int waited = 0; c.rows_answer < 0 && !c.closed && waited < 5000; waited += 100)
    receive(100, [&](const screen::InputEvent& e) { c.input.push_back(e); });
  return c.rows_answer == 1;
}

// The terminal display of a program in the foreground: a screen taller than the
// session's terminal fits when the host can give the terminal those rows.
class ForegroundDisplay final : public screen::Display {
 public:
  explicit ForegroundDisplay(std::unique_ptr<screen::Display> terminal) : terminal_(std::move(terminal)) {}
  void present(screen::TextScreen& s) override { terminal_->present(s); }
  void input_wait(screen::TextScreen& s) override { terminal_->input_wait(s); }
  void snap(screen::TextScreen& s) override { terminal_->snap(s); }
  void beep() override { terminal_->beep(); }
  void finish(screen::TextScreen& s, int status) override { terminal_->finish(s, status); }
  bool fits(int cols, int rows) const override {
    if (terminal_->fits(cols, rows)) return true;
    return cols <= proto::kVideoCols && ask_rows(rows, false);
  }
  void suspend() override { terminal_->suspend(); }
  void resume(screen::TextScreen& s) override { terminal_->resume(s); }

 private:
  std::unique_ptr<screen::Display> terminal_;
};

}  // namespace

std::unique_ptr<screen::Display> foreground_display(std::unique_ptr<screen::Display> terminal) {
  if (!active() || !terminal) return terminal;
  return std::make_unique<ForegroundDisplay>(std::move(terminal));
}

bool switch_rows(int rows) {
  if (!active()) return true;
  if (dynamic_cast<HostDisplay*>(machine().display.get()) && rows == int(connection().shared->rows))
    return true;
  return ask_rows(rows, true);
}

}  // namespace pc::hosted
