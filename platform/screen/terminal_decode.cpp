// Terminal input bytes to PC key and mouse events.
//
// Three encodings of a modified key arrive: the legacy xterm forms (CSI 1;m A,
// CSI n;m ~, SS3 for application cursor keys, ESC as the Alt prefix, C0 controls for
// Ctrl with a letter), xterm's modifyOtherKeys (CSI 27;m;k ~) and the kitty keyboard
// protocol (CSI k;m[:event] u). The last two are the only ways to see Ctrl with
// punctuation (Ctrl+'.') and, with kitty, bare modifier presses; both are accepted
// whichever the terminal was asked for, since multiplexers translate between them.
// Every key ends as a key of the PC keyboard table with modifiers, so a key reads the
// same to the program however the terminal reported it.
#include <algorithm>
#include <vector>

#include "platform/screen/cp437.h"
#include "platform/screen/pc_keys.h"
#include "platform/screen/terminal.h"

namespace screen {
namespace {

using R = DecodeResult;
constexpr char kEsc = '\x1b';

// xterm's modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8 ...).
uint8_t modifiers_from_param(int param) {
  int m = param > 0 ? param - 1 : 0;
  uint8_t mods = 0;
  if (m & 1) mods |= kLeftShift;
  if (m & 2) mods |= kAlt;
  if (m & 4) mods |= kCtrl;
  return mods;
}

R key(std::string_view name, uint8_t mods, InputEvent& event) {
  event = press(*find_key(name), mods);
  return R::Match;
}

// A character key (a code point) with modifiers: the key that types it, plus the
// Shift it needs. Non-ASCII characters become their CP437 code without a key.
R char_key(char32_t cp, uint8_t mods, InputEvent& event) {
  switch (cp) {
    case 8: case 127: return key("BS", mods, event);
    case 9: return key("Tab", mods, event);
    case 13: return key("Enter", mods, event);
    case 27: return key("Esc", mods, event);
    default: break;
  }
  if (cp < 0x80) {
    KeyStroke k = key_for_char(uint8_t(cp));
    if (!k.key) return R::Ignored;
    event = press(*k.key, uint8_t(mods | k.modifiers));
    return R::Match;
  }
  auto ch = unicode_to_cp437(cp);
  if (!ch) return R::Ignored;
  event = char_press(*ch);
  return R::Match;
}

struct Param {
  std::vector<int> sub;  // the ':'-separated parts; -1 where empty
  int at(size_t i, int fallback) const { return i < sub.size() && sub[i] >= 0 ? sub[i] : fallback; }
};

struct Csi {
  char marker = 0;  // '?', '<', '>' or '=' before the parameters
  std::vector<Param> params;
  bool intermediates = false;
  char final = 0;
  int param(size_t i, int fallback) const { return i < params.size() ? params[i].at(0, fallback) : fallback; }
  int sub(size_t i, size_t j, int fallback) const { return i < params.size() ? params[i].at(j, fallback) : fallback; }
};

// Parses CSI parameters and final byte from `b` (just after ESC [). Returns the length
// taken, 0 when more bytes are needed, -1 when the bytes are no CSI sequence.
int parse_csi(std::string_view b, Csi& csi) {
  size_t i = 0;
  if (i < b.size() && b[i] >= '<' && b[i] <= '?') csi.marker = b[i++];
  csi.params.emplace_back();
  std::string digits;
  auto end_number = [&] {
    csi.params.back().sub.push_back(digits.empty() ? -1 : std::min(std::stoi(digits), 1 << 24));
    digits.clear();
  };
  for (; i < b.size(); ++i) {
    char c = b[i];
    if (c >= '0' && c <= '9') {
      if (digits.size() < 9) digits += c;
    } else if (c == ':') {
      end_number();
    } else if (c == ';') {
      end_number();
      csi.params.emplace_back();
    } else if (c >= 0x20 && c <= 0x2F) {
      csi.intermediates = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      end_number();
      csi.final = c;
      return int(i + 1);
    } else if (c >= 0x3C && c <= 0x3F) {
      // private bytes later in the sequence: nothing we decode
      csi.intermediates = true;
    } else {
      return -1;  // a control character inside: not a sequence
    }
    if (i > 64) return -1;
  }
  return 0;
}

R sgr_mouse(const Csi& csi, InputEvent& event) {
  int b = csi.param(0, 0), x = csi.param(1, 1), y = csi.param(2, 1);
  if (csi.params.size() != 3 || x < 1 || y < 1) return R::Ignored;
  using A = MouseEvent::Action;
  using B = MouseEvent::Button;
  if (b & 64) return R::Ignored;  // wheel
  B button = (b & 3) == 0 ? B::Left : (b & 3) == 2 ? B::Right : B::None;
  MouseEvent m{A::Move, button, x - 1, y - 1};
  if (b & 32) {
    // Motion, with the button held (3: none).
  } else if ((b & 3) == 1) {
    return R::Ignored;  // the middle button is not the PC mouse's
  } else {
    if (button == B::None) return R::Ignored;
    m.action = csi.final == 'M' ? A::Press : A::Release;
  }
  event = m;
  return R::Match;
}

// CSI M b x y, each byte 32 more than the value; positions from 1. A release does not
// say which button: it comes without one, and releases whatever is held.
R x10_mouse(uint8_t b, uint8_t x, uint8_t y, InputEvent& event) {
  using A = MouseEvent::Action;
  using B = MouseEvent::Button;
  if (b < 32 || x < 33 || y < 33) return R::Ignored;
  int code = b - 32;
  if (code & 64) return R::Ignored;  // wheel
  B button = (code & 3) == 0 ? B::Left : (code & 3) == 2 ? B::Right : B::None;
  MouseEvent m{A::Move, button, x - 33, y - 33};
  if (code & 32) {
    if ((code & 3) == 3) m.button = B::None;
  } else if ((code & 3) == 3) {
    m.action = A::Release;
    m.button = B::None;
  } else if (button == B::None) {
    return R::Ignored;  // middle button
  } else {
    m.action = A::Press;
  }
  event = m;
  return R::Match;
}

// kitty's codes for the modifier keys pressed on their own.
R kitty_modifier(int code, int mods_param, int event_type, InputEvent& event) {
  struct Mod {
    int code;
    uint8_t bit, make;
  };
  static constexpr Mod kMods[] = {
      {57441, kLeftShift, 0x2A}, {57447, kRightShift, 0x36}, {57442, kCtrl, 0x1D},
      {57448, kCtrl, 0x1D},      {57443, kAlt, 0x38},        {57449, kAlt, 0x38}};
  for (const Mod& m : kMods) {
    if (m.code != code) continue;
    if (event_type == 2) return R::Ignored;  // auto-repeat of a held modifier
    bool released = event_type == 3;
    uint8_t held = modifiers_from_param(mods_param);
    if ((held & kShift) && (m.bit & kShift)) held &= uint8_t(~kShift);
    held = released ? uint8_t(held & ~m.bit) : uint8_t(held | m.bit);
    event = ModifierChange{held, m.make, released};
    return R::Match;
  }
  return R::Ignored;  // Super, Hyper, Meta, Caps Lock ...
}

// kitty reports the numeric keypad with codes of its own (with all keys as escapes).
R kitty_keypad(int code, uint8_t mods, InputEvent& event) {
  static constexpr std::string_view kChars = "0123456789./*-+\r=";  // 57399 ...
  static constexpr std::string_view kMoves[] = {"Left", "Right", "Up", "Down", "PgUp",
                                                "PgDn", "Home", "End", "Ins", "Del"};  // 57417 ...
  if (code - 57399 < int(kChars.size())) return char_key(char32_t(kChars[size_t(code - 57399)]), mods, event);
  if (code >= 57417) return key(kMoves[code - 57417], mods, event);
  return R::Ignored;  // 57416: the keypad separator
}

R csi_key(const Csi& csi, InputEvent& event) {
  if (csi.marker == '<' && (csi.final == 'M' || csi.final == 'm') && !csi.intermediates)
    return sgr_mouse(csi, event);
  if (csi.marker || csi.intermediates) return R::Ignored;  // replies (DA, kitty flags) and the rest

  int event_type = csi.sub(1, 1, 1);
  uint8_t mods = modifiers_from_param(csi.param(1, 1));
  if (csi.final == 'u') {
    int code = csi.param(0, 0);
    if (code >= 57441 && code <= 57452) return kitty_modifier(code, csi.param(1, 1), event_type, event);
    if (event_type == 3) return R::Ignored;
    if (code >= 57399 && code <= 57426) return kitty_keypad(code, mods, event);
    if (code >= 57344 && code <= 63743) return R::Ignored;  // other functional keys
    // With the alternate-keys flag the shifted key follows the base key: it is what
    // the layout types (Shift+7 may be '/'), so it wins over base key plus Shift.
    int shifted = csi.sub(0, 1, 0);
    if (shifted > 0 && (mods & kShift)) return char_key(char32_t(shifted), uint8_t(mods & ~kShift), event);
    return char_key(char32_t(code), mods, event);
  }
  if (event_type == 3) return R::Ignored;
  switch (csi.final) {
    case 'A': return key("Up", mods, event);
    case 'B': return key("Down", mods, event);
    case 'C': return key("Right", mods, event);
    case 'D': return key("Left", mods, event);
    case 'H': return key("Home", mods, event);
    case 'F': return key("End", mods, event);
    case 'P': return key("F1", mods, event);
    case 'Q': return key("F2", mods, event);
    case 'R': return key("F3", mods, event);
    case 'S': return key("F4", mods, event);
    case 'Z': return key("Tab", uint8_t(mods | kLeftShift), event);
    case '~': break;
    default: return R::Ignored;  // focus reports, keypad 5 ...
  }
  int n = csi.param(0, 0);
  if (n == 27 && csi.params.size() >= 3)  // modifyOtherKeys
    return char_key(char32_t(csi.param(2, 0)), modifiers_from_param(csi.param(1, 1)), event);
  static constexpr std::pair<int, std::string_view> kTilde[] = {
      {1, "Home"}, {2, "Ins"},  {3, "Del"},  {4, "End"},  {5, "PgUp"}, {6, "PgDn"},
      {7, "Home"}, {8, "End"},  {11, "F1"},  {12, "F2"},  {13, "F3"},  {14, "F4"},
      {15, "F5"},  {17, "F6"},  {18, "F7"},  {19, "F8"},  {20, "F9"},  {21, "F10"},
      {23, "F11"}, {24, "F12"}};
  for (auto [num, name] : kTilde)
    if (num == n) return key(name, mods, event);
  return R::Ignored;
}

R ss3_key(char c, InputEvent& event) {
  switch (c) {
    case 'A': return key("Up", 0, event);
    case 'B': return key("Down", 0, event);
    case 'C': return key("Right", 0, event);
    case 'D': return key("Left", 0, event);
    case 'H': return key("Home", 0, event);
    case 'F': return key("End", 0, event);
    case 'P': return key("F1", 0, event);
    case 'Q': return key("F2", 0, event);
    case 'R': return key("F3", 0, event);
    case 'S': return key("F4", 0, event);
    case 'M': return key("Enter", 0, event);
    default: break;
  }
  // The numeric keypad in application mode.
  static constexpr std::string_view kKeypad = "j*k+l,m-n.o/p0q1r2s3t4u5v6w7x8y9X=";
  for (size_t i = 0; i < kKeypad.size(); i += 2)
    if (kKeypad[i] == c) return char_key(char32_t(kKeypad[i + 1]), 0, event);
  return R::Ignored;
}

R with_alt(R r, InputEvent& event) {
  if (r != R::Match) return r;
  if (auto* k = std::get_if<KeyPress>(&event)) {
    if (const PcKey* key = find_key_by_make(k->make)) event = press(*key, uint8_t(k->modifiers | kAlt));
  }
  return r;
}

R decode(std::string_view b, InputEvent& event, size_t& used, bool expired, int depth) {
  if (b.empty()) return R::Partial;
  auto c = uint8_t(b[0]);
  if (c == uint8_t(kEsc)) {
    if (b.size() == 1) {
      if (!expired) return R::Partial;
      used = 1;
      return key("Esc", 0, event);
    }
    if (b[1] == '[') {
      Csi csi;
      int n = parse_csi(b.substr(2), csi);
      if (n > 0 && csi.final == 'M' && !csi.marker && csi.params.size() == 1 && csi.params[0].at(0, -1) < 0) {
        // The old X10 mouse report (a terminal without SGR reports): three bytes follow.
        if (b.size() < 6) return expired ? (used = b.size(), R::Ignored) : R::Partial;
        used = 6;
        return x10_mouse(uint8_t(b[3]), uint8_t(b[4]), uint8_t(b[5]), event);
      }
      if (n > 0) {
        used = size_t(n) + 2;
        return csi_key(csi, event);
      }
      if (n < 0) {  // not a sequence after all: ESC on its own, the rest read as keys
        used = 1;
        return key("Esc", 0, event);
      }
      if (!expired) return R::Partial;
      if (b.size() > 2) {  // a sequence cut short: drop it
        used = b.size();
        return R::Ignored;
      }
      used = 2;  // ESC [ on its own: Alt+[
      return key("[", kAlt, event);
    }
    if (b[1] == 'O') {
      if (b.size() == 2) {
        if (!expired) return R::Partial;
        used = 2;
        return key("o", kAlt | kLeftShift, event);
      }
      used = 3;
      return ss3_key(b[2], event);
    }
    if (depth > 0) {  // ESC ESC x: Alt+Esc, then x
      used = 1;
      return key("Esc", 0, event);
    }
    // ESC as the Alt prefix: ESC x is Alt+x, ESC ESC [ A Alt+Up.
    size_t rest_used = 0;
    R r = decode(b.substr(1), event, rest_used, expired, depth + 1);
    if (r == R::Partial) return r;
    if (r == R::NotMine || r == R::Ignored) {
      used = 1;
      return key("Esc", 0, event);
    }
    used = rest_used + 1;
    return with_alt(r, event);
  }
  used = 1;
  if (c < 0x20) {
    if (c == 0x08) return key("BS", 0, event);
    return char_key(c, 0, event) == R::Match ? R::Match : R::NotMine;  // Ctrl+letter and friends
  }
  if (c == 0x7F) return key("BS", 0, event);
  if (c < 0x80) return char_key(c, 0, event);
  char32_t cp;
  int n = decode_utf8(b, cp);
  if (n == 0) {
    if (!expired) return R::Partial;
    return R::NotMine;
  }
  if (n < 0) return R::NotMine;
  used = size_t(n);
  return char_key(cp, 0, event);
}

}  // namespace

DecodeResult decode_terminal_input(std::string_view bytes, InputEvent& event, size_t& used,
                                   bool timer_expired) {
  used = 0;
  return decode(bytes, event, used, timer_expired, 0);
}

DecodeResult decode_terminal_input(std::string_view bytes, InputEvent& event, size_t& used) {
  return decode_terminal_input(bytes, event, used, false);
}

}  // namespace screen
