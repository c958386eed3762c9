// Menu tables: the application writes its menu bar, pull-downs and items as plain
// static data in these shapes; the toolkit reads them as they stand and keeps the item
// states (inactive, checked) in them.
#pragma once
#include <cstdint>

#include "platform/toolkit/window.h"

namespace tk {

// Item attribute bits.
enum ItemAttribute : uint8_t {
  kInactive = 1,  // dimmed; choosing it sounds the beep
  kChecked = 2,
  kToggle = 4,    // choosing it flips kChecked before the command goes out
  kCascaded = 8,  // opens the pull-down whose cascade id is this item's command id
};

// The title of a separator line: the single character C4h.
inline constexpr char kSeparator[] = "\xC4";

struct MenuItem {
  const char* title = nullptr;  // "~" before the hot letter; nullptr ends the list
  uint16_t command = 0;
  KeyCode accelerator = 0;      // 0: none
  uint8_t attributes = 0;
  const char* help = nullptr;   // help topic name
};

// Called with the document window that has the focus (or nullptr) before the
// pull-down opens and before accelerators are looked up.
using PrepareMenu = void (*)(Window focused, PullDown* pulldown);

inline constexpr int kMaxItems = 21;
struct PullDown {
  const char* title = nullptr;  // kEndOfBar ends the bar; nullptr for a cascaded one
  PrepareMenu prepare = nullptr;
  const char* status_text = nullptr;
  int16_t cascade_id = -1;      // -1: ordinary; else the command of the opening item
  int16_t selection = 0;
  MenuItem items[kMaxItems] = {};
};

// The title of the pull-down entry that ends a bar.
inline constexpr char kEndOfBarMark[] = "\xFF";
inline constexpr const char* kEndOfBar = kEndOfBarMark;

inline constexpr int kMaxPullDowns = 16;
struct MenuBar {
  int16_t selection = -1;
  PullDown pulldowns[kMaxPullDowns] = {};
};

bool is_separator(const MenuItem& item);
// The item with this command in any pull-down of the bar (cascaded ones included).
MenuItem* find_item(MenuBar& bar, uint16_t command);
void activate_item(MenuBar& bar, uint16_t command);
void deactivate_item(MenuBar& bar, uint16_t command);
bool is_active(MenuBar& bar, uint16_t command);
void set_checked(MenuBar& bar, uint16_t command, bool checked);
bool is_checked(MenuBar& bar, uint16_t command);

// The system menu used for every window; the application may give its own table
// (nullptr: the toolkit's). "~Close" shows Alt+F4 for the application window.
void set_system_menu(PullDown* table);
PullDown& system_menu();
// Opens the system menu of a window (Alt+-, or a click on its control box).
void open_system_menu(Window wnd);

}  // namespace tk
