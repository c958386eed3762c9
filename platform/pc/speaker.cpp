// PIT (ports 40h-43h, channel 2 being the speaker's tone), port 61h (speaker gate and
// data, keyboard acknowledge) and the keyboard controller's ports 60h and 64h.
#include "platform/pc/machine_state.h"

namespace pc {

namespace {

inline constexpr uint8_t kSpeakerGate = 0x01;  // port 61h bit 0: channel 2 gate
inline constexpr uint8_t kSpeakerData = 0x02;  // port 61h bit 1: speaker data enable
inline constexpr uint8_t kRefreshBit = 0x10;   // port 61h bit 4: toggles with DRAM refresh
inline constexpr uint8_t kKbcOutputFull = 0x01;  // port 64h bit 0
inline constexpr uint8_t kKbcSystemFlag = 0x04;  // port 64h bit 2: self test passed
inline constexpr uint8_t kKbcUnlocked = 0x10;    // port 64h bit 4: keyboard not inhibited

bool sounding(const SpeakerState& s) {
  return (s.port61 & (kSpeakerGate | kSpeakerData)) == (kSpeakerGate | kSpeakerData);
}

class Pit final : public PortDevice {
 public:
  uint8_t read(uint16_t offset) override {
    SpeakerState& s = machine().speaker;
    if (offset == 3) return 0xFF;
    // Counting is not modelled: a read gives back the count last loaded.
    uint16_t v = s.reload[offset];
    uint8_t byte;
    switch (s.access[offset]) {
      case 1: byte = uint8_t(v); break;
      case 2: byte = uint8_t(v >> 8); break;
      default:
        byte = s.read_high[offset] ? uint8_t(v >> 8) : uint8_t(v);
        s.read_high[offset] = !s.read_high[offset];
    }
    return byte;
  }
  void write(uint16_t offset, uint8_t value) override {
    SpeakerState& s = machine().speaker;
    if (offset == 3) {
      int channel = value >> 6;
      int access = (value >> 4) & 3;
      if (channel == 3 || access == 0) return;  // read-back and latch commands: nothing to do
      s.access[channel] = uint8_t(access);
      s.high_next[channel] = false;
      s.read_high[channel] = false;
      if (channel == 2) s.channel2_programmed = false;
      return;
    }
    uint16_t& v = s.reload[offset];
    bool complete = true;
    switch (s.access[offset]) {
      case 1: v = uint16_t((v & 0xFF00) | value); break;
      case 2: v = uint16_t((v & 0x00FF) | value << 8); break;
      default:
        if (s.high_next[offset]) {
          v = uint16_t((v & 0x00FF) | value << 8);
        } else {
          v = uint16_t((v & 0xFF00) | value);
          complete = false;
        }
        s.high_next[offset] = !s.high_next[offset];
    }
    if (offset == 2 && complete) {
      bool was = s.channel2_programmed && sounding(s);
      s.channel2_programmed = true;
      if (!was && sounding(s)) machine().display->beep();
    }
  }
};

class SystemPort final : public PortDevice {  // port 61h
 public:
  uint8_t read(uint16_t) override {
    SpeakerState& s = machine().speaker;
    s.refresh_toggle = !s.refresh_toggle;
    return uint8_t((s.port61 & 0x8F) | (s.refresh_toggle ? kRefreshBit : 0));
  }
  void write(uint16_t, uint8_t value) override {
    Machine& m = machine();
    SpeakerState& s = m.speaker;
    bool was = sounding(s);
    s.port61 = value;
    // The speaker sounds a tone only with both bits on and a count in channel 2.
    if (!was && sounding(s) && s.channel2_programmed) m.display->beep();
  }
};

// Port 60h (data) or 64h (status) of the keyboard controller.
class KeyboardController final : public PortDevice {
 public:
  explicit KeyboardController(bool status) : status_(status) {}
  uint8_t read(uint16_t) override {
    SpeakerState& s = machine().speaker;
    if (status_) return uint8_t(kKbcSystemFlag | kKbcUnlocked | (s.output_full ? kKbcOutputFull : 0));
    s.output_full = false;
    return s.last_make;
  }
  // Commands to the controller and the keyboard (LEDs, typematic) change nothing here.
  void write(uint16_t, uint8_t) override {}

 private:
  bool status_;
};

}  // namespace

void install_speaker(Machine& m) {
  m.builtin_devices.push_back(std::make_unique<Pit>());
  claim_ports(0x40, 4, m.builtin_devices.back().get());
  m.builtin_devices.push_back(std::make_unique<SystemPort>());
  claim_ports(0x61, 1, m.builtin_devices.back().get());
  m.builtin_devices.push_back(std::make_unique<KeyboardController>(false));
  claim_ports(0x60, 1, m.builtin_devices.back().get());
  m.builtin_devices.push_back(std::make_unique<KeyboardController>(true));
  claim_ports(0x64, 1, m.builtin_devices.back().get());
}

}  // namespace pc
