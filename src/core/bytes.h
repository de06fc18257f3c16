// Little-endian fields of the game's files (settings, screenshots, dumps, models).
#pragma once

#include <cstdint>

// Writes the low `count` bytes of `value` at `at`, lowest first.
inline void PutLittleEndian(uint8_t* at, uint32_t value, int count = 4) {
  for (int i = 0; i < count; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Reads four bytes at `at`, lowest first.
inline uint32_t GetLittleEndian32(const uint8_t* at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(at[i]) << (8 * i);
  return value;
}

// Reads two bytes at `at`, lowest first.
inline uint16_t GetLittleEndian16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | static_cast<uint32_t>(at[1]) << 8);
}
