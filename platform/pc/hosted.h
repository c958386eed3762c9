// The machine of a program started inside the session host (TSRHOST set): its video
// buffer and conventional memory are the host's shared ones, and a program that goes
// resident stays in the background, connected to the host, which runs each key
// through its keyboard hooks and gives it the screen and the keyboard when it pops up.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/screen/display.h"
#include "platform/screen/text_screen.h"

namespace pc::hosted {

// Connects to the host TSRHOST names. Not hosted (true, nothing done) when it is
// unset; false with `error` when it is set but the host cannot be reached or refuses.
bool connect(std::string& error);
bool active();
// Called with the foreground program's host directory when it changed, before a
// resident's hooks run (the DOS layer makes it the current directory).
void on_foreground_directory(std::function<void(const std::string&)> follow);
// Whether the host is the resident pop-up service (tsrhost --no-popup-service: not).
bool popup_service();
// The vector table as the machine started, to tell later which vectors a program hooked.
void note_boot_vectors();

// The shared conventional memory (0000:0000 up to A000:0000), and a lock that keeps
// other programs out of it while the block chain changes.
std::span<uint8_t> conventional_memory();
void lock_memory();
void unlock_memory();

// Going resident: the process forks. In the parent (true) the program's run ends as
// usual, giving the shell its prompt back; the child stays connected and serves the
// host (its hooks, its timer, its pop-ups) until the session ends, and never returns.
// The process of the part that stays ends when `still_resident` says no more (the
// program removed itself, or its pop-up registration ended).
bool fork_resident(std::function<bool()> still_resident);

// The screen's rows follow the PC's: the terminal display of a program in the
// foreground, which also fits a screen the host can switch its terminal to; and the
// switch, done by the host before the screen changes (true outside a session, and for
// a resident's pop-up, whose screen the host shows as it is).
std::unique_ptr<screen::Display> foreground_display(std::unique_ptr<screen::Display> terminal);
bool switch_rows(int rows);

}  // namespace pc::hosted
