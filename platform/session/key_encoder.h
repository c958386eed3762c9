// PC key events back to the bytes a terminal sends, for a program in a pseudo-terminal.
// The host reads the real terminal with extended key reports on, so what it gets is
// not what the program expects: each key is encoded again in the form the program asked
// for: legacy (C0 controls, ESC prefix for Alt), xterm's modifyOtherKeys (CSI 27 ; m ;
// code ~) or the kitty keyboard protocol (CSI code ; m : event u), with event types and
// bare modifiers where the program asked for them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/screen/input_event.h"

namespace session {

enum class KeyEventType { Press, Repeat, Release };

// Key report modes a program can switch on in its terminal.
struct KeyModes {
  int modify_other_keys = 0;  // xterm's CSI > 4 ; n m: 0 off, 1 or 2
  unsigned kitty_flags = 0;   // the kitty keyboard protocol's flags in force
};

// The kitty flags this terminal honours: disambiguate (1), event types (2) and every
// key as an escape code (8). Alternate keys (4) and associated text (16) are not
// reported; a program that asks for them learns so from the query's answer.
inline constexpr unsigned kKittyDisambiguate = 1, kKittyEventTypes = 2, kKittyAllKeys = 8;
inline constexpr unsigned kKittyFlagsSupported = kKittyDisambiguate | kKittyEventTypes | kKittyAllKeys;

// The keys whose legacy form depends on the terminal's cursor-key mode, which only the
// terminal emulator knows; the caller encodes them.
struct LegacyKey {
  enum Kind { Up, Down, Left, Right, Home, End, Ins, Del, PgUp, PgDn, Function } kind;
  int number = 0;  // F1 to F12
};
using LegacyKeyEncoder = std::function<std::string(LegacyKey, uint8_t modifiers)>;

std::string encode_pc_key(const screen::KeyPress& key, KeyEventType type, const KeyModes& modes,
                          const LegacyKeyEncoder& legacy);
// A modifier pressed or released on its own: reported only with kKittyAllKeys.
std::string encode_pc_modifier(const screen::ModifierChange& change, const KeyModes& modes);

}  // namespace session
