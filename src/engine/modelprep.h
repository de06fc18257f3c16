// Polygon records and model preparation: the in-memory model and its polygon
// records, the size and property tables by polygon type, the unpacking of a
// packed model from level data, and the plane classes and shared planes the
// renderers use for cheap back-face tests.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/mathtypes.h"

// --- polygon types ------------------------------------------------------------------

// Bits of a PolyRecord's type byte. Valid types are 0-7, 16-23, 32-39 and
// 48-55; a type's kind is the type without POLY_TRANSLUCENT.
enum : uint8_t {
  POLY_QUAD = 0x01,         // four vertices, drawn as two triangles
  POLY_GOURAUD = 0x02,      // a colour (lit: a vertex normal) per vertex
  POLY_TEXTURED = 0x04,     // a texture page and an s,t pair per vertex
  POLY_NO_KIND = 0x08,      // never set: every table row with it is empty
  POLY_LIT = 0x10,          // the colour is scaled by a light intensity
  POLY_TRANSLUCENT = 0x20,  // same record and routine; the renderers draw it with blend 1
};

// Bits of a PolyRecord's flags byte.
enum : uint8_t {
  POLY_AXIS_CLASS_MASK = 0x07,  // the plane axis class 0..6
  POLY_PLANE_FIRST = 0x08,      // first polygon of a group sharing one plane
};

// Plane axis classes.
enum : uint8_t {
  PLANE_GENERAL = 0,
  PLANE_NEG_X = 1,
  PLANE_POS_X = 2,
  PLANE_POS_Z = 3,
  PLANE_NEG_Z = 4,
  PLANE_NEG_Y = 5,
  PLANE_POS_Y = 6,
};

constexpr int POLY_TYPE_COUNT = 56;
constexpr uint8_t POLY_KIND_MASK = 0x1F;  // type & this = the kind

// In-memory record size by type (0 for the types that do not occur).
extern const int32_t PolyRecordSizes[POLY_TYPE_COUNT];
// Packed record size by type (0 for the types that do not occur).
extern const int32_t StoredPolyRecordSizes[POLY_TYPE_COUNT];
// 1 for the lit types: the renderers compute their plane intensity.
extern const uint8_t PolyTypeLit[POLY_TYPE_COUNT];
// 1 for the translucent types: the blend argument the renderers pass.
extern const uint8_t PolyTypeTranslucent[POLY_TYPE_COUNT];

// 1 when `type` is one of the 32 types that occur.
constexpr bool IsValidPolyType(uint32_t type) { return type < POLY_TYPE_COUNT && (type & POLY_NO_KIND) == 0; }

// Where the fields of a kind's in-memory record lie (byte offsets; -1: absent).
struct PolyLayout {
  int32_t corners;        // 3 or 4
  int32_t normals;        // int vertex-normal index per corner (lit gouraud kinds)
  int32_t texCoords;      // float s, t per corner (textured kinds)
  int32_t colours;        // float r, g, b
  int32_t colourCount;    // colour triples: one per corner (unlit gouraud kinds) or one
  int32_t size;
};

// The field order of a record: the 8-byte head, the vertex indices, then by
// kind normals, s,t pairs and colours.
constexpr PolyLayout PolyLayoutOf(uint32_t type) {
  PolyLayout l{};
  const bool quad = type & POLY_QUAD, gouraud = type & POLY_GOURAUD, textured = type & POLY_TEXTURED;
  const bool lit = type & POLY_LIT;
  l.corners = quad ? 4 : 3;
  int32_t at = 8 + 4 * l.corners;
  l.normals = -1;
  if (lit && gouraud) {
    l.normals = at;
    at += 4 * l.corners;
  }
  l.texCoords = -1;
  if (textured) {
    l.texCoords = at;
    at += 8 * l.corners;
  }
  l.colours = at;
  l.colourCount = gouraud && !lit ? l.corners : 1;
  at += 12 * l.colourCount;
  l.size = at;
  return l;
}

// The head every in-memory polygon record starts with. The fields of its kind
// follow the vertex indices (PolyLayoutOf); a triangle has three indices.
struct PolyRecord {
  uint8_t type;
  uint8_t flags;     // axis class in bits 0-2, POLY_PLANE_FIRST
  uint8_t page;      // texture page (textured kinds)
  uint8_t pad;
  int32_t plane;     // index into the model's planes
  int32_t vertex[4];
};
static_assert(offsetof(PolyRecord, plane) == 4);
static_assert(offsetof(PolyRecord, vertex) == 8);

// --- the model ----------------------------------------------------------------------

// Model shape flags (the word at packed offset 2).
enum : uint16_t {
  MODEL_LIT = 0x0001,               // vertex normals and planes are lit
  MODEL_AXIS_PLANES = 0x0010,       // some polygon planes are axis-aligned
  MODEL_ONLY_AXIS_PLANES = 0x0020,  // all are (always with MODEL_AXIS_PLANES)
  MODEL_FACES_CAMERA = 0x4000,      // turned about y to face the camera
  MODEL_RELOCATED = 0x8000,         // the section fields hold pointers
};

// A model plane, one per polygon: a face is seen from a point p when
// normal . p - distance < 0 (the normal points into the model).
struct ModelPlane {
  float nx, ny, nz, distance;
};
static_assert(sizeof(ModelPlane) == 16);

// A section field of the in-memory header: an offset from the model's start
// until RelocateModel, a pointer after it.
using ModelSection = uintptr_t;

// The in-memory model: this header, then its sections. The fields keep the
// packed header's order; the section fields are pointer-sized.
struct Model {
  uint16_t header0;      // copied from the packed model, not read by the engine
  uint16_t shapeFlags;
  int32_t sourceIndex;   // -1: own vertices, planes and collision list; else the ModelTable index borrowed from
  uint32_t kindFlags;    // the world's model flags, copied
  float radius;          // largest vertex distance from the origin
  float flatRadius;      // the same ignoring y
  uint16_t vertexCount;
  uint16_t polygonCount;  // also the plane count
  uint16_t normalCount;
  uint16_t auxLength;     // bytes of the auxiliary block
  uint32_t pad28;
  ModelSection aux;        // the auxiliary block
  ModelSection vertices;   // FloatVector per vertex (w 1.0); borrowed with a source model
  ModelSection planes;     // ModelPlane per polygon; borrowed with a source model
  ModelSection normals;    // FloatVector per vertex normal (w 1.0)
  ModelSection polygons;   // the PolyRecords, back to back
  ModelSection indexBlock; // always 0: nothing in memory uses one
  ModelSection collision;  // int32 count, then count x 20 bytes; 0 for none; borrowed with a source model
};
static_assert(offsetof(Model, shapeFlags) == 2);
static_assert(offsetof(Model, sourceIndex) == 4);
static_assert(offsetof(Model, radius) == 12);
static_assert(offsetof(Model, vertexCount) == 20);
static_assert(offsetof(Model, auxLength) == 26);
static_assert(offsetof(Model, aux) == 32 && sizeof(ModelSection) == 8);
static_assert(offsetof(Model, collision) == 32 + 6 * sizeof(ModelSection));
static_assert(sizeof(Model) == 88);

// The sections of a relocated model.
inline FloatVector* ModelVertexList(const Model* m) { return reinterpret_cast<FloatVector*>(m->vertices); }
inline ModelPlane* ModelPlaneList(const Model* m) { return reinterpret_cast<ModelPlane*>(m->planes); }
inline FloatVector* ModelNormalList(const Model* m) { return reinterpret_cast<FloatVector*>(m->normals); }
inline uint8_t* ModelPolygonList(const Model* m) { return reinterpret_cast<uint8_t*>(m->polygons); }
inline uint8_t* ModelAuxBlock(const Model* m) { return reinterpret_cast<uint8_t*>(m->aux); }
inline uint8_t* ModelCollisionList(const Model* m) { return reinterpret_cast<uint8_t*>(m->collision); }

// --- the packed model (level data) ------------------------------------------------------

constexpr int32_t PACKED_MODEL_HEADER_SIZE = 56;
constexpr int32_t MODEL_MAX_VERTICES = 4096;   // the vertex cache
constexpr int32_t MODEL_MAX_POLYGONS = 4096;   // the per-plane arrays
constexpr int32_t MODEL_MAX_NORMALS = 2048;    // the per-normal intensities
constexpr int32_t COLLISION_ENTRY_SIZE = 20;

// Unpacks the packed model of `packedLength` bytes into `out` (8-byte aligned,
// `capacity` bytes) and returns the bytes it takes, rounded up to 8 so that a
// model placed after it stays aligned. Returns 0, with a log line, for a model
// it refuses: a section or record outside the packed length, output beyond the
// capacity, a type that does not occur, a vertex or normal index beyond its
// count, more than 4096 vertices or polygons or 2048 normals, or the relocated
// bit set in the file. The section fields hold offsets from `out`.
int32_t UnpackModel(const uint8_t* packed, int32_t packedLength, uint8_t* out, int32_t capacity);

// The axis class 0..6 of a plane (open bounds 0.999..1.001 on a component).
uint8_t GetPlaneAxisClass(const ModelPlane& plane);
// Writes every polygon's axis class as its whole flags byte and sets
// MODEL_AXIS_PLANES / MODEL_ONLY_AXIS_PLANES. The model is relocated.
void ClassifyModelPlanes(Model* model);
// Gives every polygon the index of the first plane equal to its own and marks
// the first polygon of each plane with POLY_PLANE_FIRST; after ClassifyModelPlanes.
void FindSharedPlanes(Model* model);
