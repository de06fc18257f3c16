// Shared by the car tests: the play rounding mode around each test, the player's
// built-in cosmetics, and cars seated and driven on the ground outside the map.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "car/carmodels.h"
#include "car/cars.h"
#include "car/controls.h"
#include "car/physics.h"
#include "core/fastmaths.h"
#include "support/maths_testing.h"

namespace car_testing {

// The physics runs under the truncating mode; each test sets it and puts it
// back.
class CarTest : public maths_testing::PlayModeTest {
 protected:
  void SetUp() override {
    maths_testing::PlayModeTest::SetUp();
    SetFpuTruncateMode();
    PlayerCarType = 0;
    SetPlayerCarCosmetics();
  }
  void TearDown() override {
    RestoreFpuMode();
    maths_testing::PlayModeTest::TearDown();
  }
};

// The ride height of model slot 0: the height at which a car stands on
// ground of height 0.
inline int32_t SeatedHeight() { return -CarCosmeticsTable[0].wheelPoints[0].y; }

// A fresh car in `slot` standing on the ground at (x, z) with a heading.
inline CarState& SeatCar(int32_t slot, int32_t x, int32_t z, int32_t heading) {
  const int32_t at[3] = {x, 0, z};
  CarState& car = *InitCarBody(&Cars[slot], at);
  car.slot = static_cast<uint8_t>(slot);
  car.heading = heading;
  PlaceCarOnGround(&car, nullptr);
  SetCarOrientationFromHeading(&car, 1);
  return car;
}

// One tick of the player's car: its controls, the list, the physics step.
inline void DriveTick(uint32_t bits) {
  ActiveCarCount = 0;
  ApplyCarControls(0, bits);
  AddCarToPhysicsList(&Cars[0], 1);
  StepCarPhysics();
}

inline void DriveTicks(uint32_t bits, int ticks) {
  for (int t = 0; t < ticks; t++) DriveTick(bits);
}

// The rounded speed the controls work with.
inline int32_t RoundedSpeed(const CarState& car) { return (car.forwardSpeed + 2048) >> 12; }

}  // namespace car_testing
