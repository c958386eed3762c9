/*
 * Runs the host's end of a session: a Unix socket takes programs in, and they exchange messages
 * with the host and share one mapped memory with it. The event loop calls accept_clients() and
 * read_client(), which gathers bytes for handle_messages(); a client that fails goes out through
 * drop(). route() hands user events to the pop-up or offers keys to the residents, reading the
 * answer itself through read_client() while it waits. The two meet in waiting_ and answer_. Since
 * popup_ and waiting_ point at clients owned by clients_, drop() settles both before it frees one.
 */
#include "platform/session/residents.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc/host_protocol.h"
#include "platform/screen/event_loop.h"

namespace session {

namespace proto = pc::host_protocol;

namespace {
// The session's files for a crash, whose handler cannot build strings; and the
// handlers that were there before, run after it (they restore the terminal).
char crash_files[3][4096];
// Indexed by signal number, hence NSIG entries, of which only those for kCrashSignals are filled
// in.
struct sigaction crash_previous[NSIG];
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGQUIT};

// Uses only calls that POSIX allows in a signal handler. Both files go before the directory,
// because rmdir() removes only an empty one.
void on_crash(int sig) {
  int saved_errno = errno;
  ::unlink(crash_files[0]);
  ::unlink(crash_files[1]);
  ::rmdir(crash_files[2]);
  // The signal comes again once this handler returns, to the handler before.
  ::sigaction(sig, &crash_previous[sig], nullptr);
  ::raise(sig);
  errno = saved_errno;
}

// How long a pop-up may leave the keys sent to it untaken before it is unhooked (it
// may be busy for a while, writing a file, but not for this long while keys wait).
constexpr int kPopupTakesKeysMs = 3000;
// How long a resident program may take over a key before it is unhooked.
constexpr int kAnswerMs = 1000;
}  // namespace

// One connection. It starts unwelcomed, becomes welcomed by a Hello of the right version, and
// resident by a Resident message; keys are offered to residents only. `incoming` keeps the bytes
// of a message that has not arrived whole, and `gone` marks a closed connection whose last
// messages are still being handled.
struct Residents::Client {
  proto::VectorSet hooked{};
  proto::VectorSet taken{};  // of its vectors, those a later resident hooked too
  int fd = -1;
  int watch = -1;
  pid_t pid = 0;
  std::string name;  // for the status line
  std::string incoming;
  bool welcomed = false;
  bool resident = false;
  bool gone = false;
};

Residents::Residents() = default;

// Also cleans up after an open() that failed halfway: each resource is released only if its member
// shows that it was obtained.
Residents::~Residents() {
  for (auto& c : clients_) {
    if (c->welcomed) proto::send_message(c->fd, proto::MessageType::Quit, nullptr, 0);
    screen::event_loop::unwatch(c->watch);
    ::close(c->fd);
  }
  if (listen_watch_ >= 0) screen::event_loop::unwatch(listen_watch_);
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (shared_) ::munmap(shared_, sizeof(proto::SharedPc));
  if (memory_fd_ >= 0) ::close(memory_fd_);
  if (!directory_.empty()) {
    ::unlink(socket_path_.c_str());
    ::unlink(memory_path_.c_str());
    ::rmdir(directory_.c_str());
  }
}

bool Residents::open(int rows, std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  // The variable counts only when it names an existing directory; unset, empty or stale, it gives
  // way to /tmp.
  std::string base = runtime && *runtime && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) ? runtime : "/tmp";
  // mkdtemp() replaces the six X's in place, so the string itself holds the final name afterwards.
  std::string pattern = base + "/quendal-session-XXXXXX";
  if (!::mkdtemp(pattern.data())) {  // made with mode 0700: the user's alone
    error = "cannot make the session's directory in " + base + ": " + std::strerror(errno);
    return false;
  }
  directory_ = pattern;
  socket_path_ = directory_ + "/" + proto::kSocketName;
  memory_path_ = directory_ + "/" + proto::kMemoryName;

  memory_fd_ = ::open(memory_path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (memory_fd_ < 0 || ::ftruncate(memory_fd_, sizeof(proto::SharedPc)) != 0) {
    error = "cannot make the session's memory " + memory_path_ + ": " + std::strerror(errno);
    return false;
  }
  shared_ = ::mmap(nullptr, sizeof(proto::SharedPc), PROT_READ | PROT_WRITE, MAP_SHARED, memory_fd_, 0);
  if (shared_ == MAP_FAILED) {
    // MAP_FAILED is not null, so without this the destructor would try to unmap it.
    shared_ = nullptr;
    error = "cannot map the session's memory " + memory_path_ + ": " + std::strerror(errno);
    return false;
  }
  auto* pc = static_cast<proto::SharedPc*>(shared_);
  std::memcpy(pc->magic, proto::kMagic, sizeof pc->magic);
  pc->version = proto::kVersion;
  pc->rows = uint32_t(rows);
  // ftruncate() left the new file full of zeros; the video cells get the default Cell on top of
  // that.
  for (screen::Cell& cell : pc->video) cell = screen::Cell{};

  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // `>=` keeps a byte for the zero that strcpy() adds: with Linux's 108-byte sun_path the longest
  // path that fits has 107 characters.
  if (socket_path_.size() >= sizeof address.sun_path) {
    error = "the session's directory name is too long for a socket: " + directory_;
    return false;
  }
  std::strcpy(address.sun_path, socket_path_.c_str());
  listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(socket_path_.c_str(), 0600) != 0 || ::listen(listen_fd_, 16) != 0) {
    error = "cannot listen on " + socket_path_ + ": " + std::strerror(errno);
    return false;
  }
  listen_watch_ = screen::event_loop::watch(listen_fd_, [this] { accept_clients(); });
  return true;
}

// Copies the paths as they stand now, so open() must come first. They are copied before any
// handler is installed, so on_crash() finds them complete.
void Residents::remove_on_crash() {
  const std::string* paths[] = {&socket_path_, &memory_path_, &directory_};
  for (int i = 0; i < 3; ++i) std::snprintf(crash_files[i], sizeof crash_files[i], "%s", paths[i]->c_str());
  for (int sig : kCrashSignals) {
    struct sigaction sa {};
    sa.sa_handler = on_crash;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, &crash_previous[sig]);
  }
}

// Needs the memory that open() mapped.
void Residents::set_rows(int rows) { static_cast<proto::SharedPc*>(shared_)->rows = uint32_t(rows); }

void Residents::set_foreground_directory(const std::string& dir) {
  auto* pc = static_cast<proto::SharedPc*>(shared_);
  // A name that does not fit with its terminating zero is ignored, and the residents keep seeing
  // the previous directory.
  if (!pc || dir.size() >= sizeof pc->foreground_directory) return;
  std::memcpy(pc->foreground_directory, dir.c_str(), dir.size() + 1);
}

std::span<screen::Cell> Residents::video() {
  auto* pc = static_cast<proto::SharedPc*>(shared_);
  return {pc->video, std::size(pc->video)};
}

// Takes all connections that are pending at once; the listening socket does not block, so
// accept4() fails when none is left and ends the loop.
void Residents::accept_clients() {
  for (;;) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // Only the user's own programs: the directory is private, and the peer is checked.
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
      ::close(fd);
      continue;
    }
    auto client = std::make_unique<Client>();
    client->fd = fd;
    client->pid = peer.pid;
    // The watch keeps this plain pointer. It stays valid while clients_ grows or shrinks, since
    // the vector moves the unique_ptrs and not the clients, and drop() removes the watch before
    // the client is freed.
    Client* c = client.get();
    client->watch = screen::event_loop::watch(fd, [this, c] { read_client(*c); });
    clients_.push_back(std::move(client));
  }
}

// Empties the socket first and then handles what came, so messages sent just before a program
// closed still count. The client may be freed on return, and the caller must not touch it then.
void Residents::read_client(Client& c) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      c.incoming.append(buffer, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    c.gone = true;  // closed, or an error
    break;
  }
  if (!handle_messages(c) || c.gone)
    drop(c, c.resident ? c.name + " (process " + std::to_string(c.pid) + ") ended" : "");
}

// Consumes whole messages until the rest is incomplete, which stays in `incoming` for the next
// read. False makes read_client() drop the client.
bool Residents::handle_messages(Client& c) {
  for (;;) {
    proto::MessageType type;
    std::string payload;
    proto::ReadResult r = proto::take_message(c.incoming, type, payload);
    if (r == proto::ReadResult::Incomplete) return true;
    if (r == proto::ReadResult::Invalid) return false;
    if (!c.welcomed) {
      // The first word must be Hello, of this version.
      if (type != proto::MessageType::Hello) return false;
      proto::Hello hello;
      std::memcpy(&hello, payload.data(), sizeof hello);
      if (hello.version != proto::kVersion) {
        proto::send_message(c.fd, proto::MessageType::Refused, nullptr, 0);
        if (on_status_) on_status_("refused a program of protocol version " + std::to_string(hello.version));
        return false;
      }
      c.welcomed = true;
      std::string comm = "/proc/" + std::to_string(c.pid) + "/comm";
      char name[32] = {};
      int fd = ::open(comm.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) {
        ssize_t n = ::read(fd, name, sizeof name - 1);
        ::close(fd);
        // The name in /proc ends with a line feed. The buffer began as zeros and one byte is never
        // read into, so the name is terminated in any case.
        if (n > 0 && name[n - 1] == '\n') name[n - 1] = 0;
      }
      c.name = *name ? name : "a program";
      if (!proto::send_message(c.fd, proto::MessageType::Welcome, nullptr, 0)) return false;
      continue;
    }
    switch (type) {
      case proto::MessageType::Resident: {
        proto::ResidentInfo info;
        std::memcpy(&info, payload.data(), sizeof info);
        // From here the number the program gives itself replaces the one the socket reported.
        c.pid = pid_t(info.pid);
        c.hooked = info.hooked;
        c.resident = true;
        // A new resident may cover vectors of those before it, so they are told at once.
        tell_taken_over();
        if (on_status_) on_status_(c.name + " (process " + std::to_string(c.pid) + ") is resident");
        break;
      }
      case proto::MessageType::KeyDone:
        // A nonzero byte means passed on, zero means kept. An answer from a client that route() is
        // not waiting for is ignored.
        if (waiting_ == &c) answer_ = payload[0] ? 1 : 0;
        break;
      case proto::MessageType::PopupBegin:
        popup_ = &c;
        if (waiting_ == &c) answer_ = 0;  // the key started the pop-up: it is kept
        break;
      case proto::MessageType::Present: {
        // Only the program that holds the screen may move the cursor or cause a redraw.
        if (popup_ != &c) break;
        proto::Present p;
        std::memcpy(&p, payload.data(), sizeof p);
        cursor_col_ = p.cursor_col;
        cursor_row_ = p.cursor_row;
        cursor_visible_ = p.cursor_visible;
        if (on_screen_) on_screen_(false);
        break;
      }
      case proto::MessageType::PopupEnd:
        if (popup_ == &c) {
          popup_ = nullptr;
          if (on_screen_) on_screen_(true);
        }
        break;
      case proto::MessageType::Bell:
        if (on_bell_) on_bell_();
        break;
      case proto::MessageType::Rows: {
        proto::Rows r;
        std::memcpy(&r, payload.data(), sizeof r);
        // Without an on_rows_ callback the answer is 0, so the program still gets a reply.
        proto::RowsDone done{uint8_t(on_rows_ && on_rows_(r.rows, r.apply != 0))};
        if (!proto::send_message(c.fd, proto::MessageType::RowsDone, &done, sizeof done)) return false;
        break;
      }
      default:
        return false;  // only the host sends the rest
    }
  }
}

// Each resident learns which of its vectors a resident started after it also hooked
// (and, when that one is gone, that they are its own again).
void Residents::tell_taken_over() {
  for (size_t i = 0; i < clients_.size(); ++i) {
    Client& earlier = *clients_[i];
    if (!earlier.resident) continue;
    proto::VectorSet taken{};
    for (size_t j = i + 1; j < clients_.size(); ++j) {
      const Client& later = *clients_[j];
      if (!later.resident || later.gone) continue;
      for (int n = 0; n < 256; ++n)
        if (earlier.hooked.has(n) && later.hooked.has(n)) taken.add(n);
    }
    proto::VectorSet released{}, newly{};
    bool any_taken = false, any_released = false;
    for (int n = 0; n < 256; ++n) {
      if (taken.has(n) && !earlier.taken.has(n)) newly.add(n), any_taken = true;
      if (!taken.has(n) && earlier.taken.has(n)) released.add(n), any_released = true;
    }
    if (any_taken) proto::send_message(earlier.fd, proto::MessageType::TakenOver, &newly, sizeof newly);
    if (any_released) proto::send_message(earlier.fd, proto::MessageType::Released, &released, sizeof released);
    earlier.taken = taken;
  }
}

// `c` is destroyed here, so `why` must not refer to its name directly; callers pass a string built
// from it.
void Residents::drop(Client& c, const std::string& why) {
  if (!why.empty() && on_status_) on_status_(why);
  if (popup_ == &c) {
    popup_ = nullptr;
    if (on_screen_) on_screen_(true);
  }
  // A resident lost while holding a key counts as having passed it, which ends the wait in route()
  // and lets the key go on.
  if (waiting_ == &c) answer_ = 1;
  screen::event_loop::unwatch(c.watch);
  ::close(c.fd);
  for (auto it = clients_.begin(); it != clients_.end(); ++it)
    if (it->get() == &c) {
      clients_.erase(it);
      break;
    }
  // Comes after the erase, so the vectors of the dropped client no longer count as taken.
  tell_taken_over();
}

void Residents::check_popup() {
  if (!popup_) {
    keys_waiting_since_.reset();
    return;
  }
  int waiting = 0;
  // On a Unix socket SIOCOUTQ gives the bytes sent that the peer has not read yet. Only an empty
  // queue resets the clock: keys first seen waiting at 10.0 s unhook the pop-up at the first call
  // from 13.0 s on.
  if (::ioctl(popup_->fd, SIOCOUTQ, &waiting) != 0 || waiting == 0) {
    keys_waiting_since_.reset();
    return;
  }
  auto now = std::chrono::steady_clock::now();
  if (!keys_waiting_since_) keys_waiting_since_ = now;
  if (now - *keys_waiting_since_ < std::chrono::milliseconds(kPopupTakesKeysMs)) return;
  keys_waiting_since_.reset();
  drop(*popup_, popup_->name + " (process " + std::to_string(popup_->pid) + ") took no keys and was unhooked");
}

bool Residents::route(const screen::InputEvent& event) {
  proto::WireEvent wire = proto::to_wire(event);
  if (popup_) {
    if (!proto::send_message(popup_->fd, proto::MessageType::Input, &wire, sizeof wire))
      drop(*popup_, popup_->name + " stopped answering");
    return false;
  }
  if (std::holds_alternative<screen::MouseEvent>(event)) return true;
  // The latest resident hooked last, so its hook runs first.
  for (size_t i = clients_.size(); i-- > 0;) {
    Client& c = *clients_[i];
    if (!c.resident) continue;
    if (!proto::send_message(c.fd, proto::MessageType::Key, &wire, sizeof wire)) {
      drop(c, c.name + " stopped answering and was unhooked");
      continue;
    }
    waiting_ = &c;
    answer_ = -1;
    // The deadline is fixed per resident, so neither signals nor other messages extend it; the
    // host waits here meanwhile, and two silent residents hold one key for about two seconds.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
    while (answer_ < 0) {
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                         deadline - std::chrono::steady_clock::now()).count());
      pollfd p{c.fd, POLLIN, 0};
      int ready = left > 0 ? ::poll(&p, 1, left) : 0;
      if (ready < 0 && errno == EINTR) continue;  // a signal (a child ended) is no answer
      if (ready <= 0) {
        // With waiting_ cleared, drop() leaves answer_ at -1, which is not 0 and so counts as
        // passed below: the next resident gets the key.
        waiting_ = nullptr;
        drop(c, c.name + " (process " + std::to_string(c.pid) + ") did not answer and was unhooked");
        break;
      }
      read_client(c);  // may drop it, which answers "passed"
    }
    bool passed = answer_ != 0;
    waiting_ = nullptr;
    if (!passed) return false;
  }
  return true;
}

}  // namespace session
