// The packed model: one model as a level file's model lumps hold it,
// little-endian.
//
//   +0  u16 copied word          +2  u16 shape flags (bit 15 never set)
//   +4  i32 source model (-1 own geometry)   +8 u32 kind flags
//   +12 f32 radius   +16 f32 flat radius
//   +20 u16 vertices  +22 u16 polygons (= planes)  +24 u16 normals  +26 u16 aux bytes
//   +28 aux   +32 vertices (f32 x,y,z)   +36 planes (f32 nx,ny,nz,d)
//   +40 normals (f32 x,y,z)   +44 polygons   +48 index block (0)
//   +52 collision list (i32 count, count x 20 bytes) or 0
// Offsets count from the model's first byte. The polygons are the packed
// records of their types (sizes 12..36; StoredRecordOf below).
//
// A model is described in code and written byte by byte; the planes are worked
// out from the polygons unless given. Every field can be forced, so tests can
// build the malformed cases as well as good models.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datakit {

constexpr int kPackedModelHeaderSize = 56;

// One polygon of any of the 32 types.
struct PackedPolygon {
  uint8_t type = 0;
  uint8_t page = 0;                           // textured kinds
  std::array<uint16_t, 4> vertices{};         // three used by triangles
  std::array<uint16_t, 4> normals{};          // lit gouraud kinds: one per corner
  std::optional<uint16_t> plane;              // lit flat and lit textured kinds; default: the polygon's own index
  std::array<std::array<uint8_t, 2>, 4> st{};   // textured kinds: s, t per corner
  std::array<std::array<uint8_t, 3>, 4> rgb{};  // one per corner for unlit gouraud kinds, else rgb[0]
};

struct PackedModel {
  uint16_t header0 = 0;
  uint16_t shapeFlags = 0;
  int32_t source = -1;
  uint32_t kindFlags = 0;
  float radius = 0.0f, flatRadius = 0.0f;
  std::vector<std::array<float, 3>> vertices;
  std::vector<std::array<float, 3>> normals;
  std::vector<PackedPolygon> polygons;
  // One plane per polygon; empty: each worked out from its polygon's first
  // three corners (listed clockwise as seen from outside, screen y down), with
  // the normal pointing into the model.
  std::vector<std::array<float, 4>> planes;
  std::vector<uint8_t> aux;
  bool hasCollision = false;
  std::vector<std::array<uint8_t, 20>> collision;

  // Forced header words, for the malformed cases: written over the computed ones.
  std::optional<uint16_t> vertexCount, polygonCount, normalCount, auxLength;
  std::optional<uint32_t> indexBlock;
  std::optional<uint32_t> auxOffset, vertexOffset, planeOffset, normalOffset, polygonOffset, collisionOffset;
};

// The packed record of one type: size, and where its fields lie (-1: none).
struct StoredRecordLayout {
  int size;
  int plane;       // u16 plane index
  int normals;     // u16 normal index per corner, consecutive
  int st;          // s, t bytes per corner, consecutive
  int rgb;         // r, g, b bytes; consecutive triples 4 bytes apart
};
// By kind (type & 0x1F); size 0 for the kinds that do not occur.
StoredRecordLayout StoredRecordOf(uint8_t type);

// The plane of a polygon of `model`: unit normal from corners 0, 1, 2 and d = n . corner 0.
std::array<float, 4> PlaneOfPolygon(const PackedModel& model, const PackedPolygon& polygon);

// The packed model's bytes.
std::vector<uint8_t> PackedModelBytes(const PackedModel& model);

// One record of a collision list, 20 bytes, little-endian:
//   +0 i16 type (0 oriented box, 1 square box)   +2 i16 x, +4 y, +6 z of the centre (model space, y down)
//   +8 i16 spare   +10 i16 angle (12-bit, oriented boxes)   +12 i16 spare
//   +14 i16 width (along x)   +16 i16 height   +18 i16 length (along z)
struct CollisionBox {
  int16_t type = 0;
  int16_t x = 0, y = 0, z = 0;
  int16_t angle = 0;
  int16_t width = 0, height = 0, length = 0;
};
std::array<uint8_t, 20> CollisionBoxBytes(const CollisionBox& box);

// --- fixtures -------------------------------------------------------------------------

// A one-polygon model of `type` on vertices 0..3 of a unit square in the
// z = 10 plane (facing a camera at the origin), with distinct colours, texture
// coordinates and normals, so that every field of the record is recognisable.
PackedModel OneTypeModel(uint8_t type);
// An axis-aligned box from min to max, six lit textured quads (type 21) on
// page 0, one per face, every face seen from outside.
PackedModel AxisBoxModel(std::array<float, 3> min, std::array<float, 3> max);
// An axis-aligned room from min to max: six flat quads (type 1), each face a
// colour of its own, every face seen from inside.
PackedModel AxisRoomModel(std::array<float, 3> min, std::array<float, 3> max);
// A cells x cells grid of quads of `type` sharing their edges and corners:
// corner (i, j) at origin + i x across + j x down, each quad (i, j), (i + 1, j),
// (i + 1, j + 1), (i, j + 1) in that order, textured over the whole of `page`
// (0..255 both ways), white, its normals all `normal`.
PackedModel QuadGridModel(uint8_t type, uint8_t page, std::array<float, 3> origin, std::array<float, 3> across,
                          std::array<float, 3> down, int cells, std::array<float, 3> normal = {0, 0, -1});
// One polygon of each of the 16 kinds (types 0-7, then 16-23), each on four
// vertices of its own: the k-th a square `side` units wide facing a camera at
// the origin at depth `depth` + k (so that no two share a plane), in column
// k % 4 and row k / 4 of a grid centred on the view axis, `gap` units between
// squares. A triangle takes corners 0, 1, 2 of its square. Texture
// coordinates map each square's corners to a 64-texel square of `page` of its
// own; colours and normals differ per corner.
PackedModel AllKindsModel(uint8_t page, float side, float gap, float depth);
// A quad of `type` that is not planar: corners (-half, -half), (half, -half),
// (half, half), (-half, half) at depths depth + rise, depth - rise, depth + rise,
// depth - rise, so that they lie alternately on both sides of the plane at
// `depth`. Fields as OneTypeModel's.
PackedModel SaddleQuadModel(uint8_t type, float half, float depth, float rise);
// Eight flat triangles; those at positions 2, 5 and 7 lie in one plane.
PackedModel SharedPlanesModel();
// A source model with its own geometry and a model that borrows it (source index
// `sourceIndex`), with polygons of its own.
PackedModel BorrowingSourceModel();
PackedModel BorrowingUserModel(int32_t sourceIndex);

}  // namespace datakit
