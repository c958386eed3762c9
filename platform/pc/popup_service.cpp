#include "platform/pc/popup_service.h"

#include "platform/pc/bios.h"
#include "platform/pc/hosted.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_state.h"

namespace pc {

namespace {

// Records live in a small table of their own; the "address" is a segment of the BIOS
// ROM area no program owns (F000h) and the table index as the offset.
inline constexpr uint16_t kRecordSegment = 0xF000;

void service(Registers& r, const Vector& previous) {
  PopupState& p = machine().popup;
  switch (r.ax) {
    case 0xF200:
      r.set_al(0xFF);
      return;
    case 0xF201: {
      if (r.es != kRecordSegment || r.bx >= p.placed.size() || !p.placed[r.bx].entry) {
        r.ax = 0xFFFF;
        return;
      }
      p.registration = p.placed[r.bx];
      p.end_after_popup = false;
      r.ax = 0;
      return;
    }
    case 0xF202:
      if (p.active) p.end_after_popup = true;
      else p.registration.reset();
      r.ax = 0;
      return;
    default:
      previous(r);
  }
}

}  // namespace

void install_popup_service(Machine& m) {
  // Inside the session host the host is the service.
  if (!m.config.popup_service && !hosted::popup_service()) return;
  Vector previous = m.vectors[0x2F];
  m.vectors[0x2F] = Vector([previous](Registers& r) { service(r, previous); });
}

bool popup_hot_key(const screen::KeyPress& key) {
  PopupState& p = machine().popup;
  if (!p.registration || p.active || key.make != p.registration->scan_code) return false;
  return (bios::shift_flags() & p.registration->shift_mask) == p.registration->shift_mask;
}

void run_popup() {
  Machine& m = machine();
  PopupState& p = m.popup;
  p.active = true;
  Vector entry = p.registration->entry;
  // Called as an interrupt handler: interrupts off until the entry enables them.
  bool was_enabled = m.interrupt_flag;
  m.interrupt_flag = false;
  // Also when the pop-up's run ends (RunEnded passing through): a service that takes
  // that end and goes on finds the pop-up over and ready to be called again.
  struct Over {
    bool was_enabled;
    ~Over() {
      Machine& after = machine();
      after.interrupt_flag = was_enabled;
      after.popup.active = false;
      if (after.popup.end_after_popup) {
        after.popup.registration.reset();
        after.popup.end_after_popup = false;
      }
    }
  } over{was_enabled};
  Registers regs;
  try {
    entry(regs);
  } catch (const RunEnded&) {
    // The pop-up's program ended its run (an error it cannot go on from): the
    // interrupted program goes on, and the service calls the entry again next time.
    // Only when the input itself has ended does the whole run end there.
    if (machine().keyboard.source->ended()) throw;
  }
}

std::pair<uint16_t, uint16_t> place_popup_record(const PopupRecord& record) {
  PopupState& p = machine().popup;
  p.placed.push_back(record);
  return {kRecordSegment, uint16_t(p.placed.size() - 1)};
}

bool popup_registered() { return machine().popup.registration.has_value(); }
bool popup_running() { return machine().popup.active; }

}  // namespace pc
