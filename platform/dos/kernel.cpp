#include "platform/dos/kernel.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "platform/base/zeroed.h"
#include "platform/dos/dos_internal.h"
#include "platform/pc/hosted.h"
#include "platform/pc/machine.h"
#include "platform/pc/popup_service.h"

namespace dos {
namespace {

// Where DOS keeps its own data, and where the chain of blocks starts: the command
// interpreter's block first, then everything else for the program that runs.
constexpr uint16_t kDosDataSegment = 0x0070;
constexpr uint16_t kListOfListsOffset = 0x0026;  // the first MCB's segment is the word before
constexpr uint16_t kInDosOffset = 0x0100;
// The current PSP is a word of DOS's data, as DOS 2 keeps it (resident programs of
// that version find and write it there).
constexpr uint16_t kCurrentPspOffset = 0x0330;
constexpr uint16_t kFirstMcb = 0x0200;
constexpr uint16_t kShellParagraphs = 0x00FF;
constexpr uint16_t kTopOfMemory = 0xA000;
constexpr size_t kMemoryBytes = size_t(kTopOfMemory) * 16;
constexpr uint16_t kInt20 = 0x20CD;

// A word of DOS's data that says the chain has been laid out (the session host's
// shared memory starts out zero).
constexpr uint16_t kLaidOutOffset = 0x0000, kLaidOut = 0x5144;
// Inside the session host a program gets a block of this size, not all of memory, so
// that the programs running at once fit side by side.
constexpr uint16_t kHostedProgramParagraphs = 0x0800;

struct KernelState {
  base::ZeroedArray<uint8_t> own_memory;  // only the pages DOS and the program write are mapped
  std::span<uint8_t> memory;
  uint16_t shell_psp = 0, own_psp = 0;
  bool kept_resident = false;
  FarAddress dta;
  bool break_checking = false;
};

KernelState& kernel() {
  static KernelState k;
  return k;
}

size_t linear(FarAddress at) { return size_t(at.segment) * 16 + at.offset; }

// Other programs keep out of the shared chain while this one changes it; the lock
// nests, so a change made of changes holds it throughout.
class MemoryLock {
 public:
  MemoryLock() {
    if (depth()++ == 0 && pc::hosted::active()) pc::hosted::lock_memory();
  }
  ~MemoryLock() {
    if (--depth() == 0 && pc::hosted::active()) pc::hosted::unlock_memory();
  }

 private:
  static int& depth() {
    static int d = 0;
    return d;
  }
};

void write_mcb(uint16_t segment, uint8_t kind, uint16_t owner, uint16_t paragraphs) {
  poke8({segment, 0}, kind);
  poke16({segment, 1}, owner);
  poke16({segment, 3}, paragraphs);
}

void write_psp(uint16_t psp, uint16_t parent) {
  if (auto bytes = memory_at({psp, 0}, 256); !bytes.empty()) std::fill(bytes.begin(), bytes.end(), 0);
  poke16({psp, 0x00}, kInt20);
  poke16({psp, 0x02}, kTopOfMemory);  // first segment beyond the program's memory
  poke16({psp, 0x16}, parent);
}

// Joins each free block with the free blocks right after it.
void merge_free_blocks() {
  uint16_t segment = first_mcb();
  for (int guard = 0; guard < 0x10000; ++guard) {
    MemoryBlock b = memory_block(segment);
    if (b.kind != kMcbMiddle) return;  // the last block, or a broken chain
    uint16_t next = uint16_t(segment + b.paragraphs + 1);
    MemoryBlock n = memory_block(next);
    if (b.owner == kOwnerFree && n.owner == kOwnerFree && (n.kind == kMcbMiddle || n.kind == kMcbLast)) {
      write_mcb(segment, n.kind, kOwnerFree, uint16_t(b.paragraphs + n.paragraphs + 1));
      continue;
    }
    segment = next;
  }
}

// The control block of the block whose memory starts at `segment`, when the chain has one.
bool find_block(uint16_t segment, MemoryBlock& out, Error& error) {
  bool found = false;
  bool whole = walk_memory_blocks(first_mcb(), [&](const MemoryBlock& b) {
    found = uint16_t(b.segment + 1) == segment;
    if (found) out = b;
    return !found && b.segment + 1 < segment;
  });
  if (found) return true;
  error = whole ? kInvalidBlock : kArenaTrashed;
  return false;
}

// Cuts block `b` to `paragraphs`, the rest becoming a free block after it.
void split_block(const MemoryBlock& b, uint16_t owner, uint16_t paragraphs) {
  if (paragraphs + 1 < b.paragraphs) {
    uint16_t rest = uint16_t(b.segment + paragraphs + 1);
    write_mcb(rest, b.kind, kOwnerFree, uint16_t(b.paragraphs - paragraphs - 1));
    write_mcb(b.segment, kMcbMiddle, owner, paragraphs);
  } else {
    write_mcb(b.segment, b.kind, owner, b.paragraphs);
  }
}

}  // namespace

namespace detail {

// A fresh DOS: the command interpreter's block, then one block with all the rest of
// memory for the program being started, whose PSP becomes the current one.
// Inside the session host the memory is shared: the first program lays the chain out,
// and each takes a block of its own from it.
void init_kernel() {
  KernelState& k = kernel();
  k = KernelState{};
  if (pc::hosted::active()) {
    pc::hosted::note_boot_vectors();
    pc::hosted::on_foreground_directory([](const std::string& host) {
      std::optional<std::string> path = dos_path_of_host(host);
      if (!path || path->size() < 2) return;  // on no drive: the resident stays where it is
      set_current_drive(std::toupper(static_cast<unsigned char>((*path)[0])) - 'A');
      change_directory(*path);
    });
    k.memory = pc::hosted::conventional_memory();
  } else {
    k.own_memory = base::ZeroedArray<uint8_t>(kMemoryBytes);
    k.memory = std::span<uint8_t>(k.own_memory.data(), k.own_memory.size());
  }
  MemoryLock lock;
  k.shell_psp = kFirstMcb + 1;
  uint16_t program_mcb = uint16_t(kFirstMcb + kShellParagraphs + 1);
  if (peek16({kDosDataSegment, kLaidOutOffset}) != kLaidOut) {
    poke16({kDosDataSegment, kLaidOutOffset}, kLaidOut);
    poke16({kDosDataSegment, uint16_t(kListOfListsOffset - 2)}, kFirstMcb);
    write_mcb(kFirstMcb, kMcbMiddle, k.shell_psp, kShellParagraphs);
    write_psp(k.shell_psp, k.shell_psp);
    write_mcb(program_mcb, kMcbLast, kOwnerFree, uint16_t(kTopOfMemory - program_mcb - 1));
  }
  uint16_t wanted = pc::hosted::active() ? kHostedProgramParagraphs : uint16_t(kTopOfMemory - program_mcb - 1);
  uint16_t segment = 0, largest = 0;
  if (allocate_memory(wanted, segment, largest) != kOk && largest >= 0x20)
    allocate_memory(largest, segment, largest);
  if (segment == 0) segment = uint16_t(program_mcb + 1);  // a chain beyond repair: make do
  k.own_psp = segment;
  const MemoryBlock own = memory_block(uint16_t(segment - 1));
  write_mcb(own.segment, own.kind, k.own_psp, own.paragraphs);
  write_psp(k.own_psp, k.shell_psp);
  set_current_psp(k.own_psp);
  k.dta = {k.own_psp, 0x80};
}

// A program that ends gives its memory back; one that stays resident keeps it.
void release_kernel() {
  KernelState& k = kernel();
  if (!pc::hosted::active() || k.kept_resident || k.memory.empty()) return;
  MemoryLock lock;
  walk_memory_blocks(first_mcb(), [&](const MemoryBlock& b) {
    if (b.owner == k.own_psp) write_mcb(b.segment, b.kind, kOwnerFree, b.paragraphs);
    return true;
  });
  merge_free_blocks();
  set_current_psp(k.shell_psp);
}

}  // namespace detail

uint8_t peek8(FarAddress at) {
  size_t i = linear(at);
  return i < kernel().memory.size() ? kernel().memory[i] : 0xFF;
}

uint16_t peek16(FarAddress at) {
  return uint16_t(peek8(at) | peek8({at.segment, uint16_t(at.offset + 1)}) << 8);
}

void poke8(FarAddress at, uint8_t value) {
  size_t i = linear(at);
  if (i < kernel().memory.size()) kernel().memory[i] = value;
}

void poke16(FarAddress at, uint16_t value) {
  poke8(at, uint8_t(value));
  poke8({at.segment, uint16_t(at.offset + 1)}, uint8_t(value >> 8));
}

std::span<uint8_t> memory_at(FarAddress at, size_t length) {
  size_t i = linear(at), size = kernel().memory.size();
  if (i > size || length > size - i) return {};
  return kernel().memory.subspan(i, length);
}

MemoryBlock memory_block(uint16_t mcb_segment) {
  return MemoryBlock{mcb_segment, peek8({mcb_segment, 0}), peek16({mcb_segment, 1}),
                     peek16({mcb_segment, 3})};
}

bool walk_memory_blocks(uint16_t first_segment, const std::function<bool(const MemoryBlock&)>& visit) {
  uint16_t at = first_segment;
  for (int steps = 0; steps < 0x10000; ++steps) {  // a chain has fewer blocks than segments
    MemoryBlock b = memory_block(at);
    if (b.kind != kMcbMiddle && b.kind != kMcbLast) return false;
    if (!visit(b) || b.kind == kMcbLast) return true;
    at = uint16_t(at + b.paragraphs + 1);
  }
  return false;
}

FarAddress indos_flag_address() { return {kDosDataSegment, kInDosOffset}; }
FarAddress list_of_lists() { return {kDosDataSegment, kListOfListsOffset}; }
uint16_t first_mcb() { return peek16({kDosDataSegment, uint16_t(kListOfListsOffset - 2)}); }

uint16_t current_psp() { return peek16({kDosDataSegment, kCurrentPspOffset}); }
void set_current_psp(uint16_t psp) { poke16({kDosDataSegment, kCurrentPspOffset}, psp); }
FarAddress dta() { return kernel().dta; }
void set_dta(FarAddress dta) { kernel().dta = dta; }
bool break_checking() { return kernel().break_checking; }
void set_break_checking(bool on) { kernel().break_checking = on; }

uint16_t own_psp() { return kernel().own_psp; }
uint16_t data_segment() { return uint16_t(kernel().own_psp + 0x10); }

Error allocate_memory(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
  MemoryLock lock;
  merge_free_blocks();
  largest = 0;
  std::optional<MemoryBlock> fit;
  bool whole = walk_memory_blocks(first_mcb(), [&](const MemoryBlock& b) {
    if (b.owner != kOwnerFree) return true;
    if (b.paragraphs >= paragraphs) fit = b;
    else largest = std::max(largest, b.paragraphs);
    return !fit;
  });
  if (fit) {
    split_block(*fit, current_psp(), paragraphs);
    segment = uint16_t(fit->segment + 1);
    return kOk;
  }
  return whole ? kInsufficientMemory : kArenaTrashed;
}

Error free_memory_block(uint16_t segment) {
  MemoryLock lock;
  MemoryBlock b;
  Error error;
  if (!find_block(segment, b, error)) return error;
  write_mcb(b.segment, b.kind, kOwnerFree, b.paragraphs);
  merge_free_blocks();
  return kOk;
}

Error resize_memory_block(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
  MemoryLock lock;
  merge_free_blocks();
  MemoryBlock b;
  Error error;
  if (!find_block(segment, b, error)) return error;
  largest = b.paragraphs;
  if (paragraphs > b.paragraphs) {
    // Growing takes the free block that follows, when there is one.
    MemoryBlock n = memory_block(uint16_t(b.segment + b.paragraphs + 1));
    if (b.kind == kMcbMiddle && n.owner == kOwnerFree) {
      uint16_t joined = uint16_t(b.paragraphs + n.paragraphs + 1);
      largest = joined;
      if (joined >= paragraphs) {
        write_mcb(b.segment, n.kind, b.owner, joined);
        split_block(memory_block(b.segment), b.owner, paragraphs);
        return kOk;
      }
    }
    return kInsufficientMemory;
  }
  split_block(b, b.owner, paragraphs);
  merge_free_blocks();
  return kOk;
}

bool resident_possible() { return getenv("TSRHOST").has_value() || !pc::keyboard_is_terminal(); }

namespace {

// The program's process ends as far as DOS is concerned, its memory stays. Inside the
// session host the resident part goes on in a process of its own, and this one ends
// as the program asked; elsewhere the machine stays at the DOS prompt.
[[noreturn]] void stay_in_memory(uint8_t return_code, bool for_service) {
  KernelState& k = kernel();
  set_current_psp(k.shell_psp);
  k.kept_resident = true;
  // What keeps the part that stays: its registration with the service, or its memory
  // (a program that removes itself gives its blocks back).
  auto still_resident = [for_service] {
    if (for_service) return pc::popup_registered();
    uint16_t psp = kernel().own_psp;
    return memory_block(uint16_t(psp - 1)).owner == psp;
  };
  if (pc::hosted::active() && pc::hosted::fork_resident(still_resident)) pc::end_run(return_code);
  pc::run_idle_prompt(return_code);
}

}  // namespace

void keep_resident(uint8_t return_code, uint16_t paragraphs) {
  uint16_t largest = 0;
  resize_memory_block(kernel().own_psp, std::max<uint16_t>(paragraphs, 6), largest);
  stay_in_memory(return_code, false);
}

namespace detail {
void stay_for_service(int exit_status) { stay_in_memory(uint8_t(exit_status), true); }
}  // namespace detail

}  // namespace dos
