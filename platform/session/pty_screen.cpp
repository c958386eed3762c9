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
  // libvterm 0.1.4 drops CSI sequences led by '<' or '=' without calling its fallback;
  // the kitty protocol pops and sets its flags with them, so they are picked out of
  // the output here (state kept across reads, since a sequence may be split).
  enum class Scan { Ground, Escape, Csi, Parameters } scan = Scan::Ground;
  char scan_leader = 0;
  std::string scan_parameters;

  void scan_output(std::string_view bytes) {
    for (char b : bytes) {
      if (b == '\x1b') {
        scan = Scan::Escape;
        continue;
      }
      switch (scan) {
        case Scan::Ground: break;
        case Scan::Escape: scan = b == '[' ? Scan::Csi : Scan::Ground; break;
        case Scan::Csi:
          if (b == '<' || b == '=') {
            scan_leader = b;
            scan_parameters.clear();
            scan = Scan::Parameters;
          } else {
            scan = Scan::Ground;
          }
          break;
        case Scan::Parameters:
          if ((b >= '0' && b <= '9') || b == ';') {
            if (scan_parameters.size() < 32) scan_parameters += b;
            break;
          }
          if (b == 'u') scanned_csi();
          scan = Scan::Ground;
          break;
      }
    }
  }

  void scanned_csi() {
    std::vector<long> args;
    long value = CSI_ARG_MISSING;
    for (char c : scan_parameters + ';') {
      if (c == ';') {
        args.push_back(value);
        value = CSI_ARG_MISSING;
      } else {
        value = (value == long(CSI_ARG_MISSING) ? 0 : value) * 10 + (c - '0');
        if (value > 0xFFFF) value = 0xFFFF;
      }
    }
    const char leader[2] = {scan_leader, 0};
    csi(leader, args.data(), int(args.size()), nullptr, 'u');
  }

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
  d.copy_rect(VTermRect{0, rows, 0, cols});
}

PtyScreen::~PtyScreen() { vterm_free(impl_->vt); }

void PtyScreen::feed(std::string_view output) {
  impl_->scan_output(output);
  vterm_input_write(impl_->vt, output.data(), output.size());
  vterm_screen_flush_damage(impl_->vts);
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
