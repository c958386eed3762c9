#include "platform/session/key_encoder.h"

#include <string_view>

#include "platform/screen/cp437.h"
#include "platform/screen/pc_keys.h"

namespace session {
namespace {

using screen::kAlt;
using screen::kCtrl;
using screen::kShift;

// xterm's and kitty's modifier parameter: 1 + Shift 1 | Alt 2 | Ctrl 4.
int modifier_parameter(uint8_t modifiers) {
  return 1 + ((modifiers & kShift) ? 1 : 0) + ((modifiers & kAlt) ? 2 : 0) +
         ((modifiers & kCtrl) ? 4 : 0);
}

std::string_view event_suffix(KeyEventType type) {
  switch (type) {
    case KeyEventType::Repeat: return ":2";
    case KeyEventType::Release: return ":3";
    default: return "";
  }
}

// How a non-text key is written in the kitty protocol: the number and final of
// CSI number ; modifiers final. Home, End, the arrows and F1, F2, F4 use 1 and a letter;
// F3 is 13~ there, since CSI R is the cursor position report.
struct Functional {
  std::string_view name;
  LegacyKey legacy;
  int number;
  char final;
};
constexpr Functional kFunctional[] = {
    {"Up", {LegacyKey::Up}, 1, 'A'},         {"Down", {LegacyKey::Down}, 1, 'B'},
    {"Right", {LegacyKey::Right}, 1, 'C'},   {"Left", {LegacyKey::Left}, 1, 'D'},
    {"Home", {LegacyKey::Home}, 1, 'H'},     {"End", {LegacyKey::End}, 1, 'F'},
    {"Ins", {LegacyKey::Ins}, 2, '~'},       {"Del", {LegacyKey::Del}, 3, '~'},
    {"PgUp", {LegacyKey::PgUp}, 5, '~'},     {"PgDn", {LegacyKey::PgDn}, 6, '~'},
    {"F1", {LegacyKey::Function, 1}, 1, 'P'}, {"F2", {LegacyKey::Function, 2}, 1, 'Q'},
    {"F3", {LegacyKey::Function, 3}, 13, '~'}, {"F4", {LegacyKey::Function, 4}, 1, 'S'},
    {"F5", {LegacyKey::Function, 5}, 15, '~'}, {"F6", {LegacyKey::Function, 6}, 17, '~'},
    {"F7", {LegacyKey::Function, 7}, 18, '~'}, {"F8", {LegacyKey::Function, 8}, 19, '~'},
    {"F9", {LegacyKey::Function, 9}, 20, '~'}, {"F10", {LegacyKey::Function, 10}, 21, '~'},
    {"F11", {LegacyKey::Function, 11}, 23, '~'}, {"F12", {LegacyKey::Function, 12}, 24, '~'},
};

const Functional* functional(std::string_view name) {
  for (const Functional& f : kFunctional)
    if (f.name == name) return &f;
  return nullptr;
}

// CSI number ; modifiers[:event] final, leaving out what is at its default.
std::string csi_key(int number, char final, int modifiers, KeyEventType type, bool events) {
  std::string_view suffix = events ? event_suffix(type) : "";
  std::string out = "\x1b[";
  bool parameters = modifiers > 1 || !suffix.empty();
  if (number != 1 || final == 'u' || final == '~' || parameters) out += std::to_string(number);
  if (parameters) {
    out += ';' + std::to_string(modifiers);
    out += suffix;
  }
  out += final;
  return out;
}

// The code point a text key types: Shift taken into account, Ctrl and Alt not.
char32_t text_of(const screen::PcKey& key, uint8_t modifiers) {
  uint16_t code = (modifiers & kShift) ? key.shift : key.normal;
  if (key.name == "Space") return U' ';
  return screen::cp437_to_unicode(uint8_t(code));
}

std::string utf8(char32_t cp) {
  std::string out;
  screen::append_utf8(out, cp);
  return out;
}

// The keys that are text in a terminal but controls to the kitty protocol.
int control_key_code(std::string_view name) {
  if (name == "Esc") return 27;
  if (name == "Enter") return 13;
  if (name == "Tab") return 9;
  if (name == "BS") return 127;
  return 0;
}

std::string legacy_control(std::string_view name, uint8_t modifiers) {
  std::string out = (modifiers & kAlt) ? "\x1b" : "";
  if (name == "Esc") return out + "\x1b";
  if (name == "Enter") return out + "\r";
  if (name == "Tab") return (modifiers & kShift) ? out + "\x1b[Z" : out + "\t";
  return out + ((modifiers & kCtrl) ? "\x08" : "\x7f");  // BS
}

// What the legacy form cannot tell apart from the key without its modifiers.
bool legacy_loses_modifiers(std::string_view name, uint8_t modifiers) {
  if (name == "Enter" || name == "Esc") return (modifiers & (kShift | kCtrl)) != 0;
  if (name == "Tab") return (modifiers & kCtrl) != 0;
  return false;
}

std::string encode_kitty(const screen::PcKey& key, uint8_t modifiers, KeyEventType type,
                         unsigned flags, const LegacyKeyEncoder& legacy) {
  bool events = flags & kKittyEventTypes, all = flags & kKittyAllKeys;
  if (type == KeyEventType::Release && !events) return {};
  int m = modifier_parameter(modifiers);
  bool special = events && type != KeyEventType::Press;
  if (const Functional* f = functional(key.name)) {
    if (!all && m == 1 && !special) return legacy(f->legacy, modifiers);
    return csi_key(f->number, f->final, m, type, events);
  }
  if (int code = control_key_code(key.name)) {
    // Enter, Tab and Backspace stay as they were unless every key is an escape code.
    if (code != 27 && !all) {
      if (type == KeyEventType::Release) return {};
      if (m == 1 || (m == 2 && code == 9)) return legacy_control(key.name, modifiers);
    }
    return csi_key(code, 'u', m, type, events);
  }
  bool shift_only = (modifiers & ~kShift) == 0;
  if (!all && shift_only && !special) return utf8(text_of(key, modifiers));
  // The key's own code is its unshifted character, lower case.
  return csi_key(int(text_of(key, 0)), 'u', m, type, events);
}

std::string encode_legacy(const screen::PcKey& key, uint8_t modifiers, int modify_other_keys,
                          const LegacyKeyEncoder& legacy) {
  int m = modifier_parameter(modifiers);
  if (const Functional* f = functional(key.name)) return legacy(f->legacy, modifiers);
  if (int code = control_key_code(key.name)) {
    bool report = (modify_other_keys == 2 && m > 1 && !(code == 9 && m == 2)) ||
                  (modify_other_keys == 1 && legacy_loses_modifiers(key.name, modifiers));
    if (report) return "\x1b[27;" + std::to_string(m) + ";" + std::to_string(code) + "~";
    return legacy_control(key.name, modifiers);
  }
  bool ctrl = modifiers & kCtrl, alt = modifiers & kAlt;
  // Ctrl with a letter, [ \ ] ^ _, 2 or Space is a C0 control; with anything else a
  // legacy terminal sends the key as if Ctrl were not held.
  bool has_control = ctrl && (key.ctrl != 0 || key.name == "Space");
  char32_t text = text_of(key, modifiers);
  bool lossy = ctrl && !has_control;
  if ((modify_other_keys == 2 && (ctrl || alt)) || (modify_other_keys == 1 && lossy))
    return "\x1b[27;" + std::to_string(m) + ";" + std::to_string(int(text)) + "~";
  std::string out = alt ? "\x1b" : "";
  if (has_control) return out + char(key.name == "Space" ? 0 : uint8_t(key.ctrl));
  return out + utf8(text);
}

}  // namespace

std::string encode_pc_key(const screen::KeyPress& key, KeyEventType type, const KeyModes& modes,
                          const LegacyKeyEncoder& legacy) {
  const screen::PcKey* pc_key = key.make ? screen::find_key_by_make(key.make) : nullptr;
  if (!pc_key) {
    // A character with no key of its own (typed with Alt on the keypad, or from a
    // terminal layout the PC keyboard lacks): it is text.
    if (type == KeyEventType::Release || key.ascii == 0) return {};
    return utf8(screen::cp437_to_unicode(key.ascii));
  }
  if (modes.kitty_flags)
    return encode_kitty(*pc_key, key.modifiers, type, modes.kitty_flags, legacy);
  if (type == KeyEventType::Release) return {};
  return encode_legacy(*pc_key, key.modifiers, modes.modify_other_keys, legacy);
}

std::string encode_pc_modifier(const screen::ModifierChange& change, const KeyModes& modes) {
  if (!(modes.kitty_flags & kKittyAllKeys)) return {};
  if (change.released && !(modes.kitty_flags & kKittyEventTypes)) return {};
  int code = 0;
  switch (change.make) {
    case 0x2A: code = 57441; break;  // left Shift
    case 0x36: code = 57447; break;  // right Shift
    case 0x1D: code = 57442; break;  // Ctrl (the left one: the PC's make code is the same)
    case 0x38: code = 57443; break;  // Alt
    default: return {};
  }
  return csi_key(code, 'u', modifier_parameter(change.held),
                 change.released ? KeyEventType::Release : KeyEventType::Press,
                 modes.kitty_flags & kKittyEventTypes);
}

}  // namespace session
