// Channel layouts from bit masks, and bytes packed into and read out of them.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/display/pixelformat.h"

namespace {

TEST(PixelFormat, EachMaskGivesItsShiftBitsAndLoss) {
  struct Case {
    uint32_t mask;
    int32_t shift, bits, loss;
  };
  const Case cases[] = {
      {0xF800, 11, 5, 3},       {0x07E0, 5, 6, 2},      {0x001F, 0, 5, 3},       // 5-6-5
      {0x7C00, 10, 5, 3},       {0x8000, 15, 1, 7},                              // 1-5-5-5
      {0x00FF0000, 16, 8, 0},   {0xFF000000, 24, 8, 0},                          // 8-8-8-8
      {0x3FF00000, 20, 10, -2},                                                  // wider than a byte
      {0, 0, 0, 8},                                                              // no channel
      {0x0F0F, 0, 4, 4},  // only the lowest run of set bits counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.mask);
    EXPECT_EQ(ChannelShift(c.mask), c.shift);
    EXPECT_EQ(ChannelBits(c.mask), c.bits);
    EXPECT_EQ(ChannelLoss(c.mask), c.loss);
  }
}

TEST(PixelFormat, APackedByteReadsBackAsItsTopBits) {
  // 5-6-5 green: 6 bits at 5.
  EXPECT_EQ(PackChannel(0xFF, 2, 5), 0x07E0u);
  EXPECT_EQ(PackChannel(0x84, 2, 5), 0x21u << 5);
  EXPECT_EQ(UnpackChannel(0x07E0, 2, 5), 0xFC);
  EXPECT_EQ(UnpackChannel(PackChannel(0x84, 2, 5), 2, 5), 0x84);
  // 8-bit red at 16 comes back whole.
  EXPECT_EQ(UnpackChannel(PackChannel(0x5A, 0, 16), 0, 16), 0x5A);
  // Layouts no byte can hold read as 0.
  EXPECT_EQ(UnpackChannel(0xFFFFFFFF, 8, 0), 0);
  EXPECT_EQ(UnpackChannel(0xFFFFFFFF, 0, 32), 0);
}

}  // namespace
