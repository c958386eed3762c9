/*
 * Parses key script text into a list of timed steps, in one pass from left to right. run() skips
 * blanks and # comments, gives quoted strings to string_token() and everything else to token();
 * both append through add(), which attaches the wait time gathered so far and the current line.
 * Parsing stops at the first error: fail() writes the message and returns false, which is handed
 * up to the caller, and the steps parsed before it stay in the vector.
 */
#include "platform/screen/key_script.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/base/strings.h"
#include "platform/screen/cp437.h"
#include "platform/screen/pc_keys.h"

namespace screen {
namespace {

// Newline is left out on purpose: it ends tokens and comments, and run() has to meet it to count
// lines.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// "12" -> 12; false for anything but decimal digits (blanks around allowed).
bool parse_number(std::string_view s, uint64_t& out) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  // Twelve digits at most keep the sum below from overflowing; a single value still fits in 64
  // bits after ScriptSource multiplies it by 1000.
  if (s.empty() || s.size() > 12) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + uint64_t(c - '0');
  }
  return true;
}

// Holds references to the caller's text, name, steps and error, so it must not outlive them;
// parse_key_script() uses it as a temporary for one run().
class Parser {
 public:
  Parser(const std::string& text, const std::string& name, std::vector<ScriptStep>& steps,
         std::string& error)
      : text_(text), name_(name), steps_(steps), error_(error) {}

  bool run() {
    steps_.clear();
    size_t i = text_.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;  // a byte-order mark some editors write
    while (i < text_.size()) {
      char c = text_[i];
      if (c == '\n') {
        ++line_, ++i;
      } else if (is_blank(c)) {
        ++i;
      } else if (c == '#') {
        while (i < text_.size() && text_[i] != '\n') ++i;
      } else if (c == '"') {
        if (!string_token(i)) return false;
      } else {
        size_t start = i;
        int depth = 0;  // blanks inside "Click(3, 4)" belong to the token
        // A newline ends the token even inside open parentheses, so it still reaches run() and the
        // line count stays right. Within a token # and the quote are ordinary characters: a
        // comment needs a blank or a new line before it.
        while (i < text_.size() && text_[i] != '\n' && (depth > 0 || !is_blank(text_[i]))) {
          if (text_[i] == '(') ++depth;
          if (text_[i] == ')') --depth;
          ++i;
        }
        if (!token(std::string_view(text_).substr(start, i - start))) return false;
      }
    }
    // A Wait after the last token still passes before the script counts as ended, so
    // a run can let time go by (a clock, long work) before its last key request.
    if (pending_wait_ > 0) {
      // The scan has reached the end of the text by now, so the step takes the line of the Wait
      // instead of the last line.
      line_ = wait_line_;
      add(ScriptStep::Kind::Idle, KeyPress{});
    }
    return true;
  }

 private:
  bool fail(const std::string& message) {
    error_ = name_ + ":" + std::to_string(line_) + ": " + message;
    return false;
  }

  // The gathered wait goes to one step and is then cleared. After Wait(100), the string "ab" gives
  // a step for a with 100 ms and one for b with 0; a Click puts the 100 ms on its Move.
  void add(ScriptStep::Kind kind, InputEvent event) {
    steps_.push_back({kind, event, pending_wait_, line_});
    pending_wait_ = 0;
  }

  void type_char(uint8_t ch) {
    KeyStroke k = key_for_char(ch);
    // A character without a key still becomes a press, with scan code 0, so a string can hold any
    // CP437 character.
    add(ScriptStep::Kind::Input, k.key ? press(*k.key, k.modifiers) : char_press(ch));
  }

  // Reads one UTF-8 character of the script as its CP437 code.
  bool cp437_at(std::string_view s, size_t& len, uint8_t& ch) {
    char32_t cp;
    int n = decode_utf8(s, cp);
    if (n <= 0) return fail("invalid UTF-8");
    auto code = unicode_to_cp437(cp);
    if (!code) {
      char hex[16];
      snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
      return fail("\"" + std::string(s.substr(0, size_t(n))) + "\" (" + hex + ") has no CP437 code");
    }
    len = size_t(n);
    ch = *code;
    return true;
  }

  bool string_token(size_t& i) {
    ++i;  // the opening quote
    while (true) {
      if (i >= text_.size() || text_[i] == '\n') return fail("unterminated string");
      char c = text_[i];
      if (c == '"') {
        ++i;
        return true;
      }
      // Only an escaped quote and an escaped backslash are special. Any other backslash types
      // itself, so "C:\dir" works as it stands, but a backslash right before the closing quote
      // must be doubled.
      if (c == '\\' && i + 1 < text_.size() && (text_[i + 1] == '"' || text_[i + 1] == '\\')) {
        type_char(uint8_t(text_[i + 1]));
        i += 2;
        continue;
      }
      size_t len;
      uint8_t ch;
      if (!cp437_at(std::string_view(text_).substr(i), len, ch)) return false;
      type_char(ch);
      i += len;
    }
  }

  // "Click(3,4)": the name's arguments as numbers; false when it is not that call.
  static bool call(std::string_view tok, std::string_view name, std::string_view& args) {
    if (!base::istarts_with(tok, name) || tok.size() < name.size() + 2 || tok[name.size()] != '(' ||
        tok.back() != ')')
      return false;
    // For "Click(3,4)", 10 characters with a name of 5, this is substr(6, 3), "3,4". The size test
    // above comes first, so a bare "Wait" is never indexed past its end.
    args = tok.substr(name.size() + 1, tok.size() - name.size() - 2);
    return true;
  }

  bool mouse_token(std::string_view tok, std::string_view name, std::string_view args) {
    // Splits at the first comma; a second one lands in the row part, where parse_number() refuses
    // it. The limit of 1000 also keeps the later casts to int in range.
    size_t comma = args.find(',');
    uint64_t col, row;
    if (comma == std::string_view::npos || !parse_number(args.substr(0, comma), col) ||
        !parse_number(args.substr(comma + 1), row) || col > 1000 || row > 1000)
      return fail("\"" + std::string(tok) + "\": expected " + std::string(name) + "(column,row)");
    using A = MouseEvent::Action;
    using B = MouseEvent::Button;
    auto mouse = [&](A action, B button) {
      add(ScriptStep::Kind::Input, MouseEvent{action, button, int(col), int(row)});
    };
    if (base::iequal(name, "Click") || base::iequal(name, "DoubleClick")) {
      // Each click starts with a Move, so the pointer is on the cell before the button changes. A
      // double click is the same three events twice, six steps in all.
      for (int n = base::iequal(name, "Click") ? 1 : 2; n > 0; --n) {
        mouse(A::Move, B::None);
        mouse(A::Press, B::Left);
        mouse(A::Release, B::Left);
      }
    } else if (base::iequal(name, "RightClick")) {
      mouse(A::Move, B::None);
      mouse(A::Press, B::Right);
      mouse(A::Release, B::Right);
    } else if (base::iequal(name, "Press")) {
      mouse(A::Move, B::None);
      mouse(A::Press, B::Left);
    } else if (base::iequal(name, "Drag")) {
      // A Move that names the left button is one made with that button held, unlike the Moves with
      // None above.
      mouse(A::Move, B::Left);
    } else {  // Release
      mouse(A::Move, B::Left);
      mouse(A::Release, B::Left);
    }
    return true;
  }

  bool token(std::string_view tok) {
    std::string_view args;
    if (call(tok, "Wait", args)) {
      uint64_t ms;
      if (!parse_number(args, ms)) return fail("\"" + std::string(tok) + "\": expected Wait(milliseconds)");
      // Waits in a row add up: Wait(100) Wait(50) delays the next step by 150 ms.
      pending_wait_ += ms;
      wait_line_ = line_;
      return true;
    }
    for (std::string_view name : {"Click", "RightClick", "DoubleClick", "Press", "Drag", "Release"})
      if (call(tok, name, args)) return mouse_token(tok, name, args);
    if (base::iequal(tok, "Snap")) {
      add(ScriptStep::Kind::Snap, KeyPress{});
      return true;
    }
    // Alt on its own is a press and a release of the modifier with no key between. It has no plus
    // sign, so the prefix loop below would leave it whole and look it up as a key name.
    if (base::iequal(tok, "Alt")) {
      add(ScriptStep::Kind::Input, ModifierChange{kAlt, 0x38, false});
      add(ScriptStep::Kind::Input, ModifierChange{0, 0x38, true});
      return true;
    }

    uint8_t mods = 0;
    std::string_view rest = tok;
    // Repeats until a pass strips nothing, so prefixes may stand in any order: "Alt+Ctrl+x" loses
    // Alt+ in the first pass and Ctrl+ in the second. A prefix is taken only if something follows
    // it, so "Ctrl++" is Ctrl with the + key.
    for (bool again = true; again;) {
      again = false;
      for (auto [prefix, bit] : {std::pair<std::string_view, uint8_t>{"Shift+", kLeftShift},
                                 {"Ctrl+", kCtrl}, {"Alt+", kAlt}})
        if (base::istarts_with(rest, prefix) && rest.size() > prefix.size()) {
          mods |= bit;
          rest.remove_prefix(prefix.size());
          again = true;
        }
    }

    // Several bytes that begin with an ASCII character can only be a key name. A first byte of 80h
    // or more may start a single UTF-8 character, which is decoded below.
    if (rest.size() > 1 && uint8_t(rest[0]) < 0x80) {
      const PcKey* key = find_key(rest);
      if (!key) return fail("unknown key \"" + std::string(tok) + "\"");
      add(ScriptStep::Kind::Input, press(*key, mods));
      return true;
    }
    size_t len;
    uint8_t ch;
    if (!cp437_at(rest, len, ch)) return false;
    if (len != rest.size()) return fail("unknown key \"" + std::string(tok) + "\"");
    // A letter names its key, in either case, as every key name does: X is the X key
    // without Shift, and Shift+X or "X" gives the capital. Other characters bring the
    // Shift they need ("?" is Shift+/, "Ctrl+_" is Ctrl+Shift+-).
    if (ch >= 'A' && ch <= 'Z') ch = uint8_t(ch + 0x20);
    // Without modifiers the character may lack a key, as in a string.
    if (mods == 0) {
      type_char(ch);
      return true;
    }
    KeyStroke k = key_for_char(ch);
    // A modifier has to be combined with a real key, so a character without one is refused here,
    // and so is a control character that already brings its own Ctrl.
    if (!k.key || (k.modifiers & kCtrl)) return fail("unknown key \"" + std::string(tok) + "\"");
    add(ScriptStep::Kind::Input, press(*k.key, mods | k.modifiers));
    return true;
  }

  const std::string& text_;
  const std::string& name_;
  std::vector<ScriptStep>& steps_;
  std::string& error_;
  int line_ = 1;
  uint64_t pending_wait_ = 0;
  int wait_line_ = 1;  // where the last Wait stands
};

}  // namespace

bool parse_key_script(const std::string& text, const std::string& name,
                      std::vector<ScriptStep>& steps, std::string& error) {
  return Parser(text, name, steps, error).run();
}

bool read_key_script(const std::string& path, std::vector<ScriptStep>& steps, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the key script: " + std::strerror(errno);
    return false;
  }
  // Read by blocks: a stream copy would take a directory, which opens but cannot be
  // read, for an empty script.
  std::string text;
  // The last read() usually comes up short and reports failure, but gcount() still tells how many
  // bytes arrived, and the loop's second test appends them.
  char block[4096];
  while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, size_t(in.gcount()));
  // Reaching the end of the file also makes the stream fail; bad() singles out a real read error.
  if (in.bad()) {
    error = path + ": cannot read the key script: " + std::strerror(errno);
    return false;
  }
  return parse_key_script(text, path, steps, error);
}

}  // namespace screen
