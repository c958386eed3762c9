// The DOS kernel state that resident programs reach into: conventional memory with its
// chain of memory control blocks, the running program's PSP and disk transfer area,
// the InDOS flag, the list of lists, terminate-and-stay-resident and the Ctrl-Break
// checking state. Conventional memory is real bytes, so what a program leaves in its
// data segment (a resident copy's identification text) can be found by another program
// walking the blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/dos/dos.h"

namespace dos {

struct FarAddress {
  uint16_t segment = 0, offset = 0;
  bool operator==(const FarAddress&) const = default;
};

// Conventional memory, 0000:0000 up to A000:0000. An access outside it reads FFh and
// writes nothing; `memory_at` is empty when the range does not lie wholly inside.
uint8_t peek8(FarAddress at);
uint16_t peek16(FarAddress at);
void poke8(FarAddress at, uint8_t value);
void poke16(FarAddress at, uint16_t value);
std::span<uint8_t> memory_at(FarAddress at, size_t length);

// A memory control block: "M" (another follows) or "Z" (the last), the owner's PSP
// (0: free, 8: DOS itself), the size in paragraphs; the block's memory starts one
// paragraph after it.
inline constexpr uint8_t kMcbMiddle = 'M', kMcbLast = 'Z';
inline constexpr uint16_t kOwnerFree = 0, kOwnerDos = 8;
struct MemoryBlock {
  uint16_t segment = 0;  // of the control block
  uint8_t kind = 0;
  uint16_t owner = 0, paragraphs = 0;
};
MemoryBlock memory_block(uint16_t mcb_segment);
// Walks the chain from `first_segment`: `visit` sees each block and says whether to go
// on. The walk ends after the last block ("Z"), or at a place that holds no block (the
// answer is then false: the chain is broken), never going round for ever.
bool walk_memory_blocks(uint16_t first_segment, const std::function<bool(const MemoryBlock&)>& visit);

FarAddress indos_flag_address();     // INT 21h 34h
FarAddress list_of_lists();          // INT 21h 52h: the word before holds the first MCB
uint16_t first_mcb();

uint16_t current_psp();              // INT 21h 62h
void set_current_psp(uint16_t psp);  // INT 21h 50h
FarAddress dta();                    // INT 21h 2Fh
void set_dta(FarAddress dta);        // INT 21h 1Ah
bool break_checking();               // INT 21h 33h 00h
void set_break_checking(bool on);    // INT 21h 33h 01h

// The running program's own PSP (its first word is the INT 20h instruction, 20CDh) and
// its data segment, which follows the PSP in the block DOS gave the program.
uint16_t own_psp();
uint16_t data_segment();

// INT 21h 48h, 49h and 4Ah on the chain, answering as DOS does: kInsufficientMemory
// with the largest free block in `largest`, kInvalidBlock when no block starts there,
// kArenaTrashed when the chain is broken.
Error allocate_memory(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);
Error free_memory_block(uint16_t segment);
Error resize_memory_block(uint16_t segment, uint16_t paragraphs, uint16_t& largest);

// Whether a program that goes resident can stay: a headless run keeps it at the idle
// DOS prompt, the session host keeps it beside the shell; a plain terminal has nothing
// that could.
bool resident_possible();

// INT 21h 31h: the program's block is cut to `paragraphs` and stays, the process of
// the program ends as far as DOS is concerned (the current PSP goes back to the
// command interpreter's), and the machine goes on at the DOS prompt: the resident
// program's hooks run from then on. Ends the run with `return_code` when the input
// ends.
[[noreturn]] void keep_resident(uint8_t return_code, uint16_t paragraphs);

}  // namespace dos
