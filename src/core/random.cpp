/*
 * Combines a multiplicative and an xor-shift generator by XOR; each draw advances both states
 * unless the hold callback supplies the number.
 */
#include "core/random.h"

uint32_t GameRandomLcg = 0;
uint32_t GameRandomXor = 0;
int32_t (*GameRandomHold)(int32_t* tick) = nullptr;

void SeedGameRandom(uint32_t a, uint32_t b) {
  GameRandomLcg = a == 0 ? 0 : (a | 1u);
  GameRandomXor = b == 0 ? 0 : ((b & 0x7FFu) | 1u);
}

int32_t GetGameRandom() {
  int32_t tick = 0;
  if (GameRandomHold != nullptr && GameRandomHold(&tick)) return tick & 0x7FFFFFFF;
  uint32_t x = GameRandomXor;
  x ^= x >> 15;
  x ^= x << 17;
  GameRandomXor = x;
  GameRandomLcg *= 69069u;
  return static_cast<int32_t>((GameRandomLcg ^ GameRandomXor) & 0x7FFFFFFFu);
}

int32_t GetGameRandomBelow(int32_t n) {
  int32_t r = GetGameRandom();
  return n > 0 ? r % n : 0;
}

// Adding 512 rounds to the nearest quadrant: 600 gives 1, while 3600 wraps to 16 and gives 0.
int32_t GetAngleQuadrant(int32_t angle) { return ((angle + 512) & 4095) >> 10; }
