// A text screen in storage it is given: the cells land there in the PC's layout.
#include "platform/screen/text_screen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>

namespace screen {
namespace {

TEST(TextScreen, GivenStorageHoldsTheCellsAsThePcLaysThemOut) {
  std::array<Cell, 80 * 50> video{};
  TextScreen screen(video, 80, 25);
  screen.write(0, 0, "Hi", 0x1F);
  screen.put(79, 24, Cell{'z', 0x07});
  const auto* bytes = reinterpret_cast<const uint8_t*>(video.data());
  EXPECT_EQ(bytes[0], 'H');
  EXPECT_EQ(bytes[1], 0x1F);
  EXPECT_EQ(bytes[2], 'i');
  EXPECT_EQ(bytes[(24 * 80 + 79) * 2], 'z');

  screen.resize(80, 50);
  EXPECT_EQ(screen.cells().data(), video.data());
  EXPECT_EQ(video[0], Cell{}) << "cleared as a resize clears";
  EXPECT_THROW(screen.resize(80, 51), std::length_error);

  // A copy is a snapshot: it no longer writes through.
  TextScreen copy = screen;
  copy.put(0, 0, Cell{'c', 0x07});
  EXPECT_EQ(video[0], Cell{});
  screen = copy;
  EXPECT_EQ(video[0], (Cell{'c', 0x07})) << "assigning writes into the given storage";
}

TEST(TextScreen, UseStorageMovesTheContentsThere) {
  TextScreen screen(80, 25);
  screen.write(3, 2, "kept", 0x07);
  screen.clear_damage();
  std::array<Cell, 80 * 50> video{};
  screen.use_storage(video);
  EXPECT_EQ(video[2 * 80 + 3], (Cell{'k', 0x07}));
  EXPECT_FALSE(screen.damage(2).empty()) << "the display redraws from the new place";
  screen.put(0, 0, Cell{'x', 0x70});
  EXPECT_EQ(video[0], (Cell{'x', 0x70}));
}

}  // namespace
}  // namespace screen
