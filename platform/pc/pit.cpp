/*
 * Stores the counts programs load into the timer channels and decides when the speaker starts a
 * tone. A control write at offset 3 picks a channel's byte order and restarts its low/high
 * sequence, and data writes then fill the count. A tone needs both port 61h bits and a channel 2
 * count, which may come in either order, so each side checks the other when its own half arrives.
 */
#include "platform/pc/pit.h"

namespace pc {

uint8_t Pit::read(uint16_t offset) {
  if (offset == 3) return 0xFF;
  uint16_t v = reload_[offset];
  switch (access_[offset]) {
    case 1: return uint8_t(v);
    case 2: return uint8_t(v >> 8);
    default: {
      uint8_t byte = read_high_[offset] ? uint8_t(v >> 8) : uint8_t(v);
      read_high_[offset] = !read_high_[offset];
      return byte;
    }
  }
}

void Pit::write(uint16_t offset, uint8_t value) {
  if (offset == 3) {
    int channel = value >> 6;
    int access = (value >> 4) & 3;
    // For example B6h gives channel 2 and access 3, low byte then high.
    if (channel == 3 || access == 0) return;  // read-back and latch commands: nothing to do
    access_[channel] = uint8_t(access);
    high_next_[channel] = false;
    read_high_[channel] = false;
    if (channel == 2) channel2_programmed_ = false;
    return;
  }
  uint16_t& v = reload_[offset];
  bool complete = true;
  switch (access_[offset]) {
    case 1: v = uint16_t((v & 0xFF00) | value); break;
    case 2: v = uint16_t((v & 0x00FF) | value << 8); break;
    default:
      if (high_next_[offset]) {
        v = uint16_t((v & 0x00FF) | value << 8);
      } else {
        v = uint16_t((v & 0xFF00) | value);
        complete = false;
      }
      high_next_[offset] = !high_next_[offset];
  }
  if (offset == 2 && complete) {
    // Only the first full count after a mode set is reported, so reloading a running channel 2
    // starts no second beep.
    bool was = channel2_programmed_;
    channel2_programmed_ = true;
    if (on_channel2_loaded && !was) on_channel2_loaded();
  }
}

bool SpeakerPort::gates_open() const {
  return (port61_ & (PORT61_TIMER2_GATE | PORT61_SPEAKER_DATA)) == (PORT61_TIMER2_GATE | PORT61_SPEAKER_DATA);
}

void SpeakerPort::channel2_loaded() {
  if (gates_open() && beep_) beep_();
}

uint8_t SpeakerPort::read(uint16_t) {
  refresh_toggle_ = !refresh_toggle_;
  return uint8_t((port61_ & 0x8F) | (refresh_toggle_ ? PORT61_REFRESH : 0));
}

void SpeakerPort::write(uint16_t, uint8_t value) {
  bool was = gates_open();
  port61_ = value;
  if (!was && gates_open() && pit_.channel2_programmed() && beep_) beep_();
}

}  // namespace pc

