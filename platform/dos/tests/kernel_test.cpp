/*
 * Checks the DOS memory chain, the program's prefix and raw memory access. chain() reads the block
 * headers from the first to the last, and the tests allocate, free and resize blocks and compare
 * what remains. A header takes the one paragraph below its block's data, so `psp - 1` and `b - 1`
 * address headers while the allocation calls hand out data segments.
 */
#include "platform/dos/kernel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/tests/dos_fixture.h"

namespace {

using KernelTest = DosTest;

// The chain as "kind owner size" words, walked as a resident program walks it.
std::vector<std::string> chain() {
  std::vector<std::string> out;
  uint16_t at = dos::first_mcb();
  // The limit ends the walk even if damaged sizes make the chain circle.
  for (int i = 0; i < 64; ++i) {
    dos::MemoryBlock b = dos::memory_block(at);
    char text[32];
    std::snprintf(text, sizeof text, "%c %04X %04X", b.kind, b.owner, b.paragraphs);
    out.push_back(text);
    if (b.kind != dos::kMcbMiddle) break;
    // One more than the size, for the header's own paragraph.
    at = uint16_t(at + b.paragraphs + 1);
  }
  return out;
}

TEST_F(KernelTest, AFreshDosHasTheShellAndTheProgramInTheChain) {
  uint16_t psp = dos::own_psp();
  // The word before the list of lists names the first block.
  dos::FarAddress lists = dos::list_of_lists();
  EXPECT_EQ(dos::peek16({lists.segment, uint16_t(lists.offset - 2)}), dos::first_mcb());
  std::vector<std::string> blocks = chain();
  ASSERT_EQ(blocks.size(), 2u);
  char program_block[16];
  std::snprintf(program_block, sizeof program_block, "Z %04X", psp);
  EXPECT_EQ(blocks[1].substr(0, 6), program_block);
  // The bytes CD 20, an INT 20h instruction, read as a little-endian word.
  EXPECT_EQ(dos::peek16({psp, 0}), 0x20CD);
  EXPECT_EQ(dos::current_psp(), psp);
  // The prefix takes 256 bytes, which is 0x10 paragraphs.
  EXPECT_EQ(dos::data_segment(), psp + 0x10);
  EXPECT_EQ(dos::dta(), (dos::FarAddress{psp, 0x80}));
  EXPECT_EQ(dos::peek8(dos::indos_flag_address()), 0);
}

TEST_F(KernelTest, BlocksAreCutAllocatedFreedAndJoinedAgain) {
  uint16_t psp = dos::own_psp(), largest = 0;
  // At the start the program's block is the last in the chain and leaves nothing free, so it must
  // shrink before an allocation can succeed.
  ASSERT_EQ(dos::resize_memory_block(psp, 0x100, largest), dos::kOk);
  uint16_t a = 0, b = 0;
  ASSERT_EQ(dos::allocate_memory(0x10, a, largest), dos::kOk);
  ASSERT_EQ(dos::allocate_memory(0x20, b, largest), dos::kOk);
  // The program's data ends at psp + 0x100; the new header stands there and the data one paragraph
  // on. In the same way b follows a by 0x10 + 1.
  EXPECT_EQ(a, psp + 0x101);
  EXPECT_EQ(b, a + 0x11);
  EXPECT_EQ(dos::memory_block(uint16_t(b - 1)).owner, psp);
  std::vector<std::string> before = chain();
  EXPECT_EQ(before.size(), 5u);  // shell, program, a, b, the free rest

  EXPECT_EQ(dos::free_memory_block(a), dos::kOk);
  // No block has its data at a + 1.
  EXPECT_EQ(dos::free_memory_block(a + 1), dos::kInvalidBlock);
  uint16_t c = 0;
  ASSERT_EQ(dos::allocate_memory(0x08, c, largest), dos::kOk);
  EXPECT_EQ(c, a);  // first fit takes the hole
  EXPECT_EQ(dos::free_memory_block(c), dos::kOk);
  EXPECT_EQ(dos::free_memory_block(b), dos::kOk);
  EXPECT_EQ(chain().size(), 3u);  // the freed blocks and the rest are one again

  uint16_t huge = 0;
  EXPECT_EQ(dos::allocate_memory(0xF000, huge, largest), dos::kInsufficientMemory);
  // A failed request reports the largest free block, here the joined rest whose header follows the
  // program's 0x100 paragraphs.
  EXPECT_EQ(largest, dos::memory_block(uint16_t(psp + 0x100)).paragraphs);
  ASSERT_EQ(dos::resize_memory_block(psp, 0x200, largest), dos::kOk);  // grows into the free rest
  EXPECT_EQ(dos::memory_block(uint16_t(psp - 1)).paragraphs, 0x200);
}

TEST_F(KernelTest, ABrokenChainIsReportedNotWalkedForEver) {
  uint16_t psp = dos::own_psp(), largest = 0, segment = 0;
  // Offset 0 of the header holds the kind, and `X` marks neither a middle nor a last block.
  dos::poke8({uint16_t(psp - 1), 0}, 'X');
  EXPECT_EQ(dos::allocate_memory(1, segment, largest), dos::kArenaTrashed);
  EXPECT_EQ(dos::free_memory_block(psp), dos::kArenaTrashed);
}

TEST_F(KernelTest, MemoryOutsideConventionalMemoryReadsFF) {
  EXPECT_EQ(dos::peek8({0xA000, 0}), 0xFF);
  dos::poke8({0xFFFF, 0xFFFF}, 1);  // ignored, nothing outside is touched
  // 9FFF:0010 is linear A0000, the first byte past conventional memory; 9FFF:000F is the last one
  // inside.
  EXPECT_TRUE(dos::memory_at({0x9FFF, 0x0010}, 1).empty());
  EXPECT_EQ(dos::memory_at({0x9FFF, 0x000F}, 1).size(), 1u);
}

}  // namespace
