// The process's one event loop: every wait for something from outside goes through
// run_once(), which waits on all sources at once: the descriptors watched (the
// terminal's input, a child's pseudo-terminal, the session host's socket),
// the signals asked for (SIGWINCH, SIGCHLD, SIGTERM ...; through a self-pipe, so
// their handlers run here, never inside the signal handler), and a time limit, which
// the caller takes from the clock's next timer.
//
// Input waiting: a display that wants to hold a frame back while more input is
// already there (typed ahead, pasted, a key repeat) asks input_waiting() in
// Display::input_wait(); the active input source answers it (the terminal: bytes
// read but not yet decoded, or its descriptor readable now). A key script never
// reports input waiting, so every wait of a headless run is seen by the screen log.
#pragma once
#include <functional>

namespace screen::event_loop {

using Handler = std::function<void()>;

// Runs `on_ready` whenever `fd` is readable (or hung up). Returns an id for unwatch().
int watch(int fd, Handler on_ready);
void unwatch(int id);

// Runs `handler` in the loop after `signal` arrived (several arrivals may run it
// once). Replaces the signal's disposition; nullptr gives the default back.
void on_signal(int signal, Handler handler);
// Async-signal-safe: marks `signal` as arrived and wakes the loop, for handlers that
// must do their urgent part in the signal itself (a stop restores the terminal first).
void notify_from_signal(int signal);

// Whether `signal` arrived since its handler last ran, taking it (its handler then does
// not run for it): for work that notices the signal outside a wait (a redraw).
bool take_arrived(int signal);

// Waits until a watched descriptor is ready, a signal arrived or `timeout_ms` passed
// (negative: no limit; 0: only what is there now), and runs the handlers of what
// happened. False when nothing happened in time.
bool run_once(int timeout_ms);

// Whether input is waiting now, as the active input source says (false without one).
bool input_waiting();
// The active input source's answer to input_waiting(); nullptr when none.
void set_input_waiting(std::function<bool()> probe);

}  // namespace screen::event_loop
