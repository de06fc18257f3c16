// The cosmetics record, the player's built-in car types and their copy into
// model slot 0.
#include <gtest/gtest.h>

#include <cstring>

#include "car/carmodels.h"
#include "core/bytes.h"

namespace {

// The fields the physics reads, at their file offsets: signed 16-bit points,
// torque and box sizes.
TEST(Cosmetics, ThePhysicsFieldsReadTheirOwnBytes) {
  uint8_t bytes[364] = {};
  PutLittleEndian(bytes + 224 + 2, static_cast<uint32_t>(-100), 2);  // wheel 0's y
  PutLittleEndian(bytes + 224 + 3 * 8 + 4, static_cast<uint32_t>(-321), 2);  // wheel 3's z
  PutLittleEndian(bytes + 256, 7000, 2);
  PutLittleEndian(bytes + 258, 0xC300, 2);
  PutLittleEndian(bytes + 260 + 11 * 8, static_cast<uint32_t>(-190), 2);  // hull point 11's x
  PutLittleEndian(bytes + 356, 190, 2);
  PutLittleEndian(bytes + 358, 85, 2);
  PutLittleEndian(bytes + 360, 460, 2);
  const float light = -12.5f;
  std::memcpy(bytes + 16 + 4, &light, sizeof light);  // headlight 1's y
  CarCosmetics c;
  std::memcpy(&c, bytes, sizeof c);
  EXPECT_EQ(c.wheelPoints[0].y, -100);
  EXPECT_EQ(c.wheelPoints[3].z, -321);
  EXPECT_EQ(c.torque, 7000);
  EXPECT_EQ(c.lightFlags, 0xC300);
  EXPECT_EQ(c.hullPoints[11].x, -190);
  EXPECT_EQ(c.halfWidth, 190);
  EXPECT_EQ(c.halfHeight, 85);
  EXPECT_EQ(c.halfLength, 460);
  EXPECT_EQ(c.headlightPoints[1].y, -12.5f);
}

TEST(Cosmetics, ThePlayersCarTypeFillsModelSlotZeroAlone) {
  CarCosmeticsTable[1].torque = 1111;
  for (int32_t type = 0; type < PLAYER_CAR_TYPE_COUNT; type++) {
    PlayerCarType = type;
    SetPlayerCarCosmetics();
    EXPECT_EQ(std::memcmp(&CarCosmeticsTable[0], &PlayerCarCosmetics[type], sizeof(CarCosmetics)), 0) << type;
  }
  // A car type from a damaged save or setting: the first type.
  for (int32_t type : {-1, PLAYER_CAR_TYPE_COUNT, 1000}) {
    PlayerCarType = type;
    SetPlayerCarCosmetics();
    EXPECT_EQ(std::memcmp(&CarCosmeticsTable[0], &PlayerCarCosmetics[0], sizeof(CarCosmetics)), 0) << type;
  }
  EXPECT_EQ(CarCosmeticsTable[1].torque, 1111);
  EXPECT_EQ(&GetCarCosmetics(12), &CarCosmeticsTable[0]);
  EXPECT_EQ(&GetCarCosmetics(-3), &CarCosmeticsTable[0]);
  EXPECT_EQ(&GetCarCosmetics(11), &CarCosmeticsTable[11]);
}

// The conventions the force model relies on: wheels 0 and 2 at the front
// (+z), 0 and 1 on the +x side, all four at the ride height; hull points 0..3
// the bottom corners in the same order, above the wheel contacts; the roof
// above them; the car box holds the wheels; drawing space mirrors x and z.
TEST(Cosmetics, EveryBuiltInCarKeepsThePhysicsConventions) {
  for (int32_t type = 0; type < PLAYER_CAR_TYPE_COUNT; type++) {
    SCOPED_TRACE(type);
    const CarCosmetics& c = PlayerCarCosmetics[type];
    const CosmeticsShortPoint* w = c.wheelPoints;
    EXPECT_GT(w[0].z, 0);
    EXPECT_GT(w[2].z, 0);
    EXPECT_LT(w[1].z, 0);
    EXPECT_LT(w[3].z, 0);
    EXPECT_GT(w[0].x, 0);
    EXPECT_GT(w[1].x, 0);
    EXPECT_LT(w[2].x, 0);
    EXPECT_LT(w[3].x, 0);
    EXPECT_LT(w[0].y, -50);
    for (int i = 1; i < 4; i++) EXPECT_EQ(w[i].y, w[0].y);
    for (int k = 0; k < 4; k++) {
      const CosmeticsShortPoint& bottom = c.hullPoints[k];
      EXPECT_EQ(bottom.x > 0, w[k].x > 0) << k;
      EXPECT_EQ(bottom.z > 0, w[k].z > 0) << k;
      EXPECT_GT(bottom.y, w[0].y + 20) << k;  // clear of the ground at rest
      EXPECT_GT(c.hullPoints[4 + k].y, bottom.y + 100) << k;
      EXPECT_LE(std::abs(w[k].x), c.halfWidth);
      EXPECT_LE(std::abs(w[k].z), c.halfLength);
    }
    EXPECT_GE(c.torque, 3000);
    EXPECT_LE(c.torque, 9000);
    EXPECT_GT(c.halfHeight, 50);
    // Lights: the headlights at the front, which drawing space puts towards -z.
    EXPECT_LT(c.headlightPoints[0].z, 0);
    EXPECT_GT(c.rearLightPoints[0].z, 0);
    EXPECT_EQ(c.headlightPoints[0].x, -c.headlightPoints[1].x);
  }
  // The police car, and the two fastest types whose drive doubles.
  EXPECT_GT(PlayerCarCosmetics[PLAYER_POLICE_CAR_TYPE].lightFlags & 0x8000, 0);
  EXPECT_LT(PlayerCarCosmetics[16].torque, PlayerCarCosmetics[0].torque);
}

}  // namespace
