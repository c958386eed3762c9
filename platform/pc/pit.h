// The PC's 8253/8254 timer (ports 40h-43h), port 61h (the speaker's gate and data)
// and the keyboard controller's ports 60h and 64h: small devices, each owning its
// registers, placed on the bus and wired together by the machine.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "platform/pc/ports.h"

namespace pc {

inline constexpr uint8_t PORT61_TIMER2_GATE = 0x01;   // channel 2 gate
inline constexpr uint8_t PORT61_SPEAKER_DATA = 0x02;  // speaker data enable
inline constexpr uint8_t PORT61_REFRESH = 0x10;       // toggles with DRAM refresh
inline constexpr uint8_t KBC_STATUS_OUTPUT_FULL = 0x01;
inline constexpr uint8_t KBC_STATUS_SYSTEM_FLAG = 0x04;  // self test passed
inline constexpr uint8_t KBC_STATUS_UNLOCKED = 0x10;     // keyboard not inhibited

// The counts the programs load; counting itself is not modelled: a read gives back
// the count last loaded.
class Pit final : public PortDevice {
 public:
  uint8_t read(uint16_t offset) override;
  void write(uint16_t offset, uint8_t value) override;
  // A count was loaded into channel 2 since its mode was set.
  bool channel2_programmed() const { return channel2_programmed_; }
  // Called when channel 2's count is complete (the speaker may start sounding).
  std::function<void()> on_channel2_loaded;

 private:
  std::array<uint16_t, 3> reload_{};     // the counts written to channels 0-2
  std::array<uint8_t, 3> access_{3, 3, 3};  // 1 low byte, 2 high byte, 3 low then high
  std::array<bool, 3> high_next_{};      // low/high mode: the next byte written is the high one
  std::array<bool, 3> read_high_{};      // ... and the next byte read
  bool channel2_programmed_ = false;
};

// Port 61h: the speaker sounds a tone only with gate and data on and a count in
// channel 2; `beep` is called when it starts.
class SpeakerPort final : public PortDevice {
 public:
  SpeakerPort(const Pit& pit, std::function<void()> beep) : pit_(pit), beep_(std::move(beep)) {}
  uint8_t read(uint16_t offset) override;
  void write(uint16_t offset, uint8_t value) override;
  bool gates_open() const;
  // Channel 2 got its first count: a speaker already switched on starts now.
  void channel2_loaded();

 private:
  const Pit& pit_;
  std::function<void()> beep_;
  uint8_t port61_ = 0;
  bool refresh_toggle_ = false;  // hidden state: bit 4 flips on every read
};

// The keyboard controller as INT 09h sees it: port 60h holds the make code of the last
// key event, port 64h says whether it is still unread.
class KeyboardController {
 public:
  // A key event arrives (its make code, 80h set for a release).
  void key_event(uint8_t make) {
    last_make_ = make;
    output_full_ = true;
  }
  PortDevice& data_port() { return data_; }
  PortDevice& status_port() { return status_; }

 private:
  struct Data final : PortDevice {
    explicit Data(KeyboardController& k) : k(k) {}
    uint8_t read(uint16_t) override {
      k.output_full_ = false;
      return k.last_make_;
    }
    // Commands to the keyboard (LEDs, typematic) change nothing here.
    void write(uint16_t, uint8_t) override {}
    KeyboardController& k;
  };
  struct Status final : PortDevice {
    explicit Status(KeyboardController& k) : k(k) {}
    uint8_t read(uint16_t) override {
      return uint8_t(KBC_STATUS_SYSTEM_FLAG | KBC_STATUS_UNLOCKED | (k.output_full_ ? KBC_STATUS_OUTPUT_FULL : 0));
    }
    void write(uint16_t, uint8_t) override {}
    KeyboardController& k;
  };
  uint8_t last_make_ = 0;
  bool output_full_ = false;
  Data data_{*this};
  Status status_{*this};
};

}  // namespace pc
