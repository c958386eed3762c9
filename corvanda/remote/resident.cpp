#include "corvanda/remote/resident.h"

#include <vector>

#include "platform/pc/bios.h"
#include "platform/pc/interrupts.h"

namespace corvanda {

uint16_t ResidentMode = 0;

namespace {

constexpr int kMaxSavedScreens = 16;

struct SavedScreen {
  int cols, rows;
  std::vector<screen::Cell> cells;
};
std::vector<SavedScreen> g_screen_stack;

}  // namespace

uint16_t ResidentServicePresent() {
  pc::Registers r;
  r.ax = 0xF200;
  pc::interrupts::call(0x2F, r);
  return r.al() == 0xFF ? 1 : 0;
}

int RegisterPopup(uint8_t /*shift_mask*/, uint8_t /*scan_code*/) {
  // The pop-up entry (its own stack, DTA and PSP switch) comes with resident mode;
  // without it there is nothing the service could call, so nothing is registered.
  return -1;
}

void UnregisterPopup() {
  if (!ResidentServicePresent()) return;
  pc::Registers r;
  r.ax = 0xF202;
  pc::interrupts::call(0x2F, r);
}

int SaveScreen() {
  if (int(g_screen_stack.size()) >= kMaxSavedScreens) return -1;
  screen::TextScreen& s = bios::text_screen();
  g_screen_stack.push_back({s.cols(), s.rows(), s.copy_cells()});
  return 0;
}

void RestoreScreen() {
  if (g_screen_stack.empty()) return;
  SavedScreen saved = std::move(g_screen_stack.back());
  g_screen_stack.pop_back();
  screen::TextScreen& s = bios::text_screen();
  // Page 0 as it was, over as much of the screen as both shapes share.
  for (int row = 0; row < saved.rows && row < s.rows(); ++row)
    for (int col = 0; col < saved.cols && col < s.cols(); ++col)
      s.put(col, row, saved.cells[size_t(row * saved.cols + col)]);
  bios::present();
}

}  // namespace corvanda
