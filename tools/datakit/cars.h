// The cars of a kit level: the wheel models, the car models of the twelve model
// slots (the player's, the police car and the civilians: clean, damaged and
// low), the texture pages they are painted from, and the city's two car files.
//
// Every car body has one shape, in the car's drawing space (x to the car's
// side, y down, the front towards -z), built from its body dimensions:
//   vertices 0..15  the lower body at four stations along z: the front (-L),
//                   -q, +q and the rear (+L), q being half the car's half
//                   length; at station s vertex 4s is the +x underside, 4s + 1
//                   the -x underside, 4s + 2 and 4s + 3 the same at the waist
//   vertices 16..19 the roof: front +x, front -x, rear +x, rear -x
//   polygons        0 front, 1 rear, 2..4 the +x side (front, middle, rear),
//                   5..7 the -x side, 8 bonnet, 9 boot, 10 windscreen, 11 roof,
//                   12 rear screen, 13 and 14 the side windows (+x, -x),
//                   15 underside
// The body lies a margin inside the car box of the cosmetics (its half width
// and half length), so the shadow drawn at the box's bottom corners shows
// round it. The damaged model moves the same vertices: crumpled ends, pushed-in
// sides and a flattened roof.
//
// A .COS file: 12 records of 364 bytes in model-slot order, no header:
//   +0   2 headlights, +32 4 indicators (front 0, front 1, rear 0, rear 1),
//   +96  2 rear lights, +128 reversing light, +144 unused, +160 siren,
//   +176 exhaust, +192 engine smoke, +208 engine puffs: each {f32 x, y, z, pad}
//        in drawing space
//   +224 4 wheel points {i16 x, y, z, pad} in physics space (x and z opposite
//        to drawing space, y up)
//   +256 i16 torque, +258 u16 light flags
//   +260 12 hull points {i16 x, y, z, pad} in physics space, 0..3 the bottom corners
//   +356 i16 half width, +358 half height, +360 half length, +362 spare
// A .DEN file, 14592 bytes, no header:
//   +0     per model slot (12) and damage zone (6): 80 vertex indices, 0xFF ends
//   +5760  per model slot: 368 bytes, the shine class of each polygon
//   +10176 per model slot: 368 bytes, the damage group (0, 1..6) of each polygon
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datakit/level.h"
#include "datakit/model.h"

namespace datakit {

// A car's body and running gear, in physics units (y up).
struct KitCarBody {
  int16_t halfWidth, halfHeight, halfLength;  // the car box
  int16_t rideHeight;                         // wheel contact below the car's origin (negative)
  int16_t frontAxle, rearAxle;                // axle distances ahead of and behind the origin
  int16_t track;                              // wheel distance from the middle
  int16_t sill;                               // the underside above the wheel contacts
  int16_t roof;                               // roof height above the origin
  int16_t cabinLength;                        // roof corners ahead of and behind the origin
  int16_t torque;
  uint16_t lightFlags;
};

constexpr int kPlayerCarTypes = 18;
constexpr int kCarModelSlots = 12;  // 0 player, 1 police, 2 bad guy, 3..11 civilians 1..9
constexpr int kCarVertices = 20;
constexpr int kCarPolygons = 16;
constexpr int kDamageZones = 6;
constexpr int kDentListBytes = 80;
constexpr int kShineBytes = 368;
constexpr int kCosmeticsRecordSize = 364;
constexpr int kCosmeticsFileSize = 12 * kCosmeticsRecordSize;  // 4368
constexpr int kDentFileSize = 12 * 6 * kDentListBytes + 2 * 12 * kShineBytes;  // 14592
constexpr float kCarBodyMargin = 20.0f;  // the body inside the car box, each way
constexpr float kWheelHubHalf = 72.0f;   // the hub square the car drawing turns
constexpr int kWheelVertices = 24;

// The player's eighteen car types (the same bodies as the game's built-in
// cosmetics), the police car and the civilians 1..9 (the bad guy drives
// civilian 1's car).
const std::array<KitCarBody, kPlayerCarTypes>& PlayerCarBodies();
KitCarBody PoliceCarBody();
KitCarBody CivilianCarBody(int civilian);  // 1..9

// The player's paint (5-bit r, g, b): a magenta no other model of the kit
// uses, and not red, so a picture shows where the player's car is.
constexpr std::array<int, 3> kPlayerPaint = {27, 5, 25};
// True for a drawn pixel of the player's paint, whatever the light on it
// (8-bit r, g, b of the screen): magenta, neither red nor blue.
bool IsPlayerPaintPixel(int r, int g, int b);

// The group that switches a traffic car's body polygon to its damaged one
// (1..6, 0 never).
int CarPolygonDamageGroup(int polygon);
// 1 for paint, 2 for glass, 0 for the underside.
int CarPolygonShine(int polygon);

// The body's vertices of the shape above (damaged: moved as a wrecked car's).
std::vector<std::array<float, 3>> CarBodyVertices(const KitCarBody& body, bool damaged);
// The vertices of each damage zone: those lying in the zone's part of the
// body (a vertex on the border of two parts is in both), from the vertex
// positions alone.
std::array<std::vector<uint8_t>, kDamageZones> CarDentZones(const KitCarBody& body);

// The player's car page: for each damage level 0..5 and piece 1..11 a 32 x 24
// tile named "%dBD%d" (level, piece) for car type 0; level 0 is the clean car.
struct KitTile {
  std::string name;
  uint8_t x, y, width, height;
};
constexpr int kDamageLevels = 6;
constexpr int kDamagePieces = 11;
KitTile CarTile(int level, int piece);  // piece 1..11
// The piece whose tile a body polygon is painted from (1..11), and the part of
// the tile (rows): windows take the tile's top rows.
int CarPolygonPiece(int polygon);
std::vector<uint8_t> PlayerCarPageTexels();

// The player's car of a type: lit textured quads on the car page's clean tiles
// (page `page`), or the damaged one (the same polygons, moved vertices).
PackedModel PlayerCarModel(int type, uint8_t page, bool damaged);
// A traffic car: lit flat quads of the body colour (`top` on the bonnet, boot
// and roof) with dark windows; the damaged one darker; the low one a painted
// box of eight vertices.
PackedModel TrafficCarModel(const KitCarBody& body, std::array<uint8_t, 3> paint, std::array<uint8_t, 3> top,
                            bool damaged);
PackedModel TrafficCarLowModel(const KitCarBody& body, std::array<uint8_t, 3> paint);

// A wheel (24 vertices, axle along x): 0..7 the tyre ring on the +x face,
// 8..11 and 12..15 the hub squares of half size 72 on the +x and -x faces,
// painted with `area`'s round wheel texture (its corners transparent), 16..23
// the tyre ring on the -x face.
PackedModel CarWheelModel(uint8_t page, const KitTextureArea& area);
// The four wheel models the car drawing looks up, on wheel page `page`:
// "HUBCAP", "CLEANWHEEL", "FASTWHEEL", "DAMWHEEL".
std::vector<KitModel> WheelModels(uint8_t page);
std::vector<KitTextureArea> WheelAreas(uint8_t page);
std::vector<uint8_t> WheelPageTexels();

// Appends to a level the wheel page (pinned) and the player's car page
// (pinned for car type 0), their texture areas, the wheel models and the car
// models of the twelve slots. The pages take the next two page numbers.
void AddCarsToLevel(LevelDescription& level);
// The page numbers AddCarsToLevel gives them in a level of `pages_before` pages.
struct KitCarPages {
  uint8_t wheels, player;
};
KitCarPages CarPagesAfter(int pages_before);

// --- the .COS file ------------------------------------------------------------------------

struct KitPoint {
  float x = 0, y = 0, z = 0;
};
struct KitShortPoint {
  int16_t x = 0, y = 0, z = 0;
};
struct KitCosmetics {
  KitPoint headlights[2], indicators[4], rearLights[2], reversingLight, unused, siren, exhaust, engineSmoke,
      enginePuffs;
  KitShortPoint wheels[4];
  int16_t torque = 0;
  uint16_t lightFlags = 0;
  KitShortPoint hull[12];
  int16_t halfWidth = 0, halfHeight = 0, halfLength = 0, spare = 0;
};
// The record of a body: the wheels and hull at the body's corners, the lights
// at its ends.
KitCosmetics CosmeticsOf(const KitCarBody& body);
std::vector<uint8_t> CosmeticsRecordBytes(const KitCosmetics& record);
std::vector<uint8_t> CosmeticsFileBytes(const std::array<KitCosmetics, kCarModelSlots>& records);
// The kit's own cars in slot order (slot 0: the player's car type 0).
std::array<KitCosmetics, kCarModelSlots> KitCarCosmetics();

// --- the .DEN file ------------------------------------------------------------------------

struct KitDentTables {
  std::array<std::array<std::vector<uint8_t>, kDamageZones>, kCarModelSlots> zones;  // at most 80 each
  std::array<std::array<uint8_t, kShineBytes>, kCarModelSlots> shine{};
  std::array<std::array<uint8_t, kShineBytes>, kCarModelSlots> groups{};
};
std::vector<uint8_t> DentFileBytes(const KitDentTables& tables);
// The tables of the kit's own cars.
KitDentTables KitCarDentTables();

// The files the demo folder holds, for city 0 ("LEVELS\MIAMI_01.COS" and
// "LEVELS\miami_01.DEN").
bool WriteCosmeticsFile(const std::string& path);
bool WriteDentFile(const std::string& path);

}  // namespace datakit
