/*
 * Expands a packed little-endian model into one block the engine can use in place, then marks its
 * polygons with facts about their planes. UnpackModel checks each section against the input's
 * length and the output's capacity, writes it behind the previous one and records its offset from
 * the block's start; RelocateModel later turns these offsets into pointers. ClassifyModelPlanes
 * must run before FindSharedPlanes, because the first assigns the polygon flags and the second
 * adds a bit to them. Both count on plane i belonging to polygon i.
 */
#include "engine/modelprep.h"

#include <cstring>

#include "core/bytes.h"
#include "core/debuglog.h"

// clang-format off
const int32_t PolyRecordSizes[POLY_TYPE_COUNT] = {
    32, 36, 56, 72, 56, 68, 80, 104, 0, 0, 0, 0, 0, 0, 0, 0,
    32, 36, 44, 52, 56, 68, 68, 84,  0, 0, 0, 0, 0, 0, 0, 0,
    32, 36, 56, 72, 56, 68, 80, 104, 0, 0, 0, 0, 0, 0, 0, 0,
    32, 36, 44, 52, 56, 68, 68, 84,
};
// The packed counterpart of PolyRecordSizes, with the same index. UnpackModel moves through the
// input by this table and through the output by the other: type 0 takes 12 bytes and becomes 32. A
// zero marks a type that does not occur.
const int32_t StoredPolyRecordSizes[POLY_TYPE_COUNT] = {
    12, 16, 20, 28, 20, 24, 28, 36, 0, 0, 0, 0, 0, 0, 0, 0,
    16, 16, 20, 24, 20, 24, 24, 32, 0, 0, 0, 0, 0, 0, 0, 0,
    12, 16, 20, 28, 20, 24, 28, 36, 0, 0, 0, 0, 0, 0, 0, 0,
    16, 16, 20, 24, 20, 24, 24, 32,
};
// Set for types 16-23 and 48-55.
const uint8_t PolyTypeLit[POLY_TYPE_COUNT] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1,
};
// Set for types 32-39 and 48-55. Both size tables repeat from 32 on, so this property does not
// change a record's length.
const uint8_t PolyTypeTranslucent[POLY_TYPE_COUNT] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1,
};
// clang-format on

// Every walker steps by the size table; the layouts must agree with it.
static constexpr bool LayoutsMatchSizes() {
  // A second copy of the first 24 entries of PolyRecordSizes; a change to either must be made in
  // both.
  constexpr int32_t sizes[POLY_TYPE_COUNT] = {32, 36, 56, 72, 56, 68, 80, 104, 0, 0, 0, 0, 0, 0, 0, 0,
                                              32, 36, 44, 52, 56, 68, 68, 84};
  for (uint32_t t = 0; t < 24; t++)
    if (IsValidPolyType(t) && PolyLayoutOf(t).size != sizes[t]) return false;
  return true;
}
static_assert(LayoutsMatchSizes());

namespace {

// Where a packed record keeps its fields (-1: none). Colour triples of the
// per-corner kinds lie 4 bytes apart; s,t bytes and normal words follow each
// other.
struct StoredLayout {
  // Byte offsets within a packed record. The type at 0, the page at 1 and the corner indices from
  // 2 on are common to all kinds and need no entry.
  int8_t plane, normals, texCoords, colours;
};
// By kind: 0-7, then 16-23.
constexpr StoredLayout STORED_LAYOUTS[16] = {
    {-1, -1, -1, 8},  {-1, -1, -1, 12}, {-1, -1, -1, 8},  {-1, -1, -1, 12},
    {-1, -1, 10, 16}, {-1, -1, 12, 20}, {-1, -1, 10, 16}, {-1, -1, 12, 20},
    {10, -1, -1, 12}, {10, -1, -1, 12}, {-1, 10, -1, 16}, {-1, 12, -1, 20},
    {8, -1, 10, 16},  {10, -1, 12, 20}, {-1, 8, 14, 20},  {-1, 12, 20, 28},
};
// Three bytes are read and the fourth is skipped. A kind 2 record of 20 bytes thus has its colours
// at 8, 12 and 16.
constexpr int32_t STORED_COLOUR_STRIDE = 4;

const StoredLayout& StoredLayoutOf(uint8_t type) {
  const uint8_t kind = type & POLY_KIND_MASK;
  // Closes the gap between the two groups of kinds: the low three bits stay and the lit bit
  // becomes 8, so kind 21 finds entry 5 + 8 = 13.
  return STORED_LAYOUTS[(kind & 0x07) | (kind & POLY_LIT ? 8 : 0)];
}

// The packed header.
enum : uint32_t {
  // Byte positions in the packed header. The fields at 0, 8, 12 and 16 are read by plain number in
  // UnpackModel.
  PACKED_SHAPE_FLAGS = 2,
  PACKED_SOURCE = 4,
  PACKED_VERTEX_COUNT = 20,
  PACKED_POLYGON_COUNT = 22,
  PACKED_NORMAL_COUNT = 24,
  PACKED_AUX_LENGTH = 26,
  PACKED_AUX = 28,
  PACKED_VERTICES = 32,
  PACKED_PLANES = 36,
  PACKED_NORMALS = 40,
  PACKED_POLYGONS = 44,
  PACKED_INDEX_BLOCK = 48,
  PACKED_COLLISION = 52,
};

float FloatAt(const uint8_t* p) {
  float f;
  // The bits are put together from bytes and copied into the float, so neither the alignment of
  // the input nor the byte order of the machine matters.
  const uint32_t bits = GetLittleEndian32(p);
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The packed bytes, read only inside their length.
struct PackedReader {
  const uint8_t* bytes;
  uint32_t length;
  // Tests the offset first and then compares with what is left, so no sum can wrap. In 100 bytes,
  // offset 96 holds 4 bytes but not 8. The 64-bit size keeps count products exact.
  bool Holds(uint32_t offset, uint64_t size) const { return offset <= length && size <= length - offset; }
  // The two readers do not check anything themselves: the caller must have called Holds, or be
  // inside the header whose length UnpackModel tests first.
  uint16_t U16(uint32_t offset) const { return GetLittleEndian16(bytes + offset); }
  uint32_t U32(uint32_t offset) const { return GetLittleEndian32(bytes + offset); }
};

// The output, written only inside its capacity.
struct ModelWriter {
  uint8_t* bytes;
  uint32_t capacity;
  uint32_t at;
  // Relies on at never passing capacity, or the subtraction would wrap; so at may be advanced only
  // after a Room test for the same number of bytes.
  bool Room(uint64_t size) const { return size <= capacity - at; }
};

// Vertices and normals: x, y, z floats become FloatVectors with w 1.0.
void WidenVectors(const uint8_t* in, int32_t count, uint8_t* out) {
  for (int32_t i = 0; i < count; i++) {
    // Each vector grows from 12 to 16 bytes: number 2 is read at 24 and written at 32.
    const FloatVector v = {FloatAt(in + 12 * i), FloatAt(in + 12 * i + 4), FloatAt(in + 12 * i + 8), 1.0f};
    std::memcpy(out + 16 * i, &v, sizeof v);
  }
}

// Logs the reason and returns 0, which UnpackModel passes on as its failure result in place of a
// size.
int32_t Refuse(const char* why, uint32_t value) {
  WriteDebugLogF("UnpackModel: %s (%u); the model is refused.", why, value);
  return 0;
}

// One packed record into its in-memory form; false when an index is out of range.
bool UnpackPolygon(const uint8_t* in, uint8_t* out, int32_t vertexCount, int32_t normalCount) {
  const uint8_t type = in[0];
  const PolyLayout layout = PolyLayoutOf(type);
  const StoredLayout& stored = StoredLayoutOf(type);
  // Clears the whole record first, so that fields this kind does not fill read as zero.
  std::memset(out, 0, static_cast<size_t>(layout.size));
  PolyRecord head{};
  head.type = type;
  // An untextured record keeps page 0, whatever its second byte holds.
  if (type & POLY_TEXTURED) head.page = in[1];
  if (stored.plane >= 0) head.plane = GetLittleEndian16(in + stored.plane);
  for (int32_t c = 0; c < layout.corners; c++) {
    head.vertex[c] = GetLittleEndian16(in + 2 + 2 * c);
    // Tested against the model's own count even when the vertices are borrowed; RelocateModel
    // makes sure that the source has at least that many.
    if (head.vertex[c] >= vertexCount) return false;
  }
  // The common part is 8 bytes plus 4 per corner: 20 for a triangle and 24 for a quad. A
  // triangle's fourth corner slot is not part of its record, as its other data begins there.
  std::memcpy(out, &head, 8 + 4 * static_cast<size_t>(layout.corners));
  for (int32_t c = 0; c < layout.corners; c++) {
    if (layout.normals >= 0) {
      // Normal indices are 16 bits in the packed form and widen to 32 in memory.
      const int32_t normal = GetLittleEndian16(in + stored.normals + 2 * c);
      if (normal >= normalCount) return false;
      std::memcpy(out + layout.normals + 4 * c, &normal, 4);
    }
    if (layout.texCoords >= 0) {
      // Texture coordinates keep their byte range: 255 becomes 255.0, not 1.0.
      const float st[2] = {static_cast<float>(in[stored.texCoords + 2 * c]),
                           static_cast<float>(in[stored.texCoords + 2 * c + 1])};
      std::memcpy(out + layout.texCoords + 8 * c, st, sizeof st);
    }
  }
  for (int32_t k = 0; k < layout.colourCount; k++) {
    const uint8_t* rgb = in + stored.colours + STORED_COLOUR_STRIDE * k;
    // Colours likewise stay on the 0 to 255 scale.
    const float colour[3] = {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2])};
    std::memcpy(out + layout.colours + 12 * k, colour, sizeof colour);
  }
  return true;
}

}  // namespace

int32_t UnpackModel(const uint8_t* packed, int32_t packedLength, uint8_t* out, int32_t capacity) {
  if (packed == nullptr || out == nullptr || packedLength < PACKED_MODEL_HEADER_SIZE)
    return Refuse("the header is cut short", static_cast<uint32_t>(packedLength < 0 ? 0 : packedLength));
  // The block's start is used as a Model, so it must have that type's alignment.
  if (reinterpret_cast<uintptr_t>(out) % alignof(Model) != 0) return Refuse("the output is not aligned", 0);
  const PackedReader in = {packed, static_cast<uint32_t>(packedLength)};
  // A negative capacity counts as zero and fails the room test that follows.
  ModelWriter w = {out, static_cast<uint32_t>(capacity < 0 ? 0 : capacity), 0};
  if (!w.Room(sizeof(Model))) return Refuse("no room for the header", w.capacity);

  Model header{};
  header.header0 = in.U16(0);
  header.shapeFlags = in.U16(PACKED_SHAPE_FLAGS);
  header.sourceIndex = static_cast<int32_t>(in.U32(PACKED_SOURCE));
  header.kindFlags = in.U32(8);
  header.radius = FloatAt(packed + 12);
  header.flatRadius = FloatAt(packed + 16);
  header.vertexCount = in.U16(PACKED_VERTEX_COUNT);
  header.polygonCount = in.U16(PACKED_POLYGON_COUNT);
  header.normalCount = in.U16(PACKED_NORMAL_COUNT);
  header.auxLength = in.U16(PACKED_AUX_LENGTH);
  // With the flag already set RelocateModel would return at once, and the offsets would be taken
  // for pointers.
  if (header.shapeFlags & MODEL_RELOCATED) return Refuse("the relocated flag is set in the file", header.shapeFlags);
  if (header.vertexCount > MODEL_MAX_VERTICES) return Refuse("too many vertices", header.vertexCount);
  if (header.polygonCount > MODEL_MAX_POLYGONS) return Refuse("too many polygons", header.polygonCount);
  if (header.normalCount > MODEL_MAX_NORMALS) return Refuse("too many vertex normals", header.normalCount);
  const bool own = header.sourceIndex == -1;
  w.at = sizeof(Model);

  // A borrowing model keeps the packed values until relocation links it.
  if (own) {
    const uint32_t from = in.U32(PACKED_VERTICES);
    if (!in.Holds(from, 12ull * header.vertexCount)) return Refuse("the vertices lie outside the model", from);
    if (!w.Room(16ull * header.vertexCount)) return Refuse("no room for the vertices", w.capacity);
    header.vertices = w.at;
    WidenVectors(packed + from, header.vertexCount, out + w.at);
    w.at += 16u * header.vertexCount;

    const uint32_t planes = in.U32(PACKED_PLANES);
    if (!in.Holds(planes, 16ull * header.polygonCount)) return Refuse("the planes lie outside the model", planes);
    if (!w.Room(16ull * header.polygonCount)) return Refuse("no room for the planes", w.capacity);
    header.planes = w.at;
    // A packed plane is already four floats in the in-memory order, so it needs no widening. One
    // is stored per polygon.
    std::memcpy(out + w.at, packed + planes, 16u * header.polygonCount);
    w.at += 16u * header.polygonCount;
  } else {
    // These three are kept but not followed here; RelocateModel replaces them with the source's
    // values.
    header.vertices = in.U32(PACKED_VERTICES);
    header.planes = in.U32(PACKED_PLANES);
    header.collision = in.U32(PACKED_COLLISION);
  }

  // Normals, auxiliary block and polygons are unpacked for a borrowing model too, since it owns
  // them.
  const uint32_t normals = in.U32(PACKED_NORMALS);
  if (!in.Holds(normals, 12ull * header.normalCount)) return Refuse("the vertex normals lie outside the model", normals);
  if (!w.Room(16ull * header.normalCount)) return Refuse("no room for the vertex normals", w.capacity);
  header.normals = w.at;
  WidenVectors(packed + normals, header.normalCount, out + w.at);
  w.at += 16u * header.normalCount;

  const uint32_t aux = in.U32(PACKED_AUX);
  // Rounds the length up to a multiple of 4 so that what follows stays aligned: 5 bytes take 8,
  // while 8 stay 8. The padding is zeroed below.
  const uint32_t auxRoom = (header.auxLength + 3u) & ~3u;
  if (!in.Holds(aux, header.auxLength)) return Refuse("the auxiliary block lies outside the model", aux);
  if (!w.Room(auxRoom)) return Refuse("no room for the auxiliary block", w.capacity);
  header.aux = w.at;
  std::memset(out + w.at, 0, auxRoom);
  if (header.auxLength != 0) std::memcpy(out + w.at, packed + aux, header.auxLength);
  w.at += auxRoom;

  if (own) {
    const uint32_t collision = in.U32(PACKED_COLLISION);
    // Without a list the header's field stays 0, the value MoveOwnSections leaves unmoved.
    if (collision != 0) {
      // The count itself must lie inside the input before it can be read; only then is the size of
      // the whole list known and tested.
      if (!in.Holds(collision, 4)) return Refuse("the collision list lies outside the model", collision);
      const int32_t count = static_cast<int32_t>(in.U32(collision));
      // A negative count is taken as zero for this sum, so that it cannot become a huge unsigned
      // size, and is refused on the next line.
      const uint64_t size = 4 + static_cast<uint64_t>(count < 0 ? 0 : count) * COLLISION_ENTRY_SIZE;
      if (count < 0 || !in.Holds(collision, size)) return Refuse("the collision list lies outside the model", collision);
      if (!w.Room(size)) return Refuse("no room for the collision list", w.capacity);
      header.collision = w.at;
      std::memcpy(out + w.at, packed + collision, size);
      w.at += static_cast<uint32_t>(size);
    }
  }

  uint32_t from = in.U32(PACKED_POLYGONS);
  header.polygons = w.at;
  for (int32_t i = 0; i < header.polygonCount; i++) {
    // Records have no common length, so the type byte is tested and read first and gives the size
    // for the full test.
    if (!in.Holds(from, 1)) return Refuse("a polygon lies outside the model", from);
    const uint8_t type = packed[from];
    // An unused type has size 0 in the tables, and the loop would stand still on it.
    if (!IsValidPolyType(type)) return Refuse("a polygon type that does not occur", type);
    if (!in.Holds(from, static_cast<uint32_t>(StoredPolyRecordSizes[type])))
      return Refuse("a polygon lies outside the model", from);
    const uint32_t size = static_cast<uint32_t>(PolyRecordSizes[type]);
    if (!w.Room(size)) return Refuse("no room for the polygons", w.capacity);
    if (!UnpackPolygon(packed + from, out + w.at, header.vertexCount, header.normalCount))
      return Refuse("a polygon's vertex or normal index is out of range", static_cast<uint32_t>(i));
    from += static_cast<uint32_t>(StoredPolyRecordSizes[type]);
    w.at += size;
  }

  // Nothing in memory uses the index block: it is written as none.
  const uint32_t indexBlock = in.U32(PACKED_INDEX_BLOCK);
  if (indexBlock != 0) WriteDebugLogF("UnpackModel: index block %u ignored.", indexBlock);

  // The block's length is rounded up to a multiple of 8, 1004 to 1008 for instance, and the
  // rounded length is what the caller gets back.
  const uint32_t end = (w.at + 7u) & ~7u;
  if (!w.Room(end - w.at)) return Refuse("no room for the model", w.capacity);
  std::memset(out + w.at, 0, end - w.at);
  // The header goes in last, when the offsets are known and all checks have passed. After a
  // refusal the output may hold sections but no header.
  std::memcpy(out, &header, sizeof header);
  return static_cast<int32_t>(end);
}

uint8_t GetPlaneAxisClass(const ModelPlane& plane) {
  // A component counts as 1 between these limits, both excluded: 0.9995 is on the axis, 0.998 is
  // not. In a unit normal the other two components are then close to zero, so the first match
  // settles the class.
  constexpr float LOW = 0.999f, HIGH = 1.001f;
  const float components[3] = {plane.nx, plane.ny, plane.nz};
  constexpr uint8_t POSITIVE[3] = {PLANE_POS_X, PLANE_POS_Y, PLANE_POS_Z};
  constexpr uint8_t NEGATIVE[3] = {PLANE_NEG_X, PLANE_NEG_Y, PLANE_NEG_Z};
  for (int i = 0; i < 3; i++) {
    const float c = components[i];
    if (c >= 0.0f && LOW < c && c < HIGH) return POSITIVE[i];
    if (c < 0.0f && LOW < -c && -c < HIGH) return NEGATIVE[i];
  }
  return PLANE_GENERAL;
}

void ClassifyModelPlanes(Model* model) {
  const ModelPlane* planes = ModelPlaneList(model);
  uint8_t* record = ModelPolygonList(model);
  int32_t aligned = 0;
  for (int32_t i = 0; i < model->polygonCount; i++) {
    PolyRecord* polygon = reinterpret_cast<PolyRecord*>(record);
    // Assigned, not added, so it also wipes any POLY_PLANE_FIRST set earlier.
    polygon->flags = GetPlaneAxisClass(planes[i]);
    if (polygon->flags != PLANE_GENERAL) aligned++;
    record += PolyRecordSizes[polygon->type];
  }
  // A model without polygons ends up here as well, with 0 of 0 aligned, and gets both flags.
  if (aligned == model->polygonCount)
    model->shapeFlags |= MODEL_AXIS_PLANES | MODEL_ONLY_AXIS_PLANES;
  else if (aligned != 0)
    model->shapeFlags |= MODEL_AXIS_PLANES;
}

void FindSharedPlanes(Model* model) {
  const ModelPlane* planes = ModelPlaneList(model);
  uint8_t* record = ModelPolygonList(model);
  for (int32_t i = 0; i < model->polygonCount; i++) {
    const ModelPlane& p = planes[i];
    // Searches the earlier planes for an exact match in all four values, so the work grows with
    // the square of the polygon count. Planes A, B, A give the indices 0, 1, 0.
    int32_t j = 0;
    // A plane that equals no earlier one (a NaN equals nothing, itself
    // included) is its own first.
    while (j < i && !(planes[j].nx == p.nx && planes[j].ny == p.ny && planes[j].nz == p.nz &&
                      planes[j].distance == p.distance))
      j++;
    PolyRecord* polygon = reinterpret_cast<PolyRecord*>(record);
    // Replaces the plane number read from the packed record, for every kind of polygon.
    polygon->plane = j;
    // Added to the axis class already in the flags. With A, B, A the first two polygons get the
    // mark and the third does not.
    if (j == i) polygon->flags |= POLY_PLANE_FIRST;
    record += PolyRecordSizes[polygon->type];
  }
}
