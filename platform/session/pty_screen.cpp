#include "platform/session/pty_screen.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <utility>

#include "platform/screen/cp437.h"
#include "platform/session/key_encoder.h"

namespace session {
namespace {

// ANSI colour index to PC colour and back (the same table both ways).
constexpr std::array<int, 16> kAnsiToPc = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct Rgb {
  int r, g, b;
};
// The 16 colours of a VGA text screen.
constexpr std::array<Rgb, 16> kPcPalette = {{{0, 0, 0},       {0, 0, 170},    {0, 170, 0},
                                             {0, 170, 170},   {170, 0, 0},    {170, 0, 170},
                                             {170, 85, 0},    {170, 170, 170}, {85, 85, 85},
                                             {85, 85, 255},   {85, 255, 85},  {85, 255, 255},
                                             {255, 85, 85},   {255, 85, 255}, {255, 255, 85},
                                             {255, 255, 255}}};

Rgb xterm_palette(int index) {
  if (index < 232) {
    static constexpr int kLevels[] = {0, 95, 135, 175, 215, 255};
    int i = index - 16;
    return {kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]};
  }
  int grey = 8 + 10 * (index - 232);
  return {grey, grey, grey};
}

int colour_of(const VTermColor& c, bool default_flag) {
  if (default_flag) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return 1 << 24 | c.rgb.red << 16 | c.rgb.green << 8 | c.rgb.blue;
}

int pc_colour(int colour, int default_colour) {
  if (colour < 0) return default_colour;
  if (colour <= 255) return pc_colour_of_index(colour);
  return pc_colour_of_rgb(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF);
}

uint8_t cp437_of(uint32_t cp) {
  if (cp == 0 || cp == 0xFFFFFFFF) return ' ';  // erased, or the right half of a wide glyph
  if (auto ch = screen::unicode_to_cp437(cp)) return *ch;
  return '?';
}

}  // namespace

int pc_colour_of_rgb(int r, int g, int b) {
  int best = 0;
  long best_distance = -1;
  for (int i = 0; i < 16; ++i) {
    long dr = r - kPcPalette[i].r, dg = g - kPcPalette[i].g, db = b - kPcPalette[i].b;
    long d = dr * dr + dg * dg + db * db;
    if (best_distance < 0 || d < best_distance) best = i, best_distance = d;
  }
  return best;
}

int pc_colour_of_index(int index) {
  if (index < 16) return kAnsiToPc[index];
  Rgb c = xterm_palette(index);
  return pc_colour_of_rgb(c.r, c.g, c.b);
}

uint8_t pc_attribute(const CellStyle& style) {
  int fg = pc_colour(style.fg, 7), bg = pc_colour(style.bg, 0);
  // Bold brightens a dark colour, as on the Linux console; SGR 22 then undoes it.
  if (style.bold && fg < 8) fg += 8;
  if (style.reverse && !style.erased) std::swap(fg, bg);
  uint8_t attr = uint8_t(bg << 4 | fg);
  if (style.blink) attr |= 0x80;
  return attr;
}

struct PtyScreen::Impl {
  Impl(PtyScreen& o, screen::TextScreen& c, Reply r) : owner(o), cells(c), reply(std::move(r)) {}
  PtyScreen& owner;
  screen::TextScreen& cells;
  Reply reply;
  VTerm* vt = nullptr;
  VTermScreen* vts = nullptr;
  int bells = 0;
  // Key report modes: one modifyOtherKeys level, and the kitty flags as a stack that
  // programs push and pop (the main and alternate screens each keep their own).
  int modify_other_keys = 0;
  std::vector<unsigned> kitty_main{0}, kitty_alternate{0};
  // While a key is encoded through libvterm, its output is the key, not a reply.
  std::string* capture = nullptr;
  // The output is also followed here, byte by byte but only as far as the escape
  // sequences go, for two reasons. libvterm 0.1.4 drops CSI sequences led by '<' or
  // '=' without calling its fallback; the kitty protocol pops and sets its flags with
  // them. And a flood of plain lines may skip what would scroll off anyway, which is
  // safe only while libvterm is between sequences, the scrolling region is the whole
  // screen, and neither insert mode nor left and right margins are on. The state is
  // kept across reads, since a sequence may be split.
  enum class Scan { Ground, Escape, EscapeIntermediate, Csi, String, StringEscape } scan = Scan::Ground;
  char scan_leader = 0;
  std::string scan_parameters, scan_intermediates;
  int scan_arguments = 1;
  bool scan_dropping = false;  // past the last argument libvterm can take
  bool scan_overflow = false;  // more parameters than were kept here
  bool margins_whole = true, insert_mode = false, side_margins = false;
  std::string held_utf8;  // the start of a character the next read completes

  // Follows `bytes`; the bytes libvterm may see are `bytes` itself (false), or `kept`
  // (true) when some had to go: libvterm 0.1.4 writes past its array of arguments on a
  // CSI sequence of more than 16, so the parameters after the 16th are dropped, as a
  // terminal ignores them.
  bool scan_output(std::string_view bytes, std::string& kept) {
    bool filtered = false;
    for (size_t at = 0; at < bytes.size(); ++at) {
      bool keep = scan_byte(static_cast<unsigned char>(bytes[at]));
      if (!keep && !filtered) {
        kept.assign(bytes.substr(0, at));
        filtered = true;
      } else if (keep && filtered) {
        kept += bytes[at];
      }
    }
    return filtered;
  }

  static constexpr int kMaxArguments = 16;

  bool scan_byte(unsigned char b) {
    if (scan == Scan::Ground) {
      if (b == 0x1b) scan = Scan::Escape;
      return true;
    }
    if (b == 0x18 || b == 0x1a) {  // CAN and SUB end a sequence, not a string
      if (scan != Scan::String && scan != Scan::StringEscape) scan = Scan::Ground;
      return true;
    }
    switch (scan) {
      case Scan::Ground: break;
      case Scan::String:
        if (b == 0x07) scan = Scan::Ground;
        else if (b == 0x1b) scan = Scan::StringEscape;
        break;
      case Scan::StringEscape:
        if (b == '\\') {
          scan = Scan::Ground;
          break;
        }
        scan = Scan::Escape;  // the string ended; what follows starts a new sequence
        [[fallthrough]];
      case Scan::Escape:
        if (b == '[') {
          scan = Scan::Csi;
          scan_leader = 0;
          scan_parameters.clear();
          scan_intermediates.clear();
          scan_arguments = 1;
          scan_dropping = scan_overflow = false;
        } else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
          scan = Scan::String;
        } else if (b >= 0x20 && b <= 0x2f) {
          scan = Scan::EscapeIntermediate;
        } else if (b == 'c') {
          margins_whole = true, insert_mode = side_margins = false;  // a full reset
          scan = Scan::Ground;
        } else if (b != 0x1b && b >= 0x20) {
          scan = Scan::Ground;
        }
        break;
      case Scan::EscapeIntermediate:
        if (b == 0x1b) scan = Scan::Escape;
        else if (b >= 0x30 && b <= 0x7e) scan = Scan::Ground;
        break;
      case Scan::Csi:
        if (b == 0x1b) {
          scan = Scan::Escape;
        } else if (b >= 0x3c && b <= 0x3f && scan_parameters.empty() && !scan_leader) {
          scan_leader = char(b);
        } else if (b >= 0x30 && b <= 0x3f) {
          if ((b == ';' || b == ':') && ++scan_arguments > kMaxArguments) scan_dropping = true;
          if (scan_dropping) return false;
          if (scan_parameters.size() < 64) scan_parameters += char(b);
          else scan_overflow = true;
        } else if (b >= 0x20 && b <= 0x2f) {
          if (scan_intermediates.size() < 4) scan_intermediates += char(b);
        } else if (b >= 0x40 && b <= 0x7e) {
          scanned_csi(char(b));
          scan = Scan::Ground;
        }
        break;  // other controls are carried out inside a sequence
    }
    return true;
  }

  void scanned_csi(char command) {
    std::vector<long> args;
    long value = CSI_ARG_MISSING;
    for (char c : scan_parameters + ';') {
      if (c == ';') {
        args.push_back(value);
        value = CSI_ARG_MISSING;
      } else if (c >= '0' && c <= '9') {
        value = (value == long(CSI_ARG_MISSING) ? 0 : value) * 10 + (c - '0');
        if (value > 0xFFFF) value = 0xFFFF;
      }
    }
    auto given = [&](size_t i) { return i < args.size() && args[i] != long(CSI_ARG_MISSING) && args[i] > 0; };
    if (!scan_intermediates.empty()) {
      if (scan_intermediates == "!" && command == 'p') margins_whole = true, insert_mode = false;  // soft reset
      return;
    }
    if (command == 'r' && !scan_leader && (scan_overflow || scan_dropping)) {
      margins_whole = false;  // not known: taken as set
    } else if (command == 'r' && !scan_leader) {
      // Only a reset counts as the whole screen: an explicit bottom stays when the
      // screen grows.
      margins_whole = !(given(0) && args[0] > 1) && !given(1);
    } else if ((command == 'h' || command == 'l') && scan_leader != '>') {
      for (long a : args) {
        if (!scan_leader && a == 4) insert_mode = command == 'h';
        if (scan_leader == '?' && a == 69) side_margins = command == 'h';
      }
    } else if (command == 'u' && (scan_leader == '<' || scan_leader == '=')) {
      const char leader[2] = {scan_leader, 0};
      csi(leader, args.data(), int(args.size()), nullptr, 'u');
    }
  }

  bool may_skip() const { return scan == Scan::Ground && margins_whole && !insert_mode && !side_margins; }

  std::vector<unsigned>& kitty_stack() {
    return owner.alternate_screen_ ? kitty_alternate : kitty_main;
  }

  void copy_rect(const VTermRect& rect) {
    for (int row = rect.start_row; row < rect.end_row; ++row)
      for (int col = rect.start_col; col < rect.end_col; ++col) {
        VTermScreenCell cell;
        if (!vterm_screen_get_cell(vts, VTermPos{row, col}, &cell)) continue;
        CellStyle style;
        style.fg = colour_of(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg));
        style.bg = colour_of(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg));
        style.bold = cell.attrs.bold;
        style.reverse = cell.attrs.reverse;
        style.blink = cell.attrs.blink;
        style.erased = cell.chars[0] == 0;
        cells.put(col, row, screen::Cell{cp437_of(cell.chars[0]), pc_attribute(style)});
      }
  }

  // CSI sequences libvterm does not know: the key report modes.
  bool csi(const char* leader, const long args[], int argcount, const char* intermed,
           char command) {
    if (intermed && *intermed) return false;
    auto arg = [&](int i, long fallback) {
      return i < argcount ? CSI_ARG_OR(args[i], fallback) : fallback;
    };
    std::string_view lead = leader ? leader : "";
    if (command == 'm' && lead == ">") {
      // CSI > 4 ; n m sets modifyOtherKeys; CSI > 4 m (or n missing) resets it.
      if (arg(0, -1) == 4) modify_other_keys = int(std::clamp(arg(1, 0L), 0L, 2L));
      return true;
    }
    if (command != 'u') return false;
    auto& stack = kitty_stack();
    if (lead == "?") {
      reply_bytes("\x1b[?" + std::to_string(stack.back()) + "u");
    } else if (lead == ">") {
      if (stack.size() >= 16) stack.erase(stack.begin());  // a bounded stack drops its oldest
      stack.push_back(unsigned(arg(0, 0)) & kKittyFlagsSupported);
    } else if (lead == "<") {
      for (long n = std::max(1L, arg(0, 1)); n > 0 && stack.size() > 1; --n) stack.pop_back();
      if (arg(0, 1) >= long(stack.size())) stack.assign(1, 0);
    } else if (lead == "=") {
      unsigned flags = unsigned(arg(0, 0)) & kKittyFlagsSupported;
      switch (arg(1, 1)) {
        case 1: stack.back() = flags; break;
        case 2: stack.back() |= flags; break;
        case 3: stack.back() &= ~flags; break;
      }
    } else {
      return false;  // CSI u without a leader: restore the cursor, libvterm's own
    }
    return true;
  }

  bool settermprop(VTermProp prop, const VTermValue& value) {
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE: {
        screen::CursorShape shape = cells.cursor_shape();
        shape.visible = value.boolean;
        cells.set_cursor_shape(shape);
        owner.cursor_visible_ = value.boolean;
        return true;
      }
      case VTERM_PROP_ALTSCREEN: owner.alternate_screen_ = value.boolean; return true;
      case VTERM_PROP_MOUSE: owner.mouse_mode_ = value.number; return true;
      default: return false;
    }
  }

  void reply_bytes(std::string_view bytes) {
    if (capture)
      capture->append(bytes);
    else if (reply)
      reply(bytes);
  }
};

namespace {

PtyScreen::Impl& impl_of(void* user) { return *static_cast<PtyScreen::Impl*>(user); }

int on_damage(VTermRect rect, void* user) {
  impl_of(user).copy_rect(rect);
  return 1;
}

int on_movecursor(VTermPos pos, VTermPos, int, void* user) {
  impl_of(user).cells.set_cursor(pos.col, pos.row);
  return 1;
}

int on_bell(void* user) {
  ++impl_of(user).bells;
  return 1;
}

void on_output(const char* bytes, size_t len, void* user) {
  impl_of(user).reply_bytes(std::string_view(bytes, len));
}

int on_settermprop(VTermProp prop, VTermValue* value, void* user) {
  return impl_of(user).settermprop(prop, *value) ? 1 : 0;
}

int on_csi(const char* leader, const long args[], int argcount, const char* intermed,
           char command, void* user) {
  return impl_of(user).csi(leader, args, argcount, intermed, command) ? 1 : 0;
}

}  // namespace

PtyScreen::PtyScreen(screen::TextScreen& screen, int cols, int rows, Reply reply)
    : impl_(std::make_unique<Impl>(*this, screen, std::move(reply))) {
  Impl& d = *impl_;
  screen.resize(cols, rows);
  d.vt = vterm_new(rows, cols);
  vterm_set_utf8(d.vt, 1);
  vterm_output_set_callback(d.vt, on_output, &d);
  d.vts = vterm_obtain_screen(d.vt);
  static const VTermScreenCallbacks callbacks = {
      on_damage, nullptr, on_movecursor, on_settermprop, on_bell, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(d.vts, &callbacks, &d);
  static const VTermParserCallbacks fallbacks = {nullptr, nullptr, nullptr, on_csi,
                                                 nullptr, nullptr, nullptr};
  vterm_screen_set_unrecognised_fallbacks(d.vts, &fallbacks, &d);
  vterm_screen_enable_altscreen(d.vts, 1);
  // Scrolls are merged with the damage until the flush at the end of each feed, so a
  // flood of lines costs one copy of the screen per feed, not one per line.
  vterm_screen_set_damage_merge(d.vts, VTERM_DAMAGE_SCROLL);
  vterm_screen_reset(d.vts, 1);
  // libvterm 0.1.4 loops for ever on a repeat (CSI b) before any character was ever
  // printed: one blank, printed where a blank already is, gives it one to repeat.
  vterm_input_write(d.vt, " \r", 2);
  vterm_screen_flush_damage(d.vts);
  d.copy_rect(VTermRect{0, rows, 0, cols});
}

PtyScreen::~PtyScreen() { vterm_free(impl_->vt); }

size_t scrolled_off_prefix(std::string_view output, int rows) {
  // Plain text only: no control but tab, carriage return and line feed, so that nothing
  // in it changes how the screen scrolls.
  size_t plain = 0;
  while (plain < output.size()) {
    auto b = static_cast<unsigned char>(output[plain]);
    if ((b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7f) break;
    ++plain;
  }
  // The line feed that starts its last 2 * rows + 1: at most rows - 1 of them bring the
  // cursor to the bottom, the rest scroll everything written before off the screen.
  size_t lines = 0, last_lines_start = std::string_view::npos;
  for (size_t at = plain; at-- > 0;)
    if (output[at] == '\n' && ++lines == size_t(2 * rows + 1)) {
      last_lines_start = at;
      break;
    }
  if (last_lines_start == std::string_view::npos) return 0;
  // Ends just after a carriage return and line feed, where the column is 0 whatever
  // came before.
  for (size_t at = last_lines_start; at >= 2; --at)
    if (output[at - 1] == '\n' && output[at - 2] == '\r') return at;
  return 0;
}

namespace {

// Only whole, valid characters reach libvterm, which (0.1.4) shows a broken or split
// one differently depending on where its writes end: an invalid byte becomes U+FFFD,
// and a character still incomplete at the end is kept back (`held`, its length).
// `clean` holds the bytes to write when something was replaced (true).
bool clean_utf8(std::string_view in, std::string& clean, size_t& held) {
  held = 0;
  bool replaced = false;
  size_t at = 0, copied = 0;  // in[copied, at) is valid and not yet in `clean`
  while (at < in.size()) {
    if (static_cast<unsigned char>(in[at]) < 0x80) {
      ++at;
      continue;
    }
    char32_t cp;
    int length = screen::decode_utf8(in.substr(at), cp);
    if (length > 0) {
      at += size_t(length);
      continue;
    }
    if (length == 0) {
      held = in.size() - at;
      break;
    }
    if (!replaced) clean.clear();
    replaced = true;
    clean.append(in.substr(copied, at - copied));
    clean += "\xEF\xBF\xBD";
    copied = ++at;
  }
  if (replaced) clean.append(in.substr(copied, at - copied));
  return replaced;
}

}  // namespace

void PtyScreen::feed(std::string_view output) {
  Impl& d = *impl_;
  std::string joined;
  if (!d.held_utf8.empty()) {
    joined = std::exchange(d.held_utf8, {}) + std::string(output);
    output = joined;
  }
  if (d.may_skip()) {
    int rows = 0, cols = 0;
    vterm_get_size(d.vt, &rows, &cols);
    if (size_t skip = scrolled_off_prefix(output, rows); skip > 0) {
      // What it leaves on the screen starts at column 0, as the skipped text did.
      vterm_input_write(d.vt, "\r", 1);
      output.remove_prefix(skip);
    }
  }
  std::string clean;
  size_t held = 0;
  bool replaced = clean_utf8(output, clean, held);
  d.held_utf8.assign(output.substr(output.size() - held));
  if (replaced) output = clean;
  else output.remove_suffix(held);
  std::string kept;
  if (d.scan_output(output, kept)) output = kept;
  vterm_input_write(d.vt, output.data(), output.size());
  vterm_screen_flush_damage(d.vts);
}

void PtyScreen::resize(int cols, int rows) {
  impl_->cells.resize(cols, rows);
  vterm_set_size(impl_->vt, rows, cols);
  vterm_screen_flush_damage(impl_->vts);
  impl_->copy_rect(VTermRect{0, rows, 0, cols});
}

KeyModes PtyScreen::key_modes() const {
  return KeyModes{impl_->modify_other_keys, impl_->kitty_stack().back()};
}

int PtyScreen::take_bells() { return std::exchange(impl_->bells, 0); }

std::string PtyScreen::encode_key(const screen::KeyPress& key, KeyEventType type) {
  // libvterm knows the cursor-key mode the program set, so the keys whose legacy form
  // depends on it are encoded by libvterm.
  auto legacy_key = [this](LegacyKey k, uint8_t modifiers) {
    std::string out;
    impl_->capture = &out;
    int mod = 0;
    if (modifiers & screen::kShift) mod |= VTERM_MOD_SHIFT;
    if (modifiers & screen::kAlt) mod |= VTERM_MOD_ALT;
    if (modifiers & screen::kCtrl) mod |= VTERM_MOD_CTRL;
    VTermKey vk = VTERM_KEY_NONE;
    switch (k.kind) {
      case LegacyKey::Up: vk = VTERM_KEY_UP; break;
      case LegacyKey::Down: vk = VTERM_KEY_DOWN; break;
      case LegacyKey::Left: vk = VTERM_KEY_LEFT; break;
      case LegacyKey::Right: vk = VTERM_KEY_RIGHT; break;
      case LegacyKey::Home: vk = VTERM_KEY_HOME; break;
      case LegacyKey::End: vk = VTERM_KEY_END; break;
      case LegacyKey::Ins: vk = VTERM_KEY_INS; break;
      case LegacyKey::Del: vk = VTERM_KEY_DEL; break;
      case LegacyKey::PgUp: vk = VTERM_KEY_PAGEUP; break;
      case LegacyKey::PgDn: vk = VTERM_KEY_PAGEDOWN; break;
      case LegacyKey::Function: vk = VTermKey(VTERM_KEY_FUNCTION(k.number)); break;
    }
    vterm_keyboard_key(impl_->vt, vk, VTermModifier(mod));
    impl_->capture = nullptr;
    return out;
  };
  return encode_pc_key(key, type, key_modes(), legacy_key);
}

std::string PtyScreen::encode_mouse(const screen::MouseEvent& event) {
  if (!mouse_mode_) return {};
  std::string out;
  impl_->capture = &out;
  vterm_mouse_move(impl_->vt, event.row, event.col, VTERM_MOD_NONE);
  int button = event.button == screen::MouseEvent::Button::Right ? 3 : 1;
  if (event.action != screen::MouseEvent::Action::Move && event.button != screen::MouseEvent::Button::None)
    vterm_mouse_button(impl_->vt, button, event.action == screen::MouseEvent::Action::Press,
                       VTERM_MOD_NONE);
  impl_->capture = nullptr;
  return out;
}

std::string PtyScreen::encode_modifier(const screen::ModifierChange& change) {
  return encode_pc_modifier(change, key_modes());
}

}  // namespace session
