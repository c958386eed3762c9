// Start-up, residency, the hot key and removal: glimpt stays in memory with its hooks on
// the timer, keyboard, disk and DOS idle interrupts, and pops up on Ctrl+Period once
// DOS can safely be used.
#include <cstring>
#include <string>

#include "glimpt/glimpt.h"
#include "glimpt/resident.h"
#include "platform/base/strings.h"
#include "platform/dos/kernel.h"
#include "platform/pc/bios.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/ports.h"

namespace glimpt {
namespace {

// Start-up also searches memory for this text, so a resident copy with different wording is not
// recognised.
constexpr char kIdentification[] = "Glimpt 1.00";
// Where the identification text lies in the data segment: the same place in every copy.
constexpr uint16_t kIdentificationOffset = 0x0010;
// The top of the stack the program goes resident on, in its data segment.
constexpr uint16_t kStackTop = 0x0400;

constexpr uint8_t kHotKeyScan = 0x34;  // the "." key
constexpr uint8_t kHotKeyMask = 0x04;  // Ctrl

constexpr uint16_t kPicCommand = 0x20, kEndOfInterrupt = 0x20;
constexpr uint16_t kKeyboardData = 0x60, kKeyboardControl = 0x61;

// State shared by start-up, the interrupt handlers and the pop-up. The handlers receive only
// registers, so they reach it through resident().
struct ResidentState {
  Options options;
  GrayLevels gray_levels = kDefaultGrayLevels;
  // popup_pending holds a hot key press until a handler can start the pop-up. disk_busy is a count
  // rather than a flag, so that nested disk calls balance.
  uint16_t popup_pending = 0, popup_active = 0, disk_busy = 0, removal_requested = 0;
  dos::FarAddress indos_flag;
  uint16_t first_mcb = 0;
  dos::FarAddress own_dta;
  dos::FarAddress resident_stack;
  // Kept while resident, and our own handlers, to check that they are still in place.
  pc::Vector old_timer, old_keyboard, old_disk, old_idle;
  pc::Vector timer, keyboard, disk, idle;
  // Kept during a pop-up.
  pc::Vector old_break_bios, old_break_dos, old_critical_error;
  dos::FarAddress foreground_dta;
  uint16_t foreground_psp = 0;
  bool foreground_break_checking = false;
  // DOS 2 only: the words of DOS's data that hold the current PSP.
  uint16_t psp_word_offsets[2] = {};
  // The number of valid entries in psp_word_offsets, from 0 to 2.
  int psp_word_count = 0;
};

ResidentState& resident() {
  static ResidentState r;
  return r;
}

// The distance from PSP to data segment is the same in every copy, so our own distance locates the
// text in another one. With our PSP at 0x1200 and our data at 0x1300, a PSP of 0x0A00 gives
// 0x0B00:0x0010.
dos::FarAddress identification_address(uint16_t psp) {
  return {uint16_t(psp + (dos::data_segment() - dos::own_psp())), kIdentificationOffset};
}

void place_identification() {
  // sizeof includes the closing zero, 12 bytes in all, so a longer text that merely starts the
  // same does not match.
  auto bytes = dos::memory_at(identification_address(dos::own_psp()), sizeof kIdentification);
  std::memcpy(bytes.data(), kIdentification, sizeof kIdentification);
}

// Walks the blocks for another program whose data segment holds the same text.
bool resident_copy_found() {
  uint16_t own = dos::own_psp();
  bool found = false;
  dos::walk_memory_blocks(resident().first_mcb, [&](const dos::MemoryBlock& block) {
    // Our own block carries the text too, since place_identification has already run, and must not
    // count as a match.
    if (block.kind != dos::kMcbMiddle || block.owner == own) return false;
    // A PSP begins with the bytes CD 20 (INT 20h), which read as the little-endian word 0x20CD.
    if (dos::peek16({block.owner, 0}) == 0x20CD) {
      auto text = dos::memory_at(identification_address(block.owner), sizeof kIdentification);
      found = !text.empty() && std::memcmp(text.data(), kIdentification, sizeof kIdentification) == 0;
    }
    return !found;
  });
  return found;
}

// DOS 2 has no call to get or set the current PSP: the words of its data that follow
// a change of it are the ones to write.
void find_psp_word_offsets() {
  ResidentState& r = resident();
  uint16_t own = dos::own_psp(), segment = r.indos_flag.segment;
  // Interrupts stay off because the current PSP is briefly wrong during a probe.
  pc::interrupts::disable();
  for (uint32_t offset = 0;
       r.psp_word_count < 2 && uint32_t(segment) * 16 + offset + 1 < uint32_t(r.first_mcb) * 16;
       offset += 2) {
    dos::FarAddress word{segment, uint16_t(offset)};
    if (dos::peek16(word) != own) continue;
    // A word can equal our PSP by chance, so the PSP is changed and the word read again. With our
    // PSP at 0x1200, only a word that turns into 0x1201 is kept.
    dos::set_current_psp(uint16_t(own + 1));
    if (dos::peek16(word) == own + 1) r.psp_word_offsets[r.psp_word_count++] = uint16_t(offset);
    dos::set_current_psp(own);
  }
  pc::interrupts::enable();
}

bool dos_busy() { return dos::peek8(resident().indos_flag) != 0; }

// Returns popup_pending, not whether this key matched, so keys typed between the hot key and the
// pop-up are swallowed as well. During a pop-up the hot key leaves no request behind.
uint16_t hot_key_test(uint8_t scan_code) {
  ResidentState& r = resident();
  uint8_t flags = bios::peek8(bios::kShiftFlags);
  // Only the bits of the mask are tested, so extra shift keys do not matter: Ctrl with left Shift
  // gives 0x06, and 0x06 & 0x04 is still 0x04.
  if (scan_code == kHotKeyScan && (flags & kHotKeyMask) == kHotKeyMask)
    r.popup_pending = r.popup_active ? 0 : 1;
  return r.popup_pending;
}

void end_of_interrupt() { ports::out8(kPicCommand, kEndOfInterrupt); }

void run_popup();

void key_interrupt_handler(pc::Registers& regs) {
  uint8_t scan = ports::in8(kKeyboardData);
  if (hot_key_test(scan)) {
    // Swallowed: acknowledge the key to the keyboard and end the interrupt.
    uint8_t control = ports::in8(kKeyboardControl);
    ports::out8(kKeyboardControl, uint8_t(control | 0x80));
    ports::out8(kKeyboardControl, control);
    // The old handler, which would normally do this, is bypassed here; without it the controller
    // would hold back further keyboard interrupts.
    end_of_interrupt();
    return;
  }
  resident().old_keyboard(regs);
}

// The old handler runs first, so the clock is served before a pop-up holds up this call. While DOS
// or the disk is busy the request stays pending for a later tick.
void timer_handler(pc::Registers& regs) {
  ResidentState& r = resident();
  r.old_timer(regs);
  hot_key_test(0);
  if (r.popup_pending && !dos_busy() && r.disk_busy == 0) {
    end_of_interrupt();
    // Cleared before the pop-up starts, so that ticks arriving while it runs do not find the same
    // request again.
    r.popup_pending = 0;
    run_popup();
  }
}

// DOS raises this interrupt while waiting for console input, when its busy flag is set but file
// calls are allowed. timer_handler refuses to pop up in that state, so the prompt is served from
// here.
void idle_handler(pc::Registers& regs) {
  ResidentState& r = resident();
  r.old_idle(regs);
  if (r.popup_pending && dos_busy()) {
    r.popup_pending = 0;
    run_popup();
  }
}

void disk_handler(pc::Registers& regs) {
  ResidentState& r = resident();
  // Counted around the old handler, so timer_handler sees a non-zero value for as long as the disk
  // call lasts.
  ++r.disk_busy;
  r.old_disk(regs);
  --r.disk_busy;
}

void critical_error_handler(pc::Registers& regs) { regs.set_al(0); }  // Ignore
// Does nothing, so Ctrl+Break during a pop-up does not end the interrupted program.
void break_handler(pc::Registers&) {}

void try_removal() {
  ResidentState& r = resident();
  using pc::interrupts::get_vector;
  // All four vectors must still be ours. A program that hooked in later has saved our address and
  // would go on calling it after the memory was freed.
  if (!(get_vector(0x13) == r.disk && get_vector(0x09) == r.keyboard &&
        get_vector(0x28) == r.idle && get_vector(0x08) == r.timer)) {
    dos::write_stdout("\a");  // another program hooked in after us: stay
    return;
  }
  pc::interrupts::set_vector(0x08, r.old_timer);
  pc::interrupts::set_vector(0x09, r.old_keyboard);
  pc::interrupts::set_vector(0x28, r.old_idle);
  pc::interrupts::set_vector(0x13, r.old_disk);
  // Freed memory keeps its contents, so the first letter is wiped to stop a later start from
  // finding this copy.
  dos::poke8(identification_address(dos::own_psp()), 0);
  uint16_t own = dos::own_psp();
  dos::walk_memory_blocks(r.first_mcb, [own](const dos::MemoryBlock& block) {
    if (block.kind != dos::kMcbMiddle) return false;
    // The walk reports the segment of the block's header; the memory itself begins one paragraph
    // after it.
    if (block.owner == own) dos::free_memory_block(uint16_t(block.segment + 1));
    return true;
  });
}

// Swaps the interrupted program's DOS context for our own, runs capture_body and swaps it back.
// Whatever is changed before the capture must be restored after it, or the foreground program
// continues with our settings.
void run_popup() {
  ResidentState& r = resident();
  using namespace pc::interrupts;
  r.popup_active = 1;
  disable();
  r.old_critical_error = get_vector(0x24);
  r.old_break_bios = get_vector(0x1B);
  r.old_break_dos = get_vector(0x23);
  set_vector(0x24, pc::Vector(critical_error_handler));
  set_vector(0x1B, pc::Vector(break_handler));
  set_vector(0x23, pc::Vector(break_handler));
  r.foreground_break_checking = dos::break_checking();
  dos::set_break_checking(false);
  r.foreground_dta = dos::dta();
  dos::set_dta(r.own_dta);
  if (dos::version_major() >= 3) {
    r.foreground_psp = dos::current_psp();
    // DOS looks up file handles through the current PSP, so the screen file uses our handle table
    // and not the foreground program's.
    dos::set_current_psp(dos::own_psp());
  } else {
    dos::FarAddress first{r.indos_flag.segment, r.psp_word_offsets[0]};
    r.foreground_psp = dos::peek16(first);
    for (int i = 0; i < r.psp_word_count; ++i)
      dos::poke16({r.indos_flag.segment, r.psp_word_offsets[i]}, dos::own_psp());
  }
  enable();

  if (capture_body(r.options, r.gray_levels)) r.removal_requested = 1;

  disable();
  if (dos::version_major() >= 3) {
    dos::set_current_psp(r.foreground_psp);
  } else {
    for (int i = 0; i < r.psp_word_count; ++i)
      dos::poke16({r.indos_flag.segment, r.psp_word_offsets[i]}, r.foreground_psp);
  }
  dos::set_dta(r.foreground_dta);
  set_vector(0x24, r.old_critical_error);
  set_vector(0x1B, r.old_break_bios);
  set_vector(0x23, r.old_break_dos);
  dos::set_break_checking(r.foreground_break_checking);
  enable();
  // Done once the foreground context is back, and before popup_active is cleared, so the hot key
  // cannot request a pop-up during the removal.
  if (r.removal_requested) try_removal();
  r.popup_active = 0;
}

[[noreturn]] void go_resident() {
  ResidentState& r = resident();
  using namespace pc::interrupts;
  r.resident_stack = {dos::data_segment(), kStackTop};
  // The old vectors are saved before any new one is set, because a handler may be called at once
  // and passes control on through them. Our own vectors are kept for the comparison in
  // try_removal.
  r.old_timer = get_vector(0x08);
  r.old_idle = get_vector(0x28);
  r.old_keyboard = get_vector(0x09);
  r.old_disk = get_vector(0x13);
  r.timer = pc::Vector(timer_handler);
  r.keyboard = pc::Vector(key_interrupt_handler);
  r.idle = pc::Vector(idle_handler);
  r.disk = pc::Vector(disk_handler);
  set_vector(0x08, r.timer);
  set_vector(0x09, r.keyboard);
  set_vector(0x28, r.idle);
  set_vector(0x13, r.disk);
  // Everything from the PSP up to 50 bytes above the stack pointer.
  uint16_t paragraphs = uint16_t((r.resident_stack.offset + 50) / 16 + r.resident_stack.segment -
                                 dos::own_psp());
  // The stack part is (1024 + 50) / 16, rounded down to 67 paragraphs; with the data segment 0x100
  // above the PSP, 323 paragraphs are kept.
  dos::keep_resident(0, paragraphs);
}

void print_status(const char* status) {
  dos::write_stdout("\n" + std::string(kIdentification) + " " + status + ".");
}

}  // namespace

// Case does not matter, and an unknown argument is ignored. An argument starting with a digit sets
// the file number, so "7" gives 7 and "12ab" gives 12; the last number wins.
Options read_options(int argc, const char* const* argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = base::upper(argv[i]);
    if (arg == "-PLAIN")
      options.plain = true;
    else if (arg == "-ALL")
      options.whole_screen = true;
    else if (!arg.empty() && arg[0] >= '0' && arg[0] <= '9')
      options.file_number = std::atoi(arg.c_str());
  }
  return options;
}

int glimpt_main(int argc, const char* const* argv) {
  if (!dos::resident_possible()) {
    dos::write_stdout(
        "glimpt stays resident only inside the session host: start tsrhost, then run "
        "glimpt in the shell it opens.\n");
    return 1;
  }
  ResidentState& r = resident();
  r = ResidentState{};
  r.options = read_options(argc, argv);
  place_identification();
  if (!r.options.plain) gray_scale_dialog(r.gray_levels);
  dos::write_stdout("\n\nHot key is Control+Period\n");
  // The flag address and the first memory block must be known before find_psp_word_offsets, which
  // scans between them; resident_copy_found also starts its walk at that block.
  r.indos_flag = dos::indos_flag_address();
  r.first_mcb = dos::first_mcb();
  r.own_dta = dos::dta();
  if (dos::version_major() < 3) find_psp_word_offsets();
  // No vector has been changed yet, so an ordinary return leaves no hooks to undo.
  if (resident_copy_found()) {
    print_status("is already resident");
    return 0;
  }
  print_status("is now available.  F10 when active to remove.");
  go_resident();
}

}  // namespace glimpt
