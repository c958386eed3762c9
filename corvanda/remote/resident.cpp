#include "corvanda/remote/resident.h"

#include <vector>

#include "corvanda/shell/startup.h"
#include "platform/dos/dos.h"
#include "platform/dos/kernel.h"
#include "platform/pc/bios.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/popup_service.h"
#include "platform/toolkit/boxes.h"

namespace corvanda {

uint16_t ResidentMode = 0;

namespace {

constexpr int kMaxSavedScreens = 16;

struct SavedScreen {
  int cols, rows;
  std::vector<screen::Cell> cells;
};
std::vector<SavedScreen> g_screen_stack;

// Kept from the registration for every pop-up.
struct PopupRegistration {
  dos::FarAddress own_dta;
};
PopupRegistration g_popup;

}  // namespace

uint16_t ResidentServicePresent() {
  pc::Registers r;
  r.ax = 0xF200;
  pc::interrupts::call(0x2F, r);
  return r.al() == 0xFF ? 1 : 0;
}

int RegisterPopup(uint8_t shift_mask, uint8_t scan_code) {
  if (dos::version_major() < 3) return -1;
  g_popup.own_dta = dos::dta();
  // The entry runs on the stack the service calls it on: a C++ handler has no stack
  // of its own to switch to.
  pc::PopupRecord record{dos::own_psp(), pc::Vector(PopupEntry), shift_mask, scan_code};
  auto [segment, offset] = pc::place_popup_record(record);
  pc::Registers r;
  r.ax = 0xF201;
  r.es = segment;
  r.bx = offset;
  pc::interrupts::call(0x2F, r);
  return r.ax == 0xFFFF ? -1 : 0;
}

void PopupEntry(pc::Registers& regs) {
  const pc::Registers caller = regs;
  pc::interrupts::enable();
  dos::FarAddress caller_dta = dos::dta();
  uint16_t caller_psp = dos::current_psp();
  // The session's critical-error handling must not stay behind in the interrupted program.
  pc::Vector caller_critical_error = pc::interrupts::get_vector(0x24);
  dos::set_dta(g_popup.own_dta);
  dos::set_current_psp(dos::own_psp());
  // The interrupted program's state comes back however the session ends.
  struct Back {
    const pc::Registers& caller;
    pc::Registers& regs;
    pc::Vector critical_error;
    dos::FarAddress dta;
    uint16_t psp;
    ~Back() {
      pc::interrupts::set_vector(0x24, critical_error);
      dos::set_dta(dta);
      dos::set_current_psp(psp);
      regs = caller;
    }
  } back{caller, regs, caller_critical_error, caller_dta, caller_psp};
  try {
    RunMenuSession();
  } catch (const pc::RunEnded&) {
    // An error that would end the program (its message already shown) closes this
    // session; the service then lets the interrupted program go on.
    EndMenuSession();
    throw;
  }
}

void ShowResidentBanner(tk::Window app) {
  tk::text_box_window(app, nullptr, "  TSR/Resident mode  ", 30, 22, 1, 21, 0, false);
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
