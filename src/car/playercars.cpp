// The built-in cosmetics of the player's eighteen car types. The city's .COS
// file carries the traffic models; the player's slot always takes the record of
// the chosen type, so these are the player cars' handling and shape.
//
// Each type is given by its body and running gear; the points follow from them
// the same way for every car:
// - physics space (y up, front towards +z, wheels 0 and 1 and the odd hull
//   corners on the +x side): wheels 0 and 2 on the front axle, 1 and 3 on the
//   rear, their y the ride height; hull points 0..3 the bottom corners of the
//   body, 4..7 the roof corners, 8..11 the bumper corners at the waist;
// - drawing space (x, y and z of the opposite sign, front towards -z): the
//   lights at the body's ends, the siren on the roof, the exhaust low at the
//   rear, the engine smoke and fire puffs over the bonnet.
#include "car/carmodels.h"

namespace {

struct PlayerCarBody {
  int16_t halfWidth, halfHeight, halfLength;  // the car box
  int16_t rideHeight;                         // wheel contact below the car's origin (negative)
  int16_t frontAxle, rearAxle;                // axle distances ahead of and behind the origin
  int16_t track;                              // wheel distance from the middle
  int16_t sill;                               // the body's underside above the wheel contacts
  int16_t roof;                               // roof height above the origin
  int16_t cabinLength;                        // roof corners ahead of and behind the origin
  int16_t torque;
  uint16_t lightFlags;
};

// Light-layout bits of lightFlags: pairs of head and rear lights, their spacing
// and whether a pair stands one above the other.
constexpr uint16_t REAR_PAIRS = 0x4000, HEAD_PAIRS = 0x8000;
constexpr uint16_t REAR_STACKED = 0x1000, HEAD_STACKED = 0x2000;
constexpr uint16_t RearSpacing(int steps) { return static_cast<uint16_t>(steps << 8); }   // 0..3
constexpr uint16_t HeadSpacing(int steps) { return static_cast<uint16_t>(steps << 10); }  // 0..3

constexpr PlayerCarBody PLAYER_CAR_BODIES[PLAYER_CAR_TYPE_COUNT] = {
    //  hw   hh   hl   ride  front rear track sill roof cabin torque lights
    {190, 85, 460, -100, 330, 320, 165, 45, 105, 150, 7000, 0},                                  // 0 saloon
    {195, 80, 470, -95, 340, 325, 170, 40, 95, 140, 7400, HEAD_PAIRS | HeadSpacing(1)},          // 1 coupe
    {200, 78, 480, -95, 350, 330, 175, 40, 90, 130, 7800, REAR_PAIRS | RearSpacing(1)},          // 2 muscle car
    {185, 72, 450, -90, 325, 310, 162, 35, 80, 120, 7600, HEAD_PAIRS | HeadSpacing(0)},          // 3 sports car
    {205, 95, 500, -105, 360, 340, 180, 50, 120, 180, 6800, REAR_PAIRS | REAR_STACKED},         // 4 estate
    {200, 90, 490, -110, 350, 335, 175, 55, 115, 170, 6600, 0},                                  // 5 big saloon
    {190, 85, 455, -100, 325, 315, 165, 45, 105, 150, 7000, REAR_PAIRS | RearSpacing(2)},        // 6 taxi
    {180, 80, 430, -95, 305, 295, 158, 42, 100, 130, 6400, 0},                                   // 7 compact
    {210, 110, 520, -120, 370, 350, 185, 60, 140, 200, 6200, HEAD_PAIRS | HEAD_STACKED},        // 8 van
    {205, 100, 510, -125, 360, 355, 182, 65, 125, 120, 6600, REAR_PAIRS | REAR_STACKED},        // 9 pickup
    {195, 88, 470, -100, 335, 325, 170, 45, 110, 155, 7600, HEAD_PAIRS | HeadSpacing(1)},        // 10 police car
    {185, 75, 445, -92, 320, 305, 162, 38, 85, 125, 7800, HEAD_PAIRS | HeadSpacing(2)},          // 11 roadster
    {200, 80, 485, -95, 350, 335, 176, 40, 95, 140, 8000, REAR_PAIRS | RearSpacing(3)},          // 12 fastback
    {195, 90, 465, -105, 330, 320, 170, 50, 110, 160, 6900, 0},                                  // 13 sedan
    {215, 115, 530, -130, 375, 355, 188, 70, 150, 210, 6000, HEAD_PAIRS | HEAD_STACKED},        // 14 delivery van
    {190, 82, 460, -98, 330, 318, 166, 44, 100, 145, 7200, REAR_PAIRS | RearSpacing(1)},         // 15 hatchback
    {180, 70, 440, -88, 320, 300, 160, 34, 75, 110, 4200, HEAD_PAIRS | HeadSpacing(3)},          // 16 prototype
    {200, 76, 475, -92, 345, 330, 174, 38, 88, 130, 4000, HEAD_PAIRS | REAR_PAIRS | RearSpacing(2)},  // 17 racer
};

constexpr int16_t Short(int v) { return static_cast<int16_t>(v); }

constexpr CosmeticsShortPoint PhysicsPoint(int x, int y, int z) { return {Short(x), Short(y), Short(z), 0}; }

// A drawing-space point from physics-space coordinates.
constexpr CosmeticsPoint DrawingPoint(int x, int y, int z) {
  return {static_cast<float>(-x), static_cast<float>(-y), static_cast<float>(-z), 0.0f};
}

constexpr CarCosmetics BuildCosmetics(const PlayerCarBody& b) {
  CarCosmetics c{};
  const int w = b.halfWidth, l = b.halfLength;
  const int underside = b.rideHeight + b.sill;
  const int waist = underside + (b.roof - underside) / 3;

  c.wheelPoints[0] = PhysicsPoint(b.track, b.rideHeight, b.frontAxle);
  c.wheelPoints[1] = PhysicsPoint(b.track, b.rideHeight, -b.rearAxle);
  c.wheelPoints[2] = PhysicsPoint(-b.track, b.rideHeight, b.frontAxle);
  c.wheelPoints[3] = PhysicsPoint(-b.track, b.rideHeight, -b.rearAxle);
  c.torque = b.torque;
  c.lightFlags = b.lightFlags;

  const int roofWidth = w - 30;
  const int corners[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};  // (x, z) signs in wheel order
  for (int k = 0; k < 4; k++) {
    const int sx = corners[k][0], sz = corners[k][1];
    c.hullPoints[k] = PhysicsPoint(sx * w, underside, sz * l);
    c.hullPoints[4 + k] = PhysicsPoint(sx * roofWidth, b.roof, sz * b.cabinLength);
    c.hullPoints[8 + k] = PhysicsPoint(sx * w, waist, sz * (l + 10));
  }
  c.halfWidth = b.halfWidth;
  c.halfHeight = b.halfHeight;
  c.halfLength = b.halfLength;

  // Lights and effects, in drawing space.
  const int lampHeight = waist + 25;
  c.headlightPoints[0] = DrawingPoint(w - 40, lampHeight, l);
  c.headlightPoints[1] = DrawingPoint(-(w - 40), lampHeight, l);
  c.indicatorPoints[0] = DrawingPoint(w - 10, lampHeight, l - 5);
  c.indicatorPoints[1] = DrawingPoint(-(w - 10), lampHeight, l - 5);
  c.indicatorPoints[2] = DrawingPoint(w - 10, lampHeight, -(l - 5));
  c.indicatorPoints[3] = DrawingPoint(-(w - 10), lampHeight, -(l - 5));
  c.rearLightPoints[0] = DrawingPoint(w - 35, lampHeight + 10, -l);
  c.rearLightPoints[1] = DrawingPoint(-(w - 35), lampHeight + 10, -l);
  c.reversingLightPoint = DrawingPoint(w - 65, lampHeight, -l);
  c.sirenPoint = DrawingPoint(0, b.roof + 15, 0);
  c.exhaustPoint = DrawingPoint(-(w - 50), underside + 10, -(l + 5));
  c.engineSmokePoint = DrawingPoint(0, lampHeight + 20, l - 90);
  c.enginePuffPoint = DrawingPoint(0, lampHeight + 25, l - 70);
  return c;
}

constexpr std::array<CarCosmetics, PLAYER_CAR_TYPE_COUNT> BuildPlayerCarCosmetics() {
  std::array<CarCosmetics, PLAYER_CAR_TYPE_COUNT> table{};
  for (int i = 0; i < PLAYER_CAR_TYPE_COUNT; i++) table[i] = BuildCosmetics(PLAYER_CAR_BODIES[i]);
  return table;
}

}  // namespace

constexpr std::array<CarCosmetics, PLAYER_CAR_TYPE_COUNT> PlayerCarCosmetics = BuildPlayerCarCosmetics();

// Every car stands on its wheels with its body clear of the ground, and the
// body box holds the wheels.
static_assert([] {
  for (const CarCosmetics& c : PlayerCarCosmetics) {
    if (c.wheelPoints[0].y >= 0 || c.hullPoints[0].y <= c.wheelPoints[0].y) return false;
    if (c.wheelPoints[0].x >= c.halfWidth || c.wheelPoints[0].z >= c.halfLength) return false;
    if (c.torque <= 0) return false;
  }
  return true;
}());

// --- the built-in dent zones and shine classes -----------------------------------------------

namespace {

// Every player car model of a level is built to one shape, in drawing space
// (front towards -z):
// - vertices 0..15: the lower body at four stations along the car (the front,
//   half-way to the middle, the same behind it, the rear); at station s, 4s is
//   the underside on the +x side, 4s + 1 on the -x side, 4s + 2 and 4s + 3
//   the same at the waist;
// - vertices 16..19: the roof corners, front +x, front -x, rear +x, rear -x;
// - polygons: 0 front, 1 rear, 2..4 the +x side from the front, 5..7 the -x
//   side, 8 bonnet, 9 boot, 10 windscreen, 11 roof, 12 rear screen, 13 and 14
//   the side windows, 15 underside.
// A damage zone takes the vertices of its part of the body (physics x <= 0 is
// drawing +x): zones 0 and 1 the front two stations, 3 and 4 the rear two, 2
// and 5 the middle two and the roof. A station between two parts belongs to
// both, so it moves by the average of their damage.
constexpr uint8_t SHAPE_ZONES[CAR_DAMAGE_ZONES][6] = {
    {0, 2, 4, 6, DENT_LIST_END, DENT_LIST_END},      // front, drawing +x
    {1, 3, 5, 7, DENT_LIST_END, DENT_LIST_END},      // front, drawing -x
    {5, 7, 9, 11, 17, 19},                           // middle, drawing -x
    {9, 11, 13, 15, DENT_LIST_END, DENT_LIST_END},   // rear, drawing -x
    {8, 10, 12, 14, DENT_LIST_END, DENT_LIST_END},   // rear, drawing +x
    {4, 6, 8, 10, 16, 18},                           // middle, drawing +x
};
// Paint shines (1), glass more (2), the underside not at all.
constexpr uint8_t SHAPE_SHINE[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 2, 0};

struct DentZoneTable {
  uint8_t v[PLAYER_CAR_TYPE_COUNT][CAR_DAMAGE_ZONES][DENT_LIST_SIZE];
};
struct ShineTable {
  uint8_t v[PLAYER_CAR_TYPE_COUNT][CAR_MODEL_MAX_POLYGONS];
};

constexpr DentZoneTable BuildPlayerCarDentZones() {
  DentZoneTable t{};
  for (auto& type : t.v)
    for (int z = 0; z < CAR_DAMAGE_ZONES; z++)
      for (int i = 0; i < DENT_LIST_SIZE; i++) type[z][i] = i < 6 ? SHAPE_ZONES[z][i] : DENT_LIST_END;
  return t;
}

constexpr ShineTable BuildPlayerCarShineClasses() {
  ShineTable t{};
  for (auto& type : t.v)
    for (int p = 0; p < 16; p++) type[p] = SHAPE_SHINE[p];
  return t;
}

constexpr DentZoneTable PLAYER_DENT_ZONES = BuildPlayerCarDentZones();
constexpr ShineTable PLAYER_SHINE = BuildPlayerCarShineClasses();

}  // namespace

const uint8_t (&PlayerCarDentZones)[PLAYER_CAR_TYPE_COUNT][CAR_DAMAGE_ZONES][DENT_LIST_SIZE] = PLAYER_DENT_ZONES.v;
const uint8_t (&PlayerCarShineClasses)[PLAYER_CAR_TYPE_COUNT][CAR_MODEL_MAX_POLYGONS] = PLAYER_SHINE.v;
