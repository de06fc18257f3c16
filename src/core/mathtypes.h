// The maths vocabulary every subsystem speaks. Angles are integers in 4096ths
// of a turn; fixed-point values carry a 12-bit fraction (4096 = 1.0).
#pragma once

#include <cstdint>

struct FloatVector {
  float x, y, z, fourth;  // arrays of vectors keep a 16-byte stride
};

struct IntVector {
  int32_t x, y, z;  // world units
};

struct ShortVector {
  int16_t x, y, z;  // model-local world units
};

struct FloatMatrix {
  float m[9];  // row-major, m[3r + c]; column-vector convention: M.v rotates v
};

struct FixedMatrix {
  int16_t m[9];  // row-major, 4.12 fixed point
};

struct EulerAngles {
  int16_t x, y, z;  // pitch, yaw, roll for the camera; 0..4095
};

struct Quaternion {
  float x, y, z, fourth, w;  // identity (0, 0, 0, -, 1); nothing reads `fourth`
};

static_assert(sizeof(FloatVector) == 16);
static_assert(sizeof(IntVector) == 12);
static_assert(sizeof(ShortVector) == 6);
static_assert(sizeof(FloatMatrix) == 36);
static_assert(sizeof(FixedMatrix) == 18);
static_assert(sizeof(EulerAngles) == 6);
static_assert(sizeof(Quaternion) == 20);
