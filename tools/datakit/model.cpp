/*
 * Serialises a PackedModel into its binary form and builds small models to feed to it.
 * PackedModelBytes first adds up the section sizes to fix every offset, then fills a zeroed
 * buffer; StoredRecordOf supplies the polygon record layout for both steps, so the two stay in
 * agreement. The model builders below only fill in a PackedModel and mostly leave its planes
 * empty, to be derived by PlaneOfPolygon when the bytes are made.
 */
#include "datakit/model.h"

#include <algorithm>
#include <cmath>

#include "datakit/bytes.h"

namespace datakit {

namespace {

// Writes the low byte first. The checked access throws if the offset lies outside the buffer,
// instead of writing past it.
void SetU16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

bool IsQuad(uint8_t type) { return type & 0x01; }
int Corners(uint8_t type) { return IsQuad(type) ? 4 : 3; }
// With 0x10 set, the types with 0x02 carry a normal per corner and a single colour, so only types
// 2, 3, 6 and 7 hold a colour per corner.
bool PerCornerColour(uint8_t type) { return (type & 0x02) && !(type & 0x10); }

}  // namespace

// Only the low five bits choose the row. A field of -1 is absent from that record, and size 0
// marks a type without a layout, which callers must test before using the offsets.
StoredRecordLayout StoredRecordOf(uint8_t type) {
  // The packed record table, row by row: size, plane word, first normal word,
  // first s byte, first r byte.
  switch (type & 0x1F) {
    case 0: return {12, -1, -1, -1, 8};
    case 1: return {16, -1, -1, -1, 12};
    case 2: return {20, -1, -1, -1, 8};
    case 3: return {28, -1, -1, -1, 12};
    case 4: return {20, -1, -1, 10, 16};
    case 5: return {24, -1, -1, 12, 20};
    case 6: return {28, -1, -1, 10, 16};
    // The largest record: vertices at 2 to 9, s and t pairs at 12 to 19, then four colours of 4
    // bytes each from 20 to 35.
    case 7: return {36, -1, -1, 12, 20};
    // From here on a record holds either one plane number (16, 17, 20, 21) or one normal number
    // per corner (18, 19, 22, 23), never both.
    case 16: return {16, 10, -1, -1, 12};
    case 17: return {16, 10, -1, -1, 12};
    case 18: return {20, -1, 10, -1, 16};
    case 19: return {24, -1, 12, -1, 20};
    case 20: return {20, 8, -1, 10, 16};
    case 21: return {24, 10, -1, 12, 20};
    case 22: return {24, -1, 8, 14, 20};
    case 23: return {32, -1, 12, 20, 28};
    default: return {0, -1, -1, -1, -1};
  }
}

// Takes the cross product of the edges from corner 0 to corners 1 and 2; a quad's fourth corner is
// not looked at. The last value is the normal's dot product with corner 0, so points on the plane
// satisfy n . p = d. The square (0,0,10), (1,0,10), (1,1,10) gives (0, 0, 1, 10).
std::array<float, 4> PlaneOfPolygon(const PackedModel& model, const PackedPolygon& polygon) {
  auto at = [&](int c) { return model.vertices.at(polygon.vertices[static_cast<size_t>(c)]); };
  const std::array<float, 3> a = at(0), b = at(1), c = at(2);
  const double e1[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
  const double e2[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
  double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
  const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // Corners in a line give length 0; skipping the division leaves a plane of zeros instead of
  // NaNs.
  if (length > 0)
    for (double& x : n) x /= length;
  const double d = n[0] * a[0] + n[1] * a[1] + n[2] * a[2];
  return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]), static_cast<float>(d)};
}

std::vector<uint8_t> PackedModelBytes(const PackedModel& m) {
  // A source of -1 means the model holds its own geometry. Otherwise its vertices, planes and
  // collision list are left out of the bytes and their offsets default to 0.
  const bool own = m.source == -1;
  std::vector<std::array<float, 4>> planes = m.planes;
  // One plane per polygon in polygon order, which is what makes the polygon's own index the right
  // default plane number further down.
  if (planes.empty() && own)
    for (const PackedPolygon& p : m.polygons) planes.push_back(PlaneOfPolygon(m, p));

  // Sections in the order the game's own files use: vertices, planes,
  // normals, polygons, auxiliary block, collision list.
  size_t at = kPackedModelHeaderSize;
  // Each offset is noted before its section's size is added. OneTypeModel(21) takes 48 bytes of
  // vertices, 16 of planes and 48 of normals, so its polygons start 112 bytes after the header.
  const size_t vertexAt = at;
  if (own) at += 12 * m.vertices.size();
  const size_t planeAt = at;
  if (own) at += 16 * planes.size();
  const size_t normalAt = at;
  at += 12 * m.normals.size();
  const size_t polygonAt = at;
  // A type that does not occur takes its type byte alone.
  for (const PackedPolygon& p : m.polygons) at += static_cast<size_t>(std::max(StoredRecordOf(p.type).size, 1));
  const size_t auxAt = at;
  at += m.aux.size();
  const size_t collisionAt = at;
  if (own && m.hasCollision) at += 4 + 20 * m.collision.size();

  // The buffer starts zeroed, so padding and any field not written below read as 0.
  std::vector<uint8_t> bytes(at, 0);
  SetU16(bytes, 0, m.header0);
  SetU16(bytes, 2, m.shapeFlags);
  SetU32(bytes, 4, static_cast<uint32_t>(m.source));
  SetU32(bytes, 8, m.kindFlags);
  SetF32(bytes, 12, m.radius);
  SetF32(bytes, 16, m.flatRadius);
  // From here each optional value replaces only the header field. The sections are still sized and
  // placed from the vectors, so a header can be made to disagree with its body.
  SetU16(bytes, 20, m.vertexCount.value_or(static_cast<uint16_t>(m.vertices.size())));
  SetU16(bytes, 22, m.polygonCount.value_or(static_cast<uint16_t>(m.polygons.size())));
  SetU16(bytes, 24, m.normalCount.value_or(static_cast<uint16_t>(m.normals.size())));
  SetU16(bytes, 26, m.auxLength.value_or(static_cast<uint16_t>(m.aux.size())));
  SetU32(bytes, 28, m.auxOffset.value_or(static_cast<uint32_t>(auxAt)));
  SetU32(bytes, 32, m.vertexOffset.value_or(own ? static_cast<uint32_t>(vertexAt) : 0));
  SetU32(bytes, 36, m.planeOffset.value_or(own ? static_cast<uint32_t>(planeAt) : 0));
  SetU32(bytes, 40, m.normalOffset.value_or(static_cast<uint32_t>(normalAt)));
  SetU32(bytes, 44, m.polygonOffset.value_or(static_cast<uint32_t>(polygonAt)));
  SetU32(bytes, 48, m.indexBlock.value_or(0));
  SetU32(bytes, 52, m.collisionOffset.value_or(own && m.hasCollision ? static_cast<uint32_t>(collisionAt) : 0));

  if (own) {
    for (size_t i = 0; i < m.vertices.size(); i++)
      for (size_t k = 0; k < 3; k++) SetF32(bytes, vertexAt + 12 * i + 4 * k, m.vertices[i][k]);
    for (size_t i = 0; i < planes.size(); i++)
      for (size_t k = 0; k < 4; k++) SetF32(bytes, planeAt + 16 * i + 4 * k, planes[i][k]);
  }
  for (size_t i = 0; i < m.normals.size(); i++)
    for (size_t k = 0; k < 3; k++) SetF32(bytes, normalAt + 12 * i + 4 * k, m.normals[i][k]);

  // Records vary in size, so the position is carried along and must advance by exactly what the
  // sizing loop counted.
  size_t record = polygonAt;
  for (size_t i = 0; i < m.polygons.size(); i++) {
    const PackedPolygon& p = m.polygons[i];
    const StoredRecordLayout l = StoredRecordOf(p.type);
    if (l.size == 0) {
      // A type that does not occur: only its type byte, for the refusal cases.
      bytes.at(record) = p.type;
      record += 1;
      continue;
    }
    bytes.at(record) = p.type;
    // Byte 1 holds the page only for types with 0x04; in the others it stays 0.
    if (p.type & 0x04) bytes.at(record + 1) = p.page;
    const int corners = Corners(p.type);
    // A triangle writes three vertex numbers, and the fourth entry of the array is ignored.
    for (int c = 0; c < corners; c++) SetU16(bytes, record + 2 + 2 * c, p.vertices[static_cast<size_t>(c)]);
    if (l.plane >= 0) SetU16(bytes, record + l.plane, p.plane.value_or(static_cast<uint16_t>(i)));
    if (l.normals >= 0)
      for (int c = 0; c < corners; c++) SetU16(bytes, record + l.normals + 2 * c, p.normals[static_cast<size_t>(c)]);
    if (l.st >= 0)
      for (int c = 0; c < corners; c++) {
        bytes.at(record + l.st + 2 * c) = p.st[static_cast<size_t>(c)][0];
        bytes.at(record + l.st + 2 * c + 1) = p.st[static_cast<size_t>(c)][1];
      }
    // Colours are 4 bytes apart but only three are written, so the fourth byte of each stays 0.
    const int triples = PerCornerColour(p.type) ? corners : 1;
    for (int k = 0; k < triples; k++)
      for (int ch = 0; ch < 3; ch++) bytes.at(record + l.rgb + 4 * k + ch) = p.rgb[static_cast<size_t>(k)][ch];
    record += static_cast<size_t>(l.size);
  }

  for (size_t i = 0; i < m.aux.size(); i++) bytes.at(auxAt + i) = m.aux[i];
  if (own && m.hasCollision) {
    // The record count comes first, which is the extra 4 bytes in the size above. A model with
    // hasCollision set and no records still gets a count of 0.
    SetU32(bytes, collisionAt, static_cast<uint32_t>(m.collision.size()));
    for (size_t i = 0; i < m.collision.size(); i++)
      for (size_t k = 0; k < 20; k++) bytes.at(collisionAt + 4 + 20 * i + k) = m.collision[i][k];
  }
  return bytes;
}

// Each value is stored low byte first, with negatives in two's complement: -2 becomes FE FF. Bytes
// 8, 9, 12 and 13 are not set and stay 0.
std::array<uint8_t, 20> CollisionBoxBytes(const CollisionBox& box) {
  std::array<uint8_t, 20> bytes{};
  auto put = [&bytes](size_t at, int16_t value) {
    bytes[at] = static_cast<uint8_t>(static_cast<uint16_t>(value));
    bytes[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
  };
  put(0, box.type);
  put(2, box.x);
  put(4, box.y);
  put(6, box.z);
  put(10, box.angle);
  put(14, box.width);
  put(16, box.height);
  put(18, box.length);
  return bytes;
}

// --- fixtures -----------------------------------------------------------------------------

PackedModel OneTypeModel(uint8_t type) {
  PackedModel m;
  // A unit square at depth 10, corners clockwise on screen: its normal is +z.
  m.vertices = {{0, 0, 10}, {1, 0, 10}, {1, 1, 10}, {0, 1, 10}};
  // Four different normals, which the polygon takes in the reverse order of its vertices, so
  // mixing up the two number lists changes the result.
  m.normals = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  PackedPolygon p;
  p.type = type;
  p.page = 7;
  // Four corners are filled in for every type; a triangle type uses the first three.
  p.vertices = {0, 1, 2, 3};
  p.normals = {3, 2, 1, 0};
  p.st = {{{0, 1}, {254, 2}, {253, 255}, {3, 252}}};
  p.rgb = {{{255, 1, 2}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}}};
  m.polygons = {p};
  if (type & 0x10) m.shapeFlags = 0x0001;
  return m;
}

// Six textured quads over eight shared corners. The derived planes have their normals pointing
// into the box: the -x face {0, 2, 6, 4} gives +x. This needs lo below hi on each axis, as
// swapping one axis reverses every winding.
PackedModel AxisBoxModel(std::array<float, 3> lo, std::array<float, 3> hi) {
  PackedModel m;
  m.shapeFlags = 0x0001;
  // Corner k: x from bit 0, y from bit 1, z from bit 2.
  for (int k = 0; k < 8; k++) m.vertices.push_back({k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]});
  // Each face's corners clockwise as seen from outside.
  const std::array<std::array<uint16_t, 4>, 6> faces = {{
      {0, 2, 6, 4},  // -x
      {1, 5, 7, 3},  // +x
      {4, 6, 7, 5},  // +z
      {0, 1, 3, 2},  // -z
      {0, 4, 5, 1},  // -y (up)
      {2, 3, 7, 6},  // +y (down)
  }};
  for (const auto& f : faces) {
    PackedPolygon p;
    p.type = 21;
    p.page = 0;
    p.vertices = f;
    p.st = {{{0, 0}, {255, 0}, {255, 255}, {0, 255}}};
    p.rgb[0] = {200, 200, 200};
    m.polygons.push_back(p);
  }
  return m;
}

// Reuses the box's corners and faces, but in plain coloured quads of type 1, which store no plane
// number or texture corners. A different colour on each wall tells them apart.
PackedModel AxisRoomModel(std::array<float, 3> lo, std::array<float, 3> hi) {
  PackedModel m = AxisBoxModel(lo, hi);
  m.shapeFlags = 0;
  const std::array<std::array<uint8_t, 3>, 6> colours = {
      {{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {200, 40, 200}, {40, 200, 200}}};
  for (size_t f = 0; f < m.polygons.size(); f++) {
    PackedPolygon& p = m.polygons[f];
    p.type = 1;
    // The other way round: clockwise as seen from inside.
    p.vertices = {p.vertices[0], p.vertices[3], p.vertices[2], p.vertices[1]};
    p.rgb[0] = colours[f];
  }
  return m;
}

// Neighbouring quads share vertices: 2 cells a side give 9 vertices and 4 quads, and the last quad
// uses 4, 5, 8 and 7. Vertex numbers and the header's count are 16 bits wide, so cells can go up
// to 254 (255 x 255 = 65025 vertices).
PackedModel QuadGridModel(uint8_t type, uint8_t page, std::array<float, 3> origin, std::array<float, 3> across,
                          std::array<float, 3> down, int cells, std::array<float, 3> normal) {
  PackedModel m;
  if (type & 0x10) m.shapeFlags = 0x0001;
  const int side = cells + 1;
  for (int j = 0; j < side; j++)
    for (int i = 0; i < side; i++) {
      std::array<float, 3> v;
      for (size_t k = 0; k < 3; k++)
        v[k] = origin[k] + static_cast<float>(i) * across[k] + static_cast<float>(j) * down[k];
      m.vertices.push_back(v);
      m.normals.push_back(normal);
    }
  for (int j = 0; j < cells; j++)
    for (int i = 0; i < cells; i++) {
      PackedPolygon p;
      p.type = type;
      p.page = page;
      const int at = j * side + i;
      p.vertices = {static_cast<uint16_t>(at), static_cast<uint16_t>(at + 1), static_cast<uint16_t>(at + side + 1),
                    static_cast<uint16_t>(at + side)};
      // One normal was added with each vertex, so the same numbers serve both lists.
      p.normals = p.vertices;
      p.st = {{{0, 0}, {255, 0}, {255, 255}, {0, 255}}};
      for (auto& c : p.rgb) c = {255, 255, 255};
      m.polygons.push_back(p);
    }
  return m;
}

PackedModel AllKindsModel(uint8_t page, float side, float gap, float depth) {
  PackedModel m;
  m.shapeFlags = 0x0001;
  // Normals leaning each its own way, so lit corners differ.
  m.normals = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, 0.6f, 0.8f}, {-0.6f, -0.48f, 0.64f}};
  // Centres the four by four layout on 0. With side 10 and gap 2 the step is 12 and the start -23,
  // so the last square runs from 13 to 23.
  const float step = side + gap, start = -(4.0f * side + 3.0f * gap) / 2.0f;
  for (int k = 0; k < 16; k++) {
    const float x = start + static_cast<float>(k % 4) * step, y = start + static_cast<float>(k / 4) * step;
    // Each square lies one unit deeper than the one before, so no two share a depth.
    const float z = depth + static_cast<float>(k);
    const uint16_t first = static_cast<uint16_t>(m.vertices.size());
    m.vertices.push_back({x, y, z});
    m.vertices.push_back({x + side, y, z});
    m.vertices.push_back({x + side, y + side, z});
    m.vertices.push_back({x, y + side, z});
    PackedPolygon p;
    // Maps 0 to 15 onto the types that have a record layout: 0 to 7 stay, and 8 to 15 become 16 to
    // 23. For example, 13 becomes 5 | 0x10 = 21.
    p.type = static_cast<uint8_t>((k & 7) | (k & 8 ? 0x10 : 0));
    p.page = page;
    p.vertices = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                  static_cast<uint16_t>(first + 3)};
    p.normals = {0, 1, 2, 3};
    // Each square shows its own 64 x 64 tile of the page. The last tile starts at 192 and ends at
    // 255, which just fits a byte.
    const uint8_t s0 = static_cast<uint8_t>(64 * (k % 4)), t0 = static_cast<uint8_t>(64 * (k / 4));
    p.st = {{{s0, t0}, {static_cast<uint8_t>(s0 + 63), t0}, {static_cast<uint8_t>(s0 + 63), static_cast<uint8_t>(t0 + 63)},
             {s0, static_cast<uint8_t>(t0 + 63)}}};
    p.rgb = {{{240, 120, 60}, {60, 240, 120}, {120, 60, 240}, {200, 200, 200}}};
    m.polygons.push_back(p);
  }
  return m;
}

// Opposite corners share a depth: 0 and 2 at depth + rise, 1 and 3 at depth - rise. Unless rise is
// 0 the quad is not flat, and its derived plane fits the first three corners only. Four vertices
// replace four, so the polygon's numbers stay valid.
PackedModel SaddleQuadModel(uint8_t type, float half, float depth, float rise) {
  PackedModel m = OneTypeModel(type);
  m.vertices = {{-half, -half, depth + rise}, {half, -half, depth - rise}, {half, half, depth + rise},
                {-half, half, depth - rise}};
  return m;
}

PackedModel SharedPlanesModel() {
  PackedModel m;
  // Vertices 0-3 span the plane z = 5; 4-8 tilt the triangles on edge 0-1
  // each into a plane of its own.
  m.vertices = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5}};
  // The third corners lie at depths 6 to 10, so the slope away from edge 0-1 differs for each
  // triangle.
  for (int k = 0; k < 5; k++) m.vertices.push_back({0.5f, 1, 6.0f + static_cast<float>(k)});
  const std::array<std::array<uint16_t, 4>, 3> flat = {{{0, 1, 2, 0}, {1, 3, 2, 0}, {0, 1, 3, 0}}};
  int tilted = 0, shared = 0;
  for (int i = 0; i < 8; i++) {
    PackedPolygon p;
    p.type = 0;
    // Polygons 2, 5 and 7 lie in z = 5 and wind the same way, so all three derive the plane (0, 0,
    // 1, 5). They are spread among the five tilted ones, not next to each other.
    if (i == 2 || i == 5 || i == 7)
      p.vertices = flat[static_cast<size_t>(shared++)];
    else
      p.vertices = {0, 1, static_cast<uint16_t>(4 + tilted++), 0};
    // Red holds the polygon's index, so each can be recognised after reordering.
    p.rgb[0] = {static_cast<uint8_t>(i), 0, 0};
    m.polygons.push_back(p);
  }
  return m;
}

// Holds what another model can borrow: vertices, planes and a collision list. Its second polygon
// is a triangle on the added vertex 4, so records of 24 and 12 bytes follow each other.
PackedModel BorrowingSourceModel() {
  PackedModel m = OneTypeModel(21);
  m.vertices.push_back({2, 2, 12});
  m.hasCollision = true;
  m.collision.push_back({});
  // Bytes 1 to 20 are all different, so a shifted or swapped byte in the record shows.
  for (size_t k = 0; k < 20; k++) m.collision[0][k] = static_cast<uint8_t>(k + 1);
  PackedPolygon second = m.polygons[0];
  second.type = 0;
  second.vertices = {0, 1, 4, 0};
  m.polygons.push_back(second);
  return m;
}

// OneTypeModel still fills in four vertices; with a source set they are not written, but the
// header's vertex count remains 4. Normals, polygons and the auxiliary block are the model's own.
// Passing -1 would make it an ordinary model with its own geometry.
PackedModel BorrowingUserModel(int32_t sourceIndex) {
  PackedModel m = OneTypeModel(5);
  m.source = sourceIndex;
  m.aux = {9, 8, 7, 6, 5};
  return m;
}

}  // namespace datakit
