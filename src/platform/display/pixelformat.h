// Where a colour channel lies in a pixel, read from the channel's bit mask, and
// the two ways a value crosses between a byte and the channel. The display
// layer, the 3D back end and the screen readers share it.
#pragma once

#include <bit>
#include <cstdint>

// Position of the mask's lowest set bit (0 for no mask).
constexpr int32_t ChannelShift(uint32_t mask) { return mask == 0 ? 0 : std::countr_zero(mask); }

// Length of the mask's lowest run of set bits (0 for no mask).
constexpr int32_t ChannelBits(uint32_t mask) { return mask == 0 ? 0 : std::countr_one(mask >> ChannelShift(mask)); }

// 8 minus the channel's bits: how far a byte is cut to fit the channel (8 for no mask).
constexpr int32_t ChannelLoss(uint32_t mask) { return 8 - ChannelBits(mask); }

// A byte cut to a channel of that loss and put at its shift.
constexpr uint32_t PackChannel(uint32_t byte, uint32_t loss, uint32_t shift) { return (byte >> loss) << shift; }

// The channel at `shift` of a pixel, moved to the top of a byte; 0 for a layout
// no byte can hold (a shift past 31 or a loss past 7).
constexpr uint8_t UnpackChannel(uint32_t pixel, uint32_t loss, uint32_t shift) {
  return shift < 32 && loss < 8 ? static_cast<uint8_t>((pixel >> shift) << loss) : 0;
}
