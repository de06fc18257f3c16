/*
 * Builds the cars of a level from rows of body measures: the models, their texture pages painted
 * texel by texel, and the bytes of the .COS and .DEN files. A row becomes a frame in drawing
 * space, the frame gives 20 vertices, and one fixed table of 16 faces joins them in every full
 * body, clean or damaged. Vertex and face numbers therefore tie the models to the dent tables, and
 * a shared slot order ties the two files together. AddCarsToLevel numbers its pages by counting
 * those already in the level, so pages that belong before the cars must be added first.
 */
#include "datakit/cars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datakit/bytes.h"

namespace datakit {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The lights of the car box (the light-layout bits of the cosmetics).
constexpr uint16_t kRearPairs = 0x4000, kHeadPairs = 0x8000, kRearStacked = 0x1000, kHeadStacked = 0x2000;
// Steps run 0..3, because the field is two bits wide: RearSpacing(3) is 0x300, while 4 would give
// 0x400 and read as HeadSpacing(1).
constexpr uint16_t RearSpacing(int steps) { return static_cast<uint16_t>(steps << 8); }
// The two bits above the rear spacing, again 0..3: HeadSpacing(3) is 0xC00, just below the
// kRearStacked bit 0x1000.
constexpr uint16_t HeadSpacing(int steps) { return static_cast<uint16_t>(steps << 10); }

// hw hh hl ride front rear track sill roof cabin torque lights
constexpr std::array<KitCarBody, kPlayerCarTypes> kPlayerBodies = {{
    {190, 85, 460, -100, 330, 320, 165, 45, 105, 150, 7000, 0},
    {195, 80, 470, -95, 340, 325, 170, 40, 95, 140, 7400, kHeadPairs | HeadSpacing(1)},
    {200, 78, 480, -95, 350, 330, 175, 40, 90, 130, 7800, kRearPairs | RearSpacing(1)},
    {185, 72, 450, -90, 325, 310, 162, 35, 80, 120, 7600, kHeadPairs | HeadSpacing(0)},
    {205, 95, 500, -105, 360, 340, 180, 50, 120, 180, 6800, kRearPairs | kRearStacked},
    {200, 90, 490, -110, 350, 335, 175, 55, 115, 170, 6600, 0},
    {190, 85, 455, -100, 325, 315, 165, 45, 105, 150, 7000, kRearPairs | RearSpacing(2)},
    {180, 80, 430, -95, 305, 295, 158, 42, 100, 130, 6400, 0},
    {210, 110, 520, -120, 370, 350, 185, 60, 140, 200, 6200, kHeadPairs | kHeadStacked},
    {205, 100, 510, -125, 360, 355, 182, 65, 125, 120, 6600, kRearPairs | kRearStacked},
    {195, 88, 470, -100, 335, 325, 170, 45, 110, 155, 7600, kHeadPairs | HeadSpacing(1)},
    {185, 75, 445, -92, 320, 305, 162, 38, 85, 125, 7800, kHeadPairs | HeadSpacing(2)},
    {200, 80, 485, -95, 350, 335, 176, 40, 95, 140, 8000, kRearPairs | RearSpacing(3)},
    {195, 90, 465, -105, 330, 320, 170, 50, 110, 160, 6900, 0},
    {215, 115, 530, -130, 375, 355, 188, 70, 150, 210, 6000, kHeadPairs | kHeadStacked},
    {190, 82, 460, -98, 330, 318, 166, 44, 100, 145, 7200, kRearPairs | RearSpacing(1)},
    {180, 70, 440, -88, 320, 300, 160, 34, 75, 110, 4200, kHeadPairs | HeadSpacing(3)},
    {200, 76, 475, -92, 345, 330, 174, 38, 88, 130, 4000, kHeadPairs | kRearPairs | RearSpacing(2)},
}};

// The civilians come in three bodies: a saloon, a van and a compact.
constexpr KitCarBody kSaloon = {190, 85, 460, -100, 330, 320, 165, 45, 105, 150, 7000, 0};
// The same measures as row 8 of kPlayerBodies, counting from 0; kSaloon repeats row 0 and kCompact
// row 7. They are separate copies, so a change to a player row does not reach the civilians.
constexpr KitCarBody kVan = {210, 110, 520, -120, 370, 350, 185, 60, 140, 200, 6200, kHeadPairs | kHeadStacked};
constexpr KitCarBody kCompact = {180, 80, 430, -95, 305, 295, 158, 42, 100, 130, 6400, 0};

// Civilians 1..9: the body and the paint.
struct Civilian {
  // Points at one of the three constants above, so civilians with the same body share one set of
  // measures.
  const KitCarBody* body;
  std::array<uint8_t, 3> paint;
};
// Keep the rows in runs of three with one body each. AddCarsToLevel lets the first civilian of
// each run own the geometry and points the other two at it.
constexpr Civilian kCivilians[9] = {
    {&kSaloon, {40, 92, 52}},     {&kSaloon, {172, 172, 178}},  {&kSaloon, {32, 44, 118}},
    {&kVan, {206, 196, 170}},     {&kVan, {34, 34, 36}},        {&kVan, {214, 184, 44}},
    {&kCompact, {118, 160, 210}}, {&kCompact, {112, 72, 42}},   {&kCompact, {176, 32, 30}},
};
constexpr std::array<uint8_t, 3> kPoliceWhite = {226, 228, 232}, kPoliceBlack = {26, 28, 34};
// Flat colours for the traffic cars, which have no texture: the windows, and the face with shine
// 0, which is the underside.
constexpr std::array<uint8_t, 3> kTrafficGlass = {40, 50, 62}, kTrafficUnder = {22, 22, 22};

// --- the body's shape ---------------------------------------------------------------------------

// The body's measures in drawing space (y down): the half width and length,
// the middle stations, the underside, the waist (a little lower at the nose
// and the tail), the roof, its half width and its corners along the car.
struct BodyFrame {
  // Since y grows downwards, yr is the smallest of the three heights and yb the largest, and
  // adding to y lowers a point.
  float b, L, q, yb, yw, yr, br, c;
  float noseDrop = 10.0f, tailDrop = 4.0f;
};
// Turns physics measures (y up) into the frame that the vertices, the dent zones and the low model
// all start from. Row 0 has its underside at -100 + 45 = -55, so yb is 55; its waist is -55 + 160
// * 5 / 8 = 45 up, so yw is -45; its roof is at yr = -105.
BodyFrame FrameOf(const KitCarBody& body) {
  const int underside = body.rideHeight + body.sill;  // physics y
  BodyFrame f;
  f.b = body.halfWidth - kCarBodyMargin;
  f.L = body.halfLength - kCarBodyMargin;
  // The middle stations sit at half the half length, 230 for row 0. CarDentZones compares against
  // this same value.
  f.q = static_cast<float>(body.halfLength >> 1);
  f.yb = static_cast<float>(-underside);
  // The waist over the wheels' tops: the wheels show below it, not above.
  f.yw = static_cast<float>(-(underside + (body.roof - underside) * 5 / 8));
  f.yr = static_cast<float>(-body.roof);
  // The roof is 30 units narrower on each side than the body, which makes the side windows lean
  // inwards.
  f.br = f.b - 30.0f;
  f.c = body.cabinLength;
  return f;
}

// Vertex indices of the shape.
int Station(int s, int side, bool top) { return 4 * s + (side < 0 ? 1 : 0) + (top ? 2 : 0); }
// The four roof corners follow the stations as 16..19, front pair first: Roof(false, -1) is 16 + 2
// + 1 = 19.
int Roof(bool front, int side) { return 16 + (front ? 0 : 2) + (side < 0 ? 1 : 0); }

// The texture rows of a tile a polygon takes.
enum class TileRows { All, Glass, Paint };

// One quad of the body. The corners must go round the quad in sequence, but either direction will
// do, because Wound settles the direction from `outward`.
struct FaceSpec {
  std::array<int, 4> v;
  std::array<float, 3> outward;  // roughly: the normal must point the other way
  int piece;                      // 1..11
  TileRows rows;
  int group;                      // damage group 1..6, 0 never
  int shine;
};

// The axes a face's texture runs along: s along `across`, t along `down`
// (0 x, 1 y, 2 z); t runs with y, so a tile's top row is the face's top.
struct TextureAxes {
  int across, down;
};
// The order of the tests matters. Only a purely vertical direction counts as a flat face, so the
// front screen with {0, -1, -1} falls through to x and y, and a side window with {1, -0.3, 0} is
// caught by its x part and runs along z and y.
TextureAxes AxesOf(const std::array<float, 3>& outward) {
  if (outward[1] != 0 && outward[0] == 0 && outward[2] == 0) return {0, 2};  // bonnet, boot, roof, underside
  if (outward[0] != 0) return {2, 1};                                         // the sides and side windows
  return {0, 1};                                                              // front, rear, screens
}

// The order of this list is the polygon number used everywhere else. Faces 8, 9 and 11 are the
// bonnet, boot and roof that TrafficCarModel picks out by index, and the shine and group tables of
// the .DEN file follow the same order, so a face moved here must be moved there too.
std::vector<FaceSpec> BodyFaces() {
  const int P = 1, N = -1;
  // Goes along the bottom edge from s0 to s1 and back along the top, so the four corners never
  // cross.
  auto side = [&](int s0, int s1, int sd) {
    return std::array<int, 4>{Station(s0, sd, false), Station(s1, sd, false), Station(s1, sd, true),
                              Station(s0, sd, true)};
  };
  return {
      {{Station(0, P, false), Station(0, N, false), Station(0, N, true), Station(0, P, true)}, {0, 0, -1}, 8,
       TileRows::All, 1, 1},
      {{Station(3, P, false), Station(3, N, false), Station(3, N, true), Station(3, P, true)}, {0, 0, 1}, 4,
       TileRows::All, 4, 1},
      {side(0, 1, P), {1, 0, 0}, 5, TileRows::All, 1, 1},
      {side(1, 2, P), {1, 0, 0}, 6, TileRows::Paint, 6, 1},
      {side(2, 3, P), {1, 0, 0}, 7, TileRows::All, 4, 1},
      {side(0, 1, N), {-1, 0, 0}, 11, TileRows::All, 2, 1},
      {side(1, 2, N), {-1, 0, 0}, 10, TileRows::Paint, 3, 1},
      {side(2, 3, N), {-1, 0, 0}, 9, TileRows::All, 5, 1},
      {{Station(0, P, true), Station(0, N, true), Station(1, N, true), Station(1, P, true)}, {0, -1, 0}, 1,
       TileRows::Paint, 1, 1},
      {{Station(2, P, true), Station(2, N, true), Station(3, N, true), Station(3, P, true)}, {0, -1, 0}, 2,
       TileRows::Paint, 4, 1},
      {{Station(1, P, true), Station(1, N, true), Roof(true, N), Roof(true, P)}, {0, -1, -1}, 1, TileRows::Glass, 1,
       2},
      {{Roof(true, P), Roof(true, N), Roof(false, N), Roof(false, P)}, {0, -1, 0}, 3, TileRows::All, 0, 1},
      {{Roof(false, P), Roof(false, N), Station(2, N, true), Station(2, P, true)}, {0, -1, 1}, 2, TileRows::Glass, 4,
       2},
      {{Station(1, P, true), Roof(true, P), Roof(false, P), Station(2, P, true)}, {1, -0.3f, 0}, 6, TileRows::Glass,
       6, 2},
      {{Station(1, N, true), Roof(true, N), Roof(false, N), Station(2, N, true)}, {-1, -0.3f, 0}, 10,
       TileRows::Glass, 3, 2},
      {{Station(0, P, false), Station(0, N, false), Station(3, N, false), Station(3, P, false)}, {0, 1, 0}, 3,
       TileRows::All, 0, 0},
  };
}

// The face's corners in the order that puts its plane's normal into the body.
std::array<int, 4> Wound(const std::vector<std::array<float, 3>>& vertices, const FaceSpec& face) {
  // PlaneOfPolygon works on a model, so a throwaway one holds just the vertices.
  PackedModel probe;
  probe.vertices = vertices;
  PackedPolygon p;
  for (int c = 0; c < 4; ++c) p.vertices[static_cast<size_t>(c)] = static_cast<uint16_t>(face.v[static_cast<size_t>(c)]);
  const std::array<float, 4> plane = PlaneOfPolygon(probe, p);
  // Only the sign of this dot product counts, so `outward` need not have unit length or be exactly
  // square to the face.
  const float facing = plane[0] * face.outward[0] + plane[1] * face.outward[1] + plane[2] * face.outward[2];
  if (facing < 0) return face.v;
  // Reverses the direction but keeps the first corner: 8, 9, 10, 11 becomes 8, 11, 10, 9.
  return {face.v[0], face.v[3], face.v[2], face.v[1]};
}

// Takes the farthest vertex from the origin, in space and in the x-z plane. Call it once the
// vertices are final; a damaged body gets radii from its own crumpled shape.
void SetRadii(PackedModel& model) {
  float r = 0, flat = 0;
  for (const auto& v : model.vertices) {
    r = std::max(r, std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    flat = std::max(flat, std::sqrt(v[0] * v[0] + v[2] * v[2]));
  }
  model.radius = r;
  model.flatRadius = flat;
}

std::array<uint8_t, 3> Scaled(std::array<uint8_t, 3> rgb, float k) {
  // Rounds to the nearest value and clamps before narrowing to a byte, so a factor above 1 cannot
  // wrap round. 226 * 0.6 = 135.6 gives 136.
  for (uint8_t& c : rgb) c = static_cast<uint8_t>(std::clamp(std::lround(c * k), 0L, 255L));
  return rgb;
}

// --- textures -----------------------------------------------------------------------------------

void PutTexel(std::vector<uint8_t>& page, int x, int y, uint16_t texel) {
  // A page is 256 texels wide with two bytes each, low byte first. Texel (3, 1) starts at byte 2 *
  // 259 = 518. An x of 256 would land on the next row, so callers keep x and y inside the page.
  const size_t at = 2 * static_cast<size_t>(y * 256 + x);
  page[at] = static_cast<uint8_t>(texel);
  page[at + 1] = static_cast<uint8_t>(texel >> 8);
}

// A fixed scatter of 0..15 per texel.
int Scatter(int x, int y, int salt) {
  uint32_t h = static_cast<uint32_t>(x * 73856093) ^ static_cast<uint32_t>(y * 19349663) ^
               static_cast<uint32_t>(salt * 83492791);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<int>(h & 15);
}

struct Rgb5 {
  int r, g, b;
};
constexpr Rgb5 kGlass = {5, 7, 11};
constexpr Rgb5 kGrille = {4, 4, 5};
constexpr Rgb5 kBumper = {12, 12, 13};
constexpr Rgb5 kHeadLamp = {30, 30, 24};
constexpr Rgb5 kTailLamp = {20, 3, 3};
constexpr Rgb5 kScratch = {15, 15, 15};

// The clean colour of texel (x, y) of a piece's 32 x 24 tile.
Rgb5 CleanTileTexel(int piece, int x, int y) {
  const Rgb5 paint = {kPlayerPaint[0], kPlayerPaint[1], kPlayerPaint[2]};
  // A darker shade of the paint. A channel may drop below 0 here; PlayerCarPageTexels clamps it
  // before packing.
  const Rgb5 seam = {paint.r - 6, paint.g - 1, paint.b - 6};
  const bool glassTop = piece == 1 || piece == 2 || piece == 6 || piece == 10;
  // Glass takes rows 0..7 on the four pieces that serve both a window and a painted panel. The
  // texture rows in PlayerCarModel are cut at this same height, so the two must change together.
  if (glassTop && y < 8) return kGlass;
  if (piece == 8 || piece == 4) {  // the front and the rear face
    if (y >= 19) return kBumper;
    const bool lampRow = y >= 6 && y <= 12;
    // The lamps are seven texels wide at both ends of the row: x 0..6 and 25..31.
    if (lampRow && (x < 7 || x > 24)) return piece == 8 ? kHeadLamp : kTailLamp;
    if (piece == 8 && y >= 8 && y <= 15 && x >= 10 && x <= 21) return kGrille;
    return paint;
  }
  if ((piece == 6 || piece == 10) && (x == 15 || x == 16)) return seam;  // the door gap
  return paint;
}

// A damage level's texel: scratches and dents over a growing share of the tile.
Rgb5 DamagedTileTexel(int level, int piece, int x, int y) {
  // Damage is laid over the clean texel, so glass, lamps and bumpers stay recognisable under the
  // marks.
  Rgb5 c = CleanTileTexel(piece, x, y);
  // Without this exit level 0 would still mark the texels that scatter to 0, as the limit below is
  // 1 there.
  if (level == 0) return c;
  const int s = Scatter(x, y, piece * 7 + level);
  // Level 1 marks the values 0..2, so about 3 texels in 16, and level 2 marks 0..4, about 5 in 16.
  // Of the marked values those divisible by 3 become scratches and the rest darken to 11/20 of the
  // clean colour: at level 2, 0 and 3 scratch while 1, 2 and 4 dent.
  if (s >= 2 * level + 1) return c;
  if (s % 3 == 0) return kScratch;
  return {c.r * 11 / 20, c.g * 11 / 20, c.b * 11 / 20};
}

}  // namespace

const std::array<KitCarBody, kPlayerCarTypes>& PlayerCarBodies() { return kPlayerBodies; }

// Row 10 counting from 0, the one with a half width of 195 and a half height of 88.
KitCarBody PoliceCarBody() { return kPlayerBodies[10]; }

// Numbers outside 1..9 are clamped, so 0 gives civilian 1 and 12 gives civilian 9.
KitCarBody CivilianCarBody(int civilian) { return *kCivilians[std::clamp(civilian, 1, 9) - 1].body; }

// Accepts colours whose red and blue are both strong and close together, with green under half of
// the weaker one. (200, 60, 160) passes, since 160 > 128 and 400 < 480; with green at 80 it fails,
// since 160 is not above 168.
bool IsPlayerPaintPixel(int r, int g, int b) {
  const int low = std::min(r, b), high = std::max(r, b);
  return low >= 40 && low > 2 * g + 8 && 2 * high < 3 * low;
}

// The face table is built anew on each call. A polygon number outside it makes at() throw
// std::out_of_range, and a negative one does too, since the cast turns it into a huge index.
int CarPolygonDamageGroup(int polygon) { return BodyFaces().at(static_cast<size_t>(polygon)).group; }
int CarPolygonShine(int polygon) { return BodyFaces().at(static_cast<size_t>(polygon)).shine; }
int CarPolygonPiece(int polygon) { return BodyFaces().at(static_cast<size_t>(polygon)).piece; }

// Clean and damaged bodies have the same vertices in the same places of the list; only the
// positions differ. That lets one face list, one winding and one set of texture coordinates serve
// both.
std::vector<std::array<float, 3>> CarBodyVertices(const KitCarBody& body, bool damaged) {
  const BodyFrame f = FrameOf(body);
  const float z[4] = {-f.L, -f.q, f.q, f.L};
  std::vector<std::array<float, 3>> v(kCarVertices);
  for (int s = 0; s < 4; ++s)
    for (int sd : {1, -1})
      for (bool top : {false, true}) {
        float x = sd * f.b, y = top ? f.yw : f.yb, zz = z[s];
        // The drops apply before any damage, so a damaged nose keeps its slope: row 0's waist goes
        // from -45 to -35 at the nose, then to -10 when crumpled.
        if (top && s == 0) y += f.noseDrop;
        if (top && s == 3) y += f.tailDrop;
        if (damaged) {
          // Both ends crumple in and down, the sides are pushed in.
          if (s == 0) x *= 0.88f, zz += 70.0f, y += top ? 25.0f : 0.0f;
          if (s == 3) x *= 0.9f, zz -= 55.0f, y += top ? 20.0f : 0.0f;
          if (s == 1 || s == 2) x -= sd * 14.0f, y += top ? 10.0f : 0.0f;
        }
        v[static_cast<size_t>(Station(s, sd, top))] = {x, y, zz};
      }
  for (bool front : {true, false})
    for (int sd : {1, -1}) {
      float x = sd * f.br, y = f.yr;
      if (damaged) x -= sd * 12.0f, y += 35.0f;  // the roof flattened
      v[static_cast<size_t>(Roof(front, sd))] = {x, y, front ? -f.c : f.c};
    }
  return v;
}

// Lists, for each zone, the vertices that belong to it, going round the car from the front on the
// drawn +x side. Zone 5 of row 0, the middle on that side, gets 4, 6, 8, 10, 16 and 18: two
// stations and the two roof corners.
std::array<std::vector<uint8_t>, kDamageZones> CarDentZones(const KitCarBody& body) {
  // Zones by the side (physics x, the drawing x the other way round) and the
  // place along the car (physics front is drawing -z), q = half the half length.
  const BodyFrame f = FrameOf(body);
  // The clean shape is needed here: the crumpled one has its ends moved along z, which would shift
  // the places being compared.
  const std::vector<std::array<float, 3>> v = CarBodyVertices(body, false);
  std::array<std::vector<uint8_t>, kDamageZones> zones;
  for (size_t i = 0; i < v.size(); ++i) {
    const bool plusX = v[i][0] > 0;  // physics x <= 0
    const float z = v[i][2];
    // The bounds include q itself on purpose. Stations 1 and 2 sit exactly there, so they belong
    // to the middle and to the neighbouring end as well. The comparison is exact because the
    // vertices copy their z from this same f.q.
    const bool front = z <= -f.q, rear = z >= f.q, middle = z >= -f.q && z <= f.q;
    const uint8_t index = static_cast<uint8_t>(i);
    if (front) zones[plusX ? 0 : 1].push_back(index);
    if (middle) zones[plusX ? 5 : 2].push_back(index);
    if (rear) zones[plusX ? 4 : 3].push_back(index);
  }
  return zones;
}

// Lays the tiles out eight to a row, level after level; pieces count from 1. Level 0, piece 11 is
// tile 10, so it is named 0BD11 and starts at x = 64, y = 24.
KitTile CarTile(int level, int piece) {
  const int i = level * kDamagePieces + (piece - 1);
  char name[16];
  std::snprintf(name, sizeof name, "%dBD%d", level, piece);
  return {name, static_cast<uint8_t>((i % 8) * 32), static_cast<uint8_t>((i / 8) * 24), 32, 24};
}

std::vector<uint8_t> PlayerCarPageTexels() {
  std::vector<uint8_t> page = SolidPage16(Texel1555(0, 0, 0));
  for (int level = 0; level < kDamageLevels; ++level)
    for (int piece = 1; piece <= kDamagePieces; ++piece) {
      const KitTile t = CarTile(level, piece);
      for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x) {
          const Rgb5 c = DamagedTileTexel(level, piece, x, y);
          // The clamp keeps each channel within its five bits, so the subtracted door gap colour
          // cannot spill into another channel.
          PutTexel(page, t.x + x, t.y + y, Texel1555(std::clamp(c.r, 0, 31), std::clamp(c.g, 0, 31), std::clamp(c.b, 0, 31)));
        }
    }
  return page;
}

// Builds the textured body. Winding and texture coordinates come from the clean shape even when
// `damaged` is set, so the picture stays fixed to the panels and bends with them. A type outside
// the table is clamped to its first or last row.
PackedModel PlayerCarModel(int type, uint8_t page, bool damaged) {
  const KitCarBody& body = kPlayerBodies[static_cast<size_t>(std::clamp(type, 0, kPlayerCarTypes - 1))];
  const std::vector<std::array<float, 3>> clean = CarBodyVertices(body, false);
  PackedModel m;
  m.shapeFlags = 0x0001;  // lit
  m.vertices = CarBodyVertices(body, damaged);
  for (const FaceSpec& face : BodyFaces()) {
    PackedPolygon p;
    p.type = 21;  // lit textured quad
    p.page = page;
    const std::array<int, 4> corners = Wound(clean, face);
    // The coordinates point into the level 0 tiles for both shapes.
    const KitTile t = CarTile(0, face.piece);
    // A texel in from the tile's edges: the body is drawn with bilinear
    // filtering, which would blend in the next tile (or the glass rows).
    const float top = face.rows == TileRows::Paint ? t.y + 9 : t.y + 1;
    const float bottom = face.rows == TileRows::Glass ? t.y + 7 : t.y + t.height - 1;
    const float left = t.x + 1, right = t.x + t.width - 1;
    // Each corner takes its place on the face's extent along the two axes.
    const TextureAxes axes = AxesOf(face.outward);
    // Starts inside out, so the first corner sets both bounds on every axis.
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (int c : face.v)
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], clean[static_cast<size_t>(c)][static_cast<size_t>(k)]);
        hi[k] = std::max(hi[k], clean[static_cast<size_t>(c)][static_cast<size_t>(k)]);
      }
    auto along = [&](int c, int k) {
      const float span = hi[k] - lo[k];
      // A face that is flat along an axis has no extent there; 0 avoids the division by zero.
      return span > 0 ? (clean[static_cast<size_t>(c)][static_cast<size_t>(k)] - lo[k]) / span : 0.0f;
    };
    for (int c = 0; c < 4; ++c) {
      // Uses the corner order from Wound, not face.v, so each texture coordinate stays with its
      // vertex when the face was reversed.
      const int v = corners[static_cast<size_t>(c)];
      p.vertices[static_cast<size_t>(c)] = static_cast<uint16_t>(v);
      p.st[static_cast<size_t>(c)] = {static_cast<uint8_t>(std::lround(left + along(v, axes.across) * (right - left))),
                                      static_cast<uint8_t>(std::lround(top + along(v, axes.down) * (bottom - top)))};
    }
    p.rgb[0] = {255, 255, 255};
    m.polygons.push_back(p);
  }
  SetRadii(m);
  return m;
}

// Builds the untextured body with one colour per face, from the same faces in the same order as
// the player's car.
PackedModel TrafficCarModel(const KitCarBody& body, std::array<uint8_t, 3> paint, std::array<uint8_t, 3> top,
                            bool damaged) {
  const std::vector<std::array<float, 3>> clean = CarBodyVertices(body, false);
  PackedModel m;
  m.shapeFlags = 0x0001;
  m.vertices = CarBodyVertices(body, damaged);
  const std::vector<FaceSpec> faces = BodyFaces();
  for (size_t i = 0; i < faces.size(); ++i) {
    const FaceSpec& face = faces[i];
    PackedPolygon p;
    p.type = 17;  // lit flat quad
    const std::array<int, 4> corners = Wound(clean, face);
    for (int c = 0; c < 4; ++c) p.vertices[static_cast<size_t>(c)] = static_cast<uint16_t>(corners[static_cast<size_t>(c)]);
    std::array<uint8_t, 3> rgb = paint;
    if (face.rows == TileRows::Glass) rgb = kTrafficGlass;
    if (face.shine == 0) rgb = kTrafficUnder;
    // Comes after the glass and underside choices and goes by position in BodyFaces. Equal `paint`
    // and `top` give a car of one colour.
    if (i == 8 || i == 9 || i == 11) rgb = top;  // bonnet, boot and roof
    // Damaged glass gets a pale grey of its own, since darkening would hide it; other faces drop
    // to 0.6 of their colour, so an underside of 22 becomes 13.
    if (damaged) rgb = face.rows == TileRows::Glass ? std::array<uint8_t, 3>{92, 96, 100} : Scaled(rgb, 0.6f);
    p.rgb[0] = rgb;
    m.polygons.push_back(p);
  }
  SetRadii(m);
  return m;
}

// A plain box for the low detail model, from the roof down to the underside over the full width
// and length, so it is bulkier than the real body at the bonnet and boot.
PackedModel TrafficCarLowModel(const KitCarBody& body, std::array<uint8_t, 3> paint) {
  const BodyFrame f = FrameOf(body);
  PackedModel m = AxisBoxModel({-f.b, f.yr, -f.L}, {f.b, f.yb, f.L});
  m.shapeFlags = 0x0001;
  std::vector<PackedPolygon> kept;
  for (PackedPolygon& p : m.polygons) {
    p.type = 17;
    p.rgb[0] = paint;
    // The bottom face is never seen.
    bool bottom = true;
    // A side of the box has just two corners at the underside, so only the bottom face passes for
    // all four. The exact comparison relies on the box's vertices keeping the value of f.yb
    // unchanged.
    for (int c = 0; c < 4; ++c) bottom = bottom && m.vertices[p.vertices[static_cast<size_t>(c)]][1] == f.yb;
    if (!bottom) kept.push_back(p);
  }
  m.polygons = kept;
  SetRadii(m);
  return m;
}

// --- wheels ---------------------------------------------------------------------------------------

namespace {

// With the hub square 144 units wide over 63 texel steps, 64 units is 28 texels from the centre,
// between the tyre's inner edge at 21 and the cut-off at 30.5.
constexpr float kTyreRing = 64.0f;    // the tread's corners, inside the texture's tyre
constexpr float kWheelHalfWidth = 35.0f;

struct WheelTexture {
  const char* name;
  int kind;  // 0 clean, 1 blurred, 2 without its hubcap, 3 the hubcap
};
// The index is used twice: as the column of the wheel page, 64 texels each, and as the place in
// WheelAreas that WheelModels reads. Reorder the entries only together with WheelModels.
constexpr WheelTexture kWheelTextures[4] = {{"WHEEL", 0}, {"FASTWHL", 1}, {"DAMWHL", 2}, {"HUBCAP", 3}};

// A texel of a 64 x 64 wheel texture: 0 alpha is drawn under the texture-alpha
// test the wheels are drawn with, 1 is not (the corners).
uint16_t WheelTexel(int kind, int x, int y) {
  // The centre lies between texels 31 and 32, which keeps the wheel symmetrical in its 64 texels.
  const float dx = x - 31.5f, dy = y - 31.5f;
  const float r = std::sqrt(dx * dx + dy * dy);
  const float angle = std::atan2(dy, dx);
  // Comes before the kinds are told apart, so all four textures are cut to the same circle.
  if (r > 30.5f) return Texel1555(0, 0, 0, 1);
  // The sine is zero at 0, 72 and 144 degrees to either side, which makes five spokes, each about
  // 13 degrees wide. The bolts reuse the test within a narrow ring.
  const bool spoke = std::fabs(std::sin(angle * 2.5f)) < 0.28f;  // five spokes
  // Handled before the tyre test, because a hubcap fills the whole disc and has no tyre.
  if (kind == 3) {
    if (r > 28.5f) return Texel1555(14, 14, 15, 0);
    const bool bolt = r > 9 && r < 13 && spoke;
    return bolt ? Texel1555(6, 6, 7, 0) : Texel1555(24, 24, 25, 0);
  }
  if (r > 21.0f) return Texel1555(3, 3, 3, 0);  // the tyre
  switch (kind) {
    case 1: return r < 6 ? Texel1555(22, 22, 23, 0) : Texel1555(15, 15, 16, 0);
    case 2: {
      if (r > 16) return Texel1555(11, 11, 11, 0);
      const bool bolt = r > 7 && r < 11 && spoke;
      return bolt ? Texel1555(20, 20, 20, 0) : Texel1555(7, 7, 7, 0);
    }
    default:
      if (r > 16 || r < 6) return Texel1555(22, 22, 23, 0);
      return spoke ? Texel1555(22, 22, 23, 0) : Texel1555(6, 6, 7, 0);
  }
}

PackedPolygon WheelFace(uint8_t page, const KitTextureArea& area, std::array<int, 4> corners,
                        const std::vector<std::array<float, 3>>& vertices) {
  PackedPolygon p;
  p.type = 21;
  p.page = page;
  for (int c = 0; c < 4; ++c) {
    const auto& v = vertices[static_cast<size_t>(corners[static_cast<size_t>(c)])];
    p.vertices[static_cast<size_t>(c)] = static_cast<uint16_t>(corners[static_cast<size_t>(c)]);
    // s along z, t along y, the square filling the area.
    p.st[static_cast<size_t>(c)] = {static_cast<uint8_t>(v[2] > 0 ? area.x + area.width_minus_1 : area.x),
                                    static_cast<uint8_t>(v[1] > 0 ? area.y + area.height_minus_1 : area.y)};
  }
  p.rgb[0] = {255, 255, 255};
  return p;
}

}  // namespace

// Vertices 0..7 are the tread's ring on the +x side and 16..23 the one on the -x side, with the
// two hub squares as 8..11 and 12..15 between them. The squares reach beyond the tread, and the
// texture's alpha cuts them round.
PackedModel CarWheelModel(uint8_t page, const KitTextureArea& area) {
  PackedModel m;
  m.shapeFlags = 0x0001;
  m.vertices.resize(kWheelVertices);
  for (int k = 0; k < 8; ++k) {
    // The half step turns the octagon by 22.5 degrees, so vertex 0 is at about y = 59, z = 24.5
    // and a flat side, not a corner, faces straight down.
    const float a = (k + 0.5f) * kPi / 4.0f;
    const float y = kTyreRing * std::cos(a), z = kTyreRing * std::sin(a);
    m.vertices[static_cast<size_t>(k)] = {kWheelHalfWidth, y, z};
    m.vertices[static_cast<size_t>(16 + k)] = {-kWheelHalfWidth, y, z};
  }
  // The hub squares as the car drawing writes them at angle 0: (y, z) of
  // vertices 8..11 = (72, 72), (-72, 72), (-72, -72), (72, -72).
  const float h = kWheelHubHalf;
  const std::array<std::array<float, 2>, 4> square = {{{h, h}, {-h, h}, {-h, -h}, {h, -h}}};
  for (int c = 0; c < 4; ++c) {
    m.vertices[static_cast<size_t>(8 + c)] = {kWheelHalfWidth + 1.0f, square[static_cast<size_t>(c)][0], square[static_cast<size_t>(c)][1]};
    m.vertices[static_cast<size_t>(12 + c)] = {-kWheelHalfWidth - 1.0f, square[static_cast<size_t>(c)][0], square[static_cast<size_t>(c)][1]};
  }
  for (int k = 0; k < 8; ++k) {
    // Wraps round, so the last tread face joins vertex 7 back to vertex 0.
    const int n = (k + 1) % 8;
    FaceSpec tread{{k, n, 16 + n, 16 + k}, {0, 0, 0}, 0, TileRows::All, 0, 0};
    const auto& a = m.vertices[static_cast<size_t>(k)];
    const auto& b = m.vertices[static_cast<size_t>(n)];
    // The sum of the two corners points away from the axle through the middle of the face. Wound
    // reads only the corners and this direction, so the other fields can stay zero.
    tread.outward = {0, a[1] + b[1], a[2] + b[2]};
    PackedPolygon p;
    p.type = 17;
    const std::array<int, 4> corners = Wound(m.vertices, tread);
    for (int c = 0; c < 4; ++c) p.vertices[static_cast<size_t>(c)] = static_cast<uint16_t>(corners[static_cast<size_t>(c)]);
    p.rgb[0] = {34, 34, 36};
    m.polygons.push_back(p);
  }
  const FaceSpec outer{{8, 9, 10, 11}, {1, 0, 0}, 0, TileRows::All, 0, 0};
  const FaceSpec inner{{12, 13, 14, 15}, {-1, 0, 0}, 0, TileRows::All, 0, 0};
  m.polygons.push_back(WheelFace(page, area, Wound(m.vertices, outer), m.vertices));
  m.polygons.push_back(WheelFace(page, area, Wound(m.vertices, inner), m.vertices));
  SetRadii(m);
  return m;
}

// Areas come in the order of kWheelTextures, side by side in the page's top 64 rows. The sizes are
// stored less one, hence 63.
std::vector<KitTextureArea> WheelAreas(uint8_t page) {
  std::vector<KitTextureArea> areas;
  for (int i = 0; i < 4; ++i) areas.push_back({kWheelTextures[i].name, page, static_cast<uint8_t>(64 * i), 0, 63, 63});
  return areas;
}

std::vector<uint8_t> WheelPageTexels() {
  // Texels outside the four wheels keep alpha 1, the same value as the corners that are not drawn.
  std::vector<uint8_t> page = SolidPage16(Texel1555(0, 0, 0, 1));
  for (int i = 0; i < 4; ++i)
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) PutTexel(page, 64 * i + x, y, WheelTexel(kWheelTextures[i].kind, x, y));
  return page;
}

std::vector<KitModel> WheelModels(uint8_t page) {
  const std::vector<KitTextureArea> areas = WheelAreas(page);
  // The hubcap: one disc, its texture on both faces.
  PackedModel hubcap;
  hubcap.shapeFlags = 0x0001;
  const float h = 42.0f;
  const std::array<std::array<float, 2>, 4> square = {{{h, h}, {-h, h}, {-h, -h}, {h, -h}}};
  // The +x side goes first, so vertices 0..3 form that face and 4..7 the other; the two polygons
  // below depend on it.
  for (float x : {3.0f, -3.0f})
    for (const auto& c : square) hubcap.vertices.push_back({x, c[0], c[1]});
  hubcap.polygons.push_back(WheelFace(page, areas[3], Wound(hubcap.vertices, {{0, 1, 2, 3}, {1, 0, 0}, 0, TileRows::All, 0, 0}), hubcap.vertices));
  hubcap.polygons.push_back(WheelFace(page, areas[3], Wound(hubcap.vertices, {{4, 5, 6, 7}, {-1, 0, 0}, 0, TileRows::All, 0, 0}), hubcap.vertices));
  SetRadii(hubcap);
  return {{"HUBCAP", hubcap},
          {"CLEANWHEEL", CarWheelModel(page, areas[0])},
          {"FASTWHEEL", CarWheelModel(page, areas[1])},
          {"DAMWHEEL", CarWheelModel(page, areas[2])}};
}

// --- the level's cars ----------------------------------------------------------------------------

KitCarPages CarPagesAfter(int pages_before) {
  return {static_cast<uint8_t>(pages_before), static_cast<uint8_t>(pages_before + 1)};
}

// Appends everything the cars need to an existing level. Textures and models refer to their pages
// by the numbers worked out at the start, so putting another page in front afterwards would break
// them.
void AddCarsToLevel(LevelDescription& level) {
  int pages = 0;
  // A paired page takes two numbers: a level with three single pages and one pair holds five, so
  // the wheels get 5 and the player's car 6.
  for (const KitPage& page : level.pages) pages += (page.flags & kPagePair) ? 2 : 1;
  const KitCarPages at = CarPagesAfter(pages);

  KitPage wheels;
  wheels.flags = kPageSky;  // pinned: every car's wheels use it
  wheels.id = at.wheels;
  wheels.texels = WheelPageTexels();
  level.pages.push_back(wheels);
  KitPage car;
  car.flags = kPageCarPinned;  // pinned and kept while the player drives car type 0
  car.id = 0;
  car.texels = PlayerCarPageTexels();
  level.pages.push_back(car);

  for (const KitTextureArea& area : WheelAreas(at.wheels)) level.areas.push_back(area);
  for (int l = 0; l < kDamageLevels; ++l)
    for (int p = 1; p <= kDamagePieces; ++p) {
      const KitTile t = CarTile(l, p);
      level.areas.push_back({t.name, at.player, t.x, t.y, static_cast<uint8_t>(t.width - 1),
                             static_cast<uint8_t>(t.height - 1)});
    }

  for (const KitModel& wheel : WheelModels(at.wheels)) level.named_models.push_back(wheel);
  level.named_models.push_back({"PLAYERCAR1CLEAN", PlayerCarModel(0, at.player, false)});
  level.named_models.push_back({"PLAYERCAR1DAM", PlayerCarModel(0, at.player, true)});
  const KitCarBody police = PoliceCarBody();
  // The police car: black bonnet, boot and roof over white sides.
  level.named_models.push_back({"COPCARCLEAN", TrafficCarModel(police, kPoliceWhite, kPoliceBlack, false)});
  level.named_models.push_back({"COPCARDAM", TrafficCarModel(police, kPoliceWhite, kPoliceBlack, true)});
  level.named_models.push_back({"COPCARLOW", TrafficCarLowModel(police, kPoliceWhite)});
  // Civilians of one body share the first one's vertices and planes.
  std::array<int32_t, 3> sources = {-1, -1, -1};
  for (int civ = 1; civ <= 9; ++civ) {
    const Civilian& c = kCivilians[civ - 1];
    const std::string name = "CIVCAR" + std::to_string(civ);
    // Taken before this civilian's models are added, so it is the place of the clean one; damaged
    // and low follow at + 1 and + 2. The three push_back calls below must keep that order, and
    // nothing may later be inserted before these models.
    const int32_t first = static_cast<int32_t>(level.named_models.size());
    // True for civilians 1, 4 and 7, the first of each run of three in kCivilians. Civilian 5
    // therefore takes its sources from civilian 4.
    const bool owner = (civ - 1) % 3 == 0;
    PackedModel clean = TrafficCarModel(*c.body, c.paint, c.paint, false);
    PackedModel damaged = TrafficCarModel(*c.body, c.paint, c.paint, true);
    PackedModel low = TrafficCarLowModel(*c.body, c.paint);
    if (owner) {
      sources = {first, first + 1, first + 2};
    } else {
      clean.source = sources[0];
      damaged.source = sources[1];
      low.source = sources[2];
    }
    level.named_models.push_back({name + "CLEAN", clean});
    level.named_models.push_back({name + "DAM", damaged});
    level.named_models.push_back({name + "LOW", low});
  }
}

// --- the .COS file ------------------------------------------------------------------------------

KitCosmetics CosmeticsOf(const KitCarBody& b) {
  KitCosmetics c;
  const int w = b.halfWidth, l = b.halfLength;
  const int underside = b.rideHeight + b.sill;
  // A third of the way up, not the five eighths of FrameOf: this height places the bumper corners
  // and the lamps, not the drawn waist.
  const int waist = underside + (b.roof - underside) / 3;
  auto shortPoint = [](int x, int y, int z) {
    return KitShortPoint{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z)};
  };
  // Drawing space from physics space: every axis the other way round.
  auto drawn = [](int x, int y, int z) {
    return KitPoint{static_cast<float>(-x), static_cast<float>(-y), static_cast<float>(-z)};
  };
  // Wheels 0 and 2 at the front axle, 0 and 1 on the +x side; the hull's
  // bottom corners in the same order, then the roof and the bumper corners.
  const int sx[4] = {1, 1, -1, -1}, sz[4] = {1, -1, 1, -1};
  for (int k = 0; k < 4; ++k) {
    // Both axle distances are stored as positive numbers, so the rear one is negated to lie behind
    // the centre.
    c.wheels[k] = shortPoint(sx[k] * b.track, b.rideHeight, sz[k] > 0 ? b.frontAxle : -b.rearAxle);
    c.hull[k] = shortPoint(sx[k] * w, underside, sz[k] * l);
    c.hull[4 + k] = shortPoint(sx[k] * (w - 30), b.roof, sz[k] * b.cabinLength);
    // The bumper corners stand 10 units beyond the body at each end.
    c.hull[8 + k] = shortPoint(sx[k] * w, waist, sz[k] * (l + 10));
  }
  c.torque = b.torque;
  c.lightFlags = b.lightFlags;
  c.halfWidth = b.halfWidth;
  c.halfHeight = b.halfHeight;
  c.halfLength = b.halfLength;
  const int lamp = waist + 25;
  c.headlights[0] = drawn(w - 40, lamp, l);
  c.headlights[1] = drawn(-(w - 40), lamp, l);
  c.indicators[0] = drawn(w - 10, lamp, l - 5);
  c.indicators[1] = drawn(-(w - 10), lamp, l - 5);
  c.indicators[2] = drawn(w - 10, lamp, -(l - 5));
  c.indicators[3] = drawn(-(w - 10), lamp, -(l - 5));
  c.rearLights[0] = drawn(w - 35, lamp + 10, -l);
  c.rearLights[1] = drawn(-(w - 35), lamp + 10, -l);
  c.reversingLight = drawn(w - 65, lamp, -l);
  c.siren = drawn(0, b.roof + 15, 0);
  c.exhaust = drawn(-(w - 50), underside + 10, -(l + 5));
  c.engineSmoke = drawn(0, lamp + 20, l - 90);
  c.enginePuffs = drawn(0, lamp + 25, l - 70);
  return c;
}

// Writes one record of 364 bytes; the numbers beside the lines are byte offsets and must be kept
// up when a field changes. Row 0's wheel height of -100 is stored as 0xFF9C, since the cast to 16
// bits keeps the two's complement bits.
std::vector<uint8_t> CosmeticsRecordBytes(const KitCosmetics& c) {
  std::vector<uint8_t> bytes;
  auto point = [&](const KitPoint& p) {
    AppendF32(bytes, p.x);
    AppendF32(bytes, p.y);
    AppendF32(bytes, p.z);
    // A fourth value pads each point to 16 bytes, so two headlights fill 0..31 and the indicators
    // begin at 32.
    AppendF32(bytes, 0.0f);
  };
  auto shortPoint = [&](const KitShortPoint& p) {
    AppendU16(bytes, static_cast<uint16_t>(p.x));
    AppendU16(bytes, static_cast<uint16_t>(p.y));
    AppendU16(bytes, static_cast<uint16_t>(p.z));
    // Pads a short point to 8 bytes: the twelve hull points take 96 bytes, from 260 to 356.
    AppendU16(bytes, 0);
  };
  for (const KitPoint& p : c.headlights) point(p);      // 0
  for (const KitPoint& p : c.indicators) point(p);      // 32
  for (const KitPoint& p : c.rearLights) point(p);      // 96
  point(c.reversingLight);                              // 128
  point(c.unused);                                      // 144
  point(c.siren);                                       // 160
  point(c.exhaust);                                     // 176
  point(c.engineSmoke);                                 // 192
  point(c.enginePuffs);                                 // 208
  for (const KitShortPoint& p : c.wheels) shortPoint(p);  // 224
  AppendU16(bytes, static_cast<uint16_t>(c.torque));    // 256
  AppendU16(bytes, c.lightFlags);                       // 258
  for (const KitShortPoint& p : c.hull) shortPoint(p);  // 260
  AppendU16(bytes, static_cast<uint16_t>(c.halfWidth));   // 356
  AppendU16(bytes, static_cast<uint16_t>(c.halfHeight));  // 358
  AppendU16(bytes, static_cast<uint16_t>(c.halfLength));  // 360
  AppendU16(bytes, static_cast<uint16_t>(c.spare));       // 362
  return bytes;
}

// The records follow each other with no header or gap, so slot 3 starts at byte 3 * 364 = 1092.
std::vector<uint8_t> CosmeticsFileBytes(const std::array<KitCosmetics, kCarModelSlots>& records) {
  std::vector<uint8_t> bytes;
  for (const KitCosmetics& record : records) {
    const std::vector<uint8_t> one = CosmeticsRecordBytes(record);
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

// Slot 0 is the player's car, 1 the police car, 2 a further copy of civilian 1, and 3..11 the
// civilians 1..9. KitCarDentTables lists its bodies in the same order, and the two must stay in
// step.
std::array<KitCosmetics, kCarModelSlots> KitCarCosmetics() {
  std::array<KitCosmetics, kCarModelSlots> records;
  records[0] = CosmeticsOf(kPlayerBodies[0]);
  records[1] = CosmeticsOf(PoliceCarBody());
  records[2] = CosmeticsOf(CivilianCarBody(1));
  for (int civ = 1; civ <= 9; ++civ) records[static_cast<size_t>(2 + civ)] = CosmeticsOf(CivilianCarBody(civ));
  return records;
}

// --- the .DEN file ------------------------------------------------------------------------------

std::vector<uint8_t> DentFileBytes(const KitDentTables& tables) {
  std::vector<uint8_t> bytes;
  for (const auto& slot : tables.zones)
    for (const std::vector<uint8_t>& zone : slot)
      for (int i = 0; i < kDentListBytes; ++i)
        AppendU8(bytes, i < static_cast<int>(zone.size()) ? zone[static_cast<size_t>(i)] : 0xFF);
  for (const auto& slot : tables.shine)
    for (uint8_t s : slot) AppendU8(bytes, s);
  for (const auto& slot : tables.groups)
    for (uint8_t g : slot) AppendU8(bytes, g);
  return bytes;
}

KitDentTables KitCarDentTables() {
  KitDentTables t;
  const KitCarBody bodies[kCarModelSlots] = {
      kPlayerBodies[0],    PoliceCarBody(),     CivilianCarBody(1), CivilianCarBody(1),
      CivilianCarBody(2),  CivilianCarBody(3),  CivilianCarBody(4), CivilianCarBody(5),
      CivilianCarBody(6),  CivilianCarBody(7),  CivilianCarBody(8), CivilianCarBody(9),
  };
  for (int slot = 0; slot < kCarModelSlots; ++slot) {
    t.zones[static_cast<size_t>(slot)] = CarDentZones(bodies[slot]);
    for (int p = 0; p < kCarPolygons; ++p) {
      // Shine and group depend on the face alone, so all slots get equal rows; only the zones are
      // worked out from the body.
      t.shine[static_cast<size_t>(slot)][static_cast<size_t>(p)] = static_cast<uint8_t>(CarPolygonShine(p));
      t.groups[static_cast<size_t>(slot)][static_cast<size_t>(p)] = static_cast<uint8_t>(CarPolygonDamageGroup(p));
    }
  }
  return t;
}

bool WriteCosmeticsFile(const std::string& path) { return WriteBytes(path, CosmeticsFileBytes(KitCarCosmetics())); }

bool WriteDentFile(const std::string& path) { return WriteBytes(path, DentFileBytes(KitCarDentTables())); }

}  // namespace datakit
