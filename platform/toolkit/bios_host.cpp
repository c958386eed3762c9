// The production host: the BIOS video buffer, the machine's input and clock.
#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"
#include "platform/toolkit/window.h"

namespace tk {

namespace {

// Answers the toolkit's Host calls by forwarding them to the bios and pc functions, keeping no
// state of its own; init_message_system() without arguments hands the one shared instance to the
// toolkit.
class BiosHost final : public Host {
 public:
  screen::TextScreen& screen() override { return bios::text_screen(); }
  std::optional<screen::InputEvent> wait_input(std::optional<uint64_t> deadline_us) override {
    return pc::wait_input(deadline_us);
  }
  std::optional<screen::InputEvent> poll_input() override { return pc::poll_input(); }
  void beep() override { bios::beep(); }
  uint64_t now_us() override { return pc::clock::now_us(); }
  int minutes_of_day() override {
    pc::clock::DateTime t = pc::clock::wall_time();
    // Counts minutes since midnight, so 13:45 gives 13 * 60 + 45 = 825.
    return t.hour * 60 + t.minute;
  }
  pc::AdapterKind adapter() override { return bios::adapter(); }
  bool set_rows(int rows) override { return bios::set_rows(rows); }
  bool fits(int cols, int rows) override { return pc::display().fits(cols, rows); }
  void present() override { bios::present(); }
};

}  // namespace

Host& bios_host() {
  // Built on the first call and kept until the program exits, so the reference stays valid.
  static BiosHost host;
  return host;
}

bool init_message_system() { return init_message_system(bios_host()); }

}  // namespace tk
