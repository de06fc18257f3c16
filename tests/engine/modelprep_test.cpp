// Unpacking packed models, the plane classes and the shared planes. The data
// kit writes the packed form from its table; the expected in-memory bytes are
// stated here from the record tables, a second reading of the format.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "datakit/model.h"
#include "engine/modelprep.h"
#include "model_fixture.h"
#include "core/debuglog.h"
#include "support/testing.h"

using engine_test::ReadAt;
using engine_test::Unpack;
using engine_test::UnpackBytes;
using engine_test::UnpackedModel;

namespace {

// The in-memory record of each kind: size and where normals, s,t pairs and
// colours start (-1: none), and how many colour triples it holds.
struct KindLayout {
  // kind is the type without its translucent bit (32), which leaves the layout alone. Offsets are
  // in bytes from the start of the record.
  int kind, size, normals, st, rgb, rgbCount;
};
// A record opens with the type, flags and page bytes, the plane index at 4 and the vertex indices
// at 8; the other fields follow without gaps. Kind 23 has four corners: vertex indices at 8 to 23,
// normal indices at 24 to 39, s,t pairs at 40 to 71 and one colour at 72 to 83, 84 bytes in all.
constexpr KindLayout kKinds[] = {
    {0, 32, -1, -1, 20, 1},  {1, 36, -1, -1, 24, 1},  {2, 56, -1, -1, 20, 3},  {3, 72, -1, -1, 24, 4},
    {4, 56, -1, 20, 44, 1},  {5, 68, -1, 24, 56, 1},  {6, 80, -1, 20, 44, 3},  {7, 104, -1, 24, 56, 4},
    {16, 32, -1, -1, 20, 1}, {17, 36, -1, -1, 24, 1}, {18, 44, 20, -1, 32, 1}, {19, 52, 24, -1, 40, 1},
    {20, 56, -1, 20, 44, 1}, {21, 68, -1, 24, 56, 1}, {22, 68, 20, 32, 56, 1}, {23, 84, 24, 40, 72, 1},
};

// OneTypeModel: header 88, four vertices, one plane, four normals, no aux block.
constexpr size_t kOneTypeVertices = 88, kOneTypePlanes = 88 + 64, kOneTypeNormals = 88 + 64 + 16;
// 88 + 64 + 16 + 64 = 232; with no auxiliary block the polygons follow the normals directly.
constexpr size_t kOneTypePolygons = kOneTypeNormals + 64;

TEST(UnpackModel, EveryTypeLandsAtItsOffsets) {
  for (const KindLayout& k : kKinds)
    for (int translucent : {0, 32}) {
      const uint8_t type = static_cast<uint8_t>(k.kind + translucent);
      SCOPED_TRACE("type " + std::to_string(type));
      const datakit::PackedModel description = datakit::OneTypeModel(type);
      UnpackedModel u = Unpack(description);
      // The returned size is rounded up to 8 bytes: kind 17 ends at 232 + 36 = 268 and gives 272.
      ASSERT_EQ(u.size, static_cast<int32_t>((kOneTypePolygons + k.size + 7) / 8 * 8));
      const uint8_t* b = u.bytes();
      const Model* m = u.model();
      EXPECT_EQ(m->vertexCount, 4);
      EXPECT_EQ(m->polygonCount, 1);
      EXPECT_EQ(m->normalCount, 4);
      EXPECT_EQ(m->vertices, kOneTypeVertices);
      EXPECT_EQ(m->planes, kOneTypePlanes);
      EXPECT_EQ(m->normals, kOneTypeNormals);
      // An empty auxiliary block still gets an offset, the same as the polygons', whereas an
      // absent collision list is 0.
      EXPECT_EQ(m->aux, kOneTypePolygons);
      EXPECT_EQ(m->collision, 0u);
      EXPECT_EQ(m->polygons, kOneTypePolygons);
      EXPECT_EQ(m->indexBlock, 0u);
      // Vertices and normals widened with w = 1.
      EXPECT_EQ(ReadAt<float>(b, kOneTypeVertices + 16 * 2 + 0), 1.0f);
      EXPECT_EQ(ReadAt<float>(b, kOneTypeVertices + 16 * 2 + 8), 10.0f);
      EXPECT_EQ(ReadAt<float>(b, kOneTypeVertices + 16 * 2 + 12), 1.0f);
      EXPECT_EQ(ReadAt<float>(b, kOneTypeNormals + 16 * 3 + 4), -1.0f);
      EXPECT_EQ(ReadAt<float>(b, kOneTypeNormals + 16 * 3 + 12), 1.0f);
      // The plane as the kit worked it out: +z through z = 10.
      EXPECT_EQ(ReadAt<float>(b, kOneTypePlanes + 8), 1.0f);
      EXPECT_EQ(ReadAt<float>(b, kOneTypePlanes + 12), 10.0f);

      const uint8_t* r = b + kOneTypePolygons;
      EXPECT_EQ(r[0], type);
      EXPECT_EQ(r[1], 0);                                  // flags: written by the classifier
      EXPECT_EQ(r[2], k.st >= 0 ? 7 : 0);                  // the page of textured kinds
      EXPECT_EQ(ReadAt<int32_t>(r, 4), 0);                 // plane: the stored one, or none yet
      const int corners = (type & 1) ? 4 : 3;
      for (int c = 0; c < corners; c++) EXPECT_EQ(ReadAt<int32_t>(r, 8 + 4 * c), c);
      if (k.normals >= 0) {
        // The kit numbers the normals backwards, 3 to 0, so a mix-up with the vertex indices would
        // show.
        for (int c = 0; c < corners; c++) EXPECT_EQ(ReadAt<int32_t>(r, k.normals + 4 * c), 3 - c);
      }
      const float st[4][2] = {{0, 1}, {254, 2}, {253, 255}, {3, 252}};
      if (k.st >= 0) {
        for (int c = 0; c < corners; c++) {
          EXPECT_EQ(ReadAt<float>(r, k.st + 8 * c), st[c][0]);
          EXPECT_EQ(ReadAt<float>(r, k.st + 8 * c + 4), st[c][1]);
        }
      }
      const float rgb[4][3] = {{255, 1, 2}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
      for (int t = 0; t < k.rgbCount; t++)
        for (int ch = 0; ch < 3; ch++) EXPECT_EQ(ReadAt<float>(r, k.rgb + 12 * t + 4 * ch), rgb[t][ch]);
      // Colours come last, so their end must be the record's size, which also checks kKinds
      // itself: 56 + 12 x 4 = 104 for kind 7.
      EXPECT_EQ(k.rgb + 12 * k.rgbCount, k.size);
      EXPECT_EQ(PolyRecordSizes[type], k.size);
    }
}

TEST(UnpackModel, TheTablesRepeatEvery32TypesAndMarkLitAndTranslucent) {
  for (int t = 0; t < POLY_TYPE_COUNT; t++) {
    SCOPED_TRACE(t);
    // Bit 8 rules a type out: 8 to 15, 24 to 31, and the same again 32 higher. Such types have
    // size 0 and are marked neither lit nor translucent.
    const bool valid = (t & 8) == 0;
    EXPECT_EQ(IsValidPolyType(static_cast<uint32_t>(t)), valid);
    if (!valid) {
      EXPECT_EQ(PolyRecordSizes[t], 0);
      EXPECT_EQ(StoredPolyRecordSizes[t], 0);
    }
    if (t >= 32) {
      EXPECT_EQ(PolyRecordSizes[t], PolyRecordSizes[t - 32]);
    }
    EXPECT_EQ(PolyTypeLit[t], valid && (t & 16) ? 1 : 0);
    EXPECT_EQ(PolyTypeTranslucent[t], valid && (t & 32) ? 1 : 0);
    if (valid) {
      EXPECT_EQ(StoredPolyRecordSizes[t], datakit::StoredRecordOf(static_cast<uint8_t>(t)).size);
    }
  }
}

TEST(UnpackModel, MixedPolygonsWalkToTheEnd) {
  datakit::PackedModel d = datakit::OneTypeModel(23);
  d.normals.resize(4);
  for (uint8_t type : {0, 33, 2, 51, 6, 55, 20, 7}) {
    datakit::PackedPolygon p = d.polygons[0];
    p.type = type;
    d.polygons.push_back(p);
  }
  d.aux = {1, 2, 3, 4, 5};
  UnpackedModel u = Unpack(d);
  ASSERT_GT(u.size, 0);
  const Model* m = u.model();
  // Nine planes; a 5-byte auxiliary block takes 8, and the polygons follow 4-byte aligned.
  const size_t aux = 88 + 4 * 16 + 9 * 16 + 4 * 16;
  EXPECT_EQ(m->aux, aux);
  EXPECT_EQ(m->polygons, aux + 8);
  EXPECT_EQ(ReadAt<uint8_t>(u.bytes(), m->aux + 4), 5);
  // UnpackBytes fills the buffer with 0xCD beforehand, so a zero here was written as padding.
  EXPECT_EQ(ReadAt<uint8_t>(u.bytes(), m->aux + 5), 0);
  size_t at = m->polygons;
  // Records differ in length, so polygon i cannot be indexed: each type byte gives the step to the
  // next record, and one wrong size throws off the rest of the walk.
  for (int i = 0; i < m->polygonCount; i++) at += static_cast<size_t>(PolyRecordSizes[u.bytes()[at]]);
  // Translucent 33, 51 and 55 are as long as kinds 1, 19 and 23. The records add up to 584, so the
  // walk from 368 ends at 952, already a multiple of 8.
  EXPECT_EQ(at, 84u + 32 + 36 + 56 + 52 + 80 + 84 + 56 + 104 + m->polygons);
  EXPECT_EQ(static_cast<size_t>(u.size), (at + 7) / 8 * 8);
}

TEST(UnpackModel, ABorrowingModelHasNoGeometryOfItsOwn) {
  datakit::PackedModel d = datakit::BorrowingUserModel(3);
  // These lie far past the packed data. A model with its own geometry would be refused for that,
  // but a borrower's values are carried over without being followed.
  d.vertexOffset = 0x1234;
  d.planeOffset = 0x5678;
  d.collisionOffset = 0x9ABC;
  UnpackedModel u = Unpack(d);
  ASSERT_GT(u.size, 0);
  const Model* m = u.model();
  EXPECT_EQ(m->sourceIndex, 3);
  // The normals come right after the header; vertices, planes and collision
  // keep the packed values until relocation links them.
  EXPECT_EQ(m->normals, 88u);
  EXPECT_EQ(m->aux, 88u + 64);
  EXPECT_EQ(m->polygons, 88u + 64 + 8);
  EXPECT_EQ(m->vertices, 0x1234u);
  EXPECT_EQ(m->planes, 0x5678u);
  EXPECT_EQ(m->collision, 0x9ABCu);
  EXPECT_EQ(u.size, 88 + 64 + 8 + 72);
}

TEST(UnpackModel, TheCollisionListIsCopiedWhole) {
  UnpackedModel u = Unpack(datakit::BorrowingSourceModel());
  ASSERT_GT(u.size, 0);
  const Model* m = u.model();
  // Five vertices, two planes, four normals.
  EXPECT_EQ(m->collision, 88u + 80 + 32 + 64);
  // The list is a 4-byte count and then 20 bytes for its one entry. The entry's first byte is 1
  // and its last is 20, so checking both ends shows that it arrived whole.
  EXPECT_EQ(ReadAt<int32_t>(u.bytes(), m->collision), 1);
  EXPECT_EQ(ReadAt<uint8_t>(u.bytes(), m->collision + 4), 1);
  EXPECT_EQ(ReadAt<uint8_t>(u.bytes(), m->collision + 23), 20);
  EXPECT_EQ(m->polygons, m->collision + 24);
}

TEST(UnpackModel, TheOutputBoundIsExact) {
  const std::vector<uint8_t> packed = datakit::PackedModelBytes(datakit::OneTypeModel(7));
  const int32_t needed = UnpackBytes(packed).size;
  ASSERT_EQ(needed, static_cast<int32_t>(kOneTypePolygons + 104));
  // The capacity is held to the byte: 336 is enough, 335 is not, and 40 cannot even take the
  // 88-byte header. Too little room is reported as size 0.
  EXPECT_EQ(UnpackBytes(packed, needed).size, needed);
  EXPECT_EQ(UnpackBytes(packed, needed - 1).size, 0);
  EXPECT_EQ(UnpackBytes(packed, 40).size, 0);
}

// One way to break a good model. describe runs before packing and cut after it, for damage such as
// a shortened buffer that a description cannot express.
struct Refusal {
  const char* what;
  void (*describe)(datakit::PackedModel&);   // spoils the description, or null
  void (*cut)(std::vector<uint8_t>&);        // spoils the written bytes, or null
};

void AddCollisionEntry(datakit::PackedModel& d) {
  d.hasCollision = true;
  d.collision.resize(1);
}

TEST(UnpackModel, RefusesBrokenModels) {
  using datakit::PackedModel;
  using Bytes = std::vector<uint8_t>;
  // Index 4 is the first one outside the four vertices and four normals. Types 8, 60 and 255 all
  // have bit 8 set. Vertex offset 0xFFFFFFF0 is 16 bytes below 2^32, so offset plus length in 32
  // bits would wrap to a small number and seem to fit. The relocated bit, if let through, would
  // make RelocateModel leave raw offsets where addresses belong.
  const Refusal cases[] = {
      {"type 8", [](PackedModel& d) { d.polygons[0].type = 8; }, nullptr},
      {"type 60", [](PackedModel& d) { d.polygons[0].type = 60; }, nullptr},
      {"type 255", [](PackedModel& d) { d.polygons[0].type = 255; }, nullptr},
      {"a vertex index at the count", [](PackedModel& d) { d.polygons[0].vertices[3] = 4; }, nullptr},
      {"a normal index at the count", [](PackedModel& d) { d.polygons[0].normals[1] = 4; }, nullptr},
      {"vertices beyond the end", [](PackedModel& d) { d.vertexOffset = 0xFFFFFFF0u; }, nullptr},
      {"planes beyond the end", [](PackedModel& d) { d.planeOffset = 2000; }, nullptr},
      {"normals beyond the end", [](PackedModel& d) { d.normalCount = 40; }, nullptr},
      {"aux beyond the end", [](PackedModel& d) { d.auxLength = 500; }, nullptr},
      {"polygons beyond the end", [](PackedModel& d) { d.polygonCount = 2; }, nullptr},
      {"a record cut short", nullptr, [](Bytes& b) { b.resize(b.size() - 1); }},
      {"a collision list cut short", AddCollisionEntry, [](Bytes& b) { b.resize(b.size() - 1); }},
      {"a negative collision count", AddCollisionEntry,
       [](Bytes& b) {
         // The packed header holds the collision list's offset at byte 52, and the list opens with
         // its count; four 0xFF bytes make that count -1.
         const uint32_t at = ReadAt<uint32_t>(b.data(), 52);
         for (uint32_t k = 0; k < 4; k++) b[at + k] = 0xFF;
       }},
      {"4097 vertices", [](PackedModel& d) { d.vertices.resize(4097); }, nullptr},
      {"4097 polygons", [](PackedModel& d) { d.polygons.resize(4097, d.polygons[0]); }, nullptr},
      {"2049 normals", [](PackedModel& d) { d.normals.resize(2049); }, nullptr},
      {"the relocated bit", [](PackedModel& d) { d.shapeFlags = 0x8001; }, nullptr},
      {"a header cut short", nullptr, [](Bytes& b) { b.resize(55); }},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // Type 23 has four corners and normal indices, so the spoiled vertices[3] and normals[1] are
    // fields its record really uses.
    datakit::PackedModel d = datakit::OneTypeModel(23);
    if (c.describe) c.describe(d);
    Bytes bytes = datakit::PackedModelBytes(d);
    if (c.cut) c.cut(bytes);
    // The default capacity of 1 MiB would hold even 4097 polygons, so the zeros for the count
    // cases come from the limits, not from lack of room.
    EXPECT_EQ(UnpackBytes(bytes).size, 0);
  }
  // The limits themselves are allowed.
  datakit::PackedModel d = datakit::OneTypeModel(23);
  d.vertices.resize(4096);
  d.normals.resize(2048);
  d.polygons.resize(4096, d.polygons[0]);
  // Header, vertices, planes, normals and polygons come to 88 + 65536 + 65536 + 32768 + 4096 x 84
  // = 507992 bytes.
  EXPECT_GT(Unpack(d, 4 << 20).size, 0);
}

TEST(UnpackModel, ANonZeroIndexBlockIsWrittenAsNoneAndLogged) {
  // The message is read back from debug.log below, so logging has to be on before unpacking.
  DebugLogEnabled = 1;
  datakit::PackedModel d = datakit::OneTypeModel(5);
  d.indexBlock = 0x40;
  UnpackedModel u = Unpack(d);
  ASSERT_GT(u.size, 0);
  EXPECT_EQ(u.model()->indexBlock, 0u);
  const std::vector<uint8_t> log = testing_support::ReadFileBytes("debug.log");
  EXPECT_NE(std::string(log.begin(), log.end()).find("UnpackModel: index block 64 ignored."), std::string::npos);
}

TEST(PlaneAxisClass, OpenBoundsOnEachAxis) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // An axis component must lie strictly between 0.999 and 1.001 in size: 0.9995 passes, while
  // 0.999 and 1.001 themselves do not. NaN fails each comparison and leaves the other components
  // to decide, so NaN in x with z = -1 is still PLANE_NEG_Z.
  const struct {
    ModelPlane plane;
    uint8_t want;
  } cases[] = {
      {{0, -1, 0, 0}, PLANE_NEG_Y},       {{0, 1, 0, 0}, PLANE_POS_Y},          {{0.9995f, 0, 0, 0}, PLANE_POS_X},
      {{-1.0005f, 0, 0, 0}, PLANE_NEG_X}, {{0.999f, 0.0447f, 0, 0}, PLANE_GENERAL}, {{1.001f, 0, 0, 0}, PLANE_GENERAL},
      {{0, 0, 1, 5}, PLANE_POS_Z},        {{0, 0, -1, 5}, PLANE_NEG_Z},         {{0.6f, 0.8f, 0, 0}, PLANE_GENERAL},
      {{nan, 0, -1, 0}, PLANE_NEG_Z},     {{-0.0f, 0, 0, 0}, PLANE_GENERAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.plane.nx) + "," + std::to_string(c.plane.ny) + "," + std::to_string(c.plane.nz));
    EXPECT_EQ(GetPlaneAxisClass(c.plane), c.want);
  }
}

TEST(ClassifyModelPlanes, SetsTheShapeBitsForNoneSomeAllAndEmpty) {
  // With no planes nothing contradicts either claim, so the empty model gets both bits.
  const struct {
    const char* what;
    std::vector<std::array<float, 4>> planes;
    uint16_t bits;
  } cases[] = {
      {"none", {{0.6f, 0.8f, 0, 1}, {0, 0.8f, 0.6f, 1}}, 0},
      {"some", {{0, 0, 1, 1}, {0, 0.8f, 0.6f, 1}}, MODEL_AXIS_PLANES},
      {"all", {{0, 0, 1, 1}, {-1, 0, 0, 1}}, MODEL_AXIS_PLANES | MODEL_ONLY_AXIS_PLANES},
      {"empty", {}, MODEL_AXIS_PLANES | MODEL_ONLY_AXIS_PLANES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    datakit::PackedModel d = datakit::OneTypeModel(0);
    // Bits the classifier does not own; they must come through unchanged.
    d.shapeFlags = 0x4001;
    d.polygons.resize(c.planes.size(), d.polygons[0]);
    d.planes = c.planes;
    UnpackedModel u = Unpack(d);
    ASSERT_GT(u.size, 0);
    ASSERT_EQ(RelocateModel(u.model()), 1);
    // The flags byte is overwritten whole.
    if (!c.planes.empty()) ModelPolygonList(u.model())[1] = 0xF8;
    ClassifyModelPlanes(u.model());
    EXPECT_EQ(u.model()->shapeFlags, 0x4001 | MODEL_RELOCATED | c.bits);
    for (size_t i = 0; i < c.planes.size(); i++) {
      const ModelPlane p = {c.planes[i][0], c.planes[i][1], c.planes[i][2], c.planes[i][3]};
      // Kind 0 records are 32 bytes long, so this is the flags byte of polygon i.
      EXPECT_EQ(ModelPolygonList(u.model())[i * 32 + 1], GetPlaneAxisClass(p));
    }
  }
}

TEST(FindSharedPlanes, PolygonsOnOnePlaneShareTheFirst) {
  UnpackedModel u = Unpack(datakit::SharedPlanesModel());
  ASSERT_GT(u.size, 0);
  ASSERT_EQ(RelocateModel(u.model()), 1);
  // The classifier must come first: it overwrites the whole flags byte and would wipe out
  // POLY_PLANE_FIRST.
  ClassifyModelPlanes(u.model());
  FindSharedPlanes(u.model());
  const uint8_t* r = ModelPolygonList(u.model());
  // Polygons 5 and 7 lie on the plane of polygon 2 and so get index 2; the others name themselves
  // and carry the first-polygon bit.
  const int32_t want[8] = {0, 1, 2, 3, 4, 2, 6, 2};
  for (int i = 0; i < 8; i++) {
    SCOPED_TRACE(i);
    const PolyRecord* p = reinterpret_cast<const PolyRecord*>(r + 32 * i);
    EXPECT_EQ(p->plane, want[i]);
    EXPECT_EQ((p->flags & POLY_PLANE_FIRST) != 0, want[i] == i);
    // Only the class and the first-polygon bit.
    EXPECT_EQ(p->flags & 0xF0, 0);
  }
  EXPECT_EQ(ReadAt<uint8_t>(r, 2 * 32 + 1), static_cast<uint8_t>(PLANE_POS_Z) | static_cast<uint8_t>(POLY_PLANE_FIRST));
}

TEST(FindSharedPlanes, ANanPlaneIsItsOwnFirst) {
  datakit::PackedModel d = datakit::OneTypeModel(0);
  d.polygons.resize(3, d.polygons[0]);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Planes 1 and 2 hold the same values, yet NaN compares unequal even to itself, so they are not
  // merged.
  d.planes = {{0, 0, 1, 10}, {nan, 0, 1, 10}, {nan, 0, 1, 10}};
  UnpackedModel u = Unpack(d);
  ASSERT_EQ(RelocateModel(u.model()), 1);
  ClassifyModelPlanes(u.model());
  FindSharedPlanes(u.model());
  for (int i = 0; i < 3; i++) {
    const PolyRecord* p = reinterpret_cast<const PolyRecord*>(ModelPolygonList(u.model()) + 32 * i);
    EXPECT_EQ(p->plane, i);
    EXPECT_TRUE(p->flags & POLY_PLANE_FIRST);
  }
}

}  // namespace
