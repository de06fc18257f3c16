// Relocation, borrowed geometry, radii, bounds, scaling and the water's area.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "datakit/model.h"
#include "support/glide_recorder.h"
#include "engine/modelgeom.h"
#include "engine/modelprep.h"
#include "model_fixture.h"
#include "world/models.h"
#include "world/textures.h"

using engine_test::Unpack;
using engine_test::UnpackedModel;

namespace {

// A little model table, as the level loader fills it.
class ModelTableTest : public ::testing::Test {
 protected:
  // The table points into this fixture's own vectors, which die with it, so the next test would
  // otherwise find dangling pointers there.
  void TearDown() override {
    ModelTable = nullptr;
    ModelCount = 0;
  }
  // Puts the model at the next table index, so the order of calls fixes the numbers that borrowers
  // name. Growing models_ moves the vectors but not their heap buffers, so Model pointers handed
  // out earlier stay valid. The storage of pointers_ may move, which is why ModelTable is set
  // again on each call.
  Model* Add(UnpackedModel u) {
    EXPECT_GT(u.size, 0);
    models_.push_back(std::move(u));
    pointers_.clear();
    for (UnpackedModel& m : models_) pointers_.push_back(m.model());
    ModelTable = pointers_.data();
    ModelCount = static_cast<int32_t>(pointers_.size());
    return pointers_.back();
  }
  std::vector<UnpackedModel> models_;
  std::vector<Model*> pointers_;
};

TEST_F(ModelTableTest, RelocationIsUndoneExactlyAndHappensOnce) {
  Model* m = Add(Unpack(datakit::BorrowingSourceModel()));
  const std::vector<uint64_t> before = models_[0].storage;
  const uintptr_t base = reinterpret_cast<uintptr_t>(m);
  // Read while they are still offsets from the model's start; relocation replaces them with
  // addresses.
  const uintptr_t vertices = m->vertices, collision = m->collision;
  ASSERT_EQ(RelocateModel(m), 1);
  EXPECT_TRUE(m->shapeFlags & MODEL_RELOCATED);
  EXPECT_EQ(m->vertices, base + vertices);
  EXPECT_EQ(m->collision, base + collision);
  EXPECT_EQ(ModelVertexList(m)[4].z, 12.0f);
  const std::vector<uint64_t> once = models_[0].storage;
  // The second call reports success but must not add the base again.
  EXPECT_EQ(RelocateModel(m), 1);
  EXPECT_EQ(models_[0].storage, once);
  UnrelocateModel(m);
  EXPECT_EQ(models_[0].storage, before);
  UnrelocateModel(m);
  EXPECT_EQ(models_[0].storage, before);
}

TEST_F(ModelTableTest, ABorrowerTakesItsSourcesGeometryAndLeavesItAsItWas) {
  Model* source = Add(Unpack(datakit::BorrowingSourceModel()));
  Model* user = Add(Unpack(datakit::BorrowingUserModel(0)));
  const std::vector<uint64_t> sourceBefore = models_[0].storage;
  // The source is still unrelocated here, so the borrower's links must come out as the source's
  // address plus the source's offsets.
  ASSERT_EQ(RelocateModel(user), 1);
  // The source is back as it was, unrelocated, and the user points into it.
  EXPECT_EQ(models_[0].storage, sourceBefore);
  const uintptr_t base = reinterpret_cast<uintptr_t>(source);
  EXPECT_EQ(user->vertices, base + source->vertices);
  EXPECT_EQ(user->planes, base + source->planes);
  EXPECT_EQ(user->collision, base + source->collision);
  // The borrower's own polygons follow its 88-byte header, 64 bytes of normals and 8 more: offset
  // 160 from itself, not from the source.
  EXPECT_EQ(user->polygons, reinterpret_cast<uintptr_t>(user) + 88 + 64 + 8);
  // Relocated in its own turn, the source gives the same pointers.
  ASSERT_EQ(RelocateModel(source), 1);
  EXPECT_EQ(user->vertices, source->vertices);
  // Taken back, the borrower keeps its source's pointers.
  UnrelocateModel(user);
  EXPECT_EQ(user->polygons, 88u + 64 + 8);
  EXPECT_EQ(user->vertices, source->vertices);
}

TEST_F(ModelTableTest, RefusesSourcesThatCannotLend) {
  Add(Unpack(datakit::BorrowingSourceModel()));  // 0: five vertices, two planes
  Add(Unpack(datakit::BorrowingUserModel(0)));   // 1: borrows from 0
  datakit::PackedModel many = datakit::BorrowingUserModel(0);
  // Six vertices against the source's five, with the sixth in use.
  many.vertices.resize(6);
  many.polygons[0].vertices = {0, 1, 2, 5};
  const struct {
    const char* what;
    datakit::PackedModel model;
  } cases[] = {
      {"a source beyond the table", datakit::BorrowingUserModel(3)},
      {"a negative source", datakit::BorrowingUserModel(-2)},
      {"itself", datakit::BorrowingUserModel(2)},
      {"a source that borrows", datakit::BorrowingUserModel(1)},
      {"a source with fewer vertices", many},
  };
  // Each refused model is taken off again, so the next one also lands at index 2. That makes 2
  // mean the model itself and 3 the first index past the table.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Model* m = Add(Unpack(c.model));
    const std::vector<uint64_t> before = models_.back().storage;
    EXPECT_EQ(RelocateModel(m), 0);
    EXPECT_EQ(models_.back().storage, before);
    models_.pop_back();
  }
  // More planes than the source has: the user's polygons outnumber them.
  datakit::PackedModel planes = datakit::BorrowingUserModel(0);
  planes.polygons.resize(3, planes.polygons[0]);
  Model* m = Add(Unpack(planes));
  EXPECT_EQ(RelocateModel(m), 0);
}

// The two measures cover different vertices: the radii take in unused vertex 4, giving sqrt(3 x
// 100 x 100) and, without y, sqrt(2 x 100 x 100), while the box spans only the triangle's corners.
TEST_F(ModelTableTest, RadiiAndBoundsOverTheUsedVertices) {
  datakit::PackedModel d = datakit::OneTypeModel(0);
  // Vertex 3 (0, 1, 10) is not used by the triangle; vertex 4 lies far off and is unused too.
  d.vertices = {{3, 4, 12}, {-1, 2, 0}, {0, -5, 1}, {0, 1, 10}, {100, 100, 100}};
  Model* m = Add(Unpack(d));
  ASSERT_EQ(RelocateModel(m), 1);
  ComputeModelRadius(m, 0);
  ComputeModelRadius(m, 1);
  EXPECT_FLOAT_EQ(m->radius, std::sqrt(30000.0f));
  EXPECT_FLOAT_EQ(m->flatRadius, std::sqrt(20000.0f));
  ModelBoundsRecord b{};
  EXPECT_EQ(GetModelBounds(&b, 0), &b);
  EXPECT_EQ(b.minX, -1.0f);
  EXPECT_EQ(b.maxX, 3.0f);
  EXPECT_EQ(b.minY, -5.0f);
  EXPECT_EQ(b.maxY, 4.0f);
  EXPECT_EQ(b.minZ, 0.0f);
  EXPECT_EQ(b.maxZ, 12.0f);
  // maxY - minY is 4 - (-5) = 9.
  EXPECT_EQ(b.height, 9.0f);
  EXPECT_EQ(b.heightTruncated, 9);

  datakit::PackedModel single = datakit::OneTypeModel(0);
  single.vertices = {{3, 4, 12}, {0, 0, 0}, {0, 0, 0}};
  Model* s = Add(Unpack(single));
  ASSERT_EQ(RelocateModel(s), 1);
  ComputeModelRadius(s, 0);
  ComputeModelRadius(s, 1);
  // sqrt(9 + 16 + 144) = 13; the flat radius drops y, leaving 9 + 144 = 153 under the root.
  EXPECT_EQ(s->radius, 13.0f);
  EXPECT_EQ(s->flatRadius, std::sqrt(153.0f));
}

TEST_F(ModelTableTest, AModelWithoutPolygonsHasTheEmptyBox) {
  datakit::PackedModel d = datakit::OneTypeModel(0);
  d.vertices = {{0, 0, 0}, {0, 0, 0}};
  d.polygons.clear();
  Model* m = Add(Unpack(d));
  ASSERT_EQ(RelocateModel(m), 1);
  ComputeModelRadius(m, 0);
  ComputeModelRadius(m, 1);
  EXPECT_EQ(m->radius, 0.0f);
  EXPECT_EQ(m->flatRadius, 0.0f);
  ModelBoundsRecord b{};
  GetModelBounds(&b, 0);
  // With no polygon to visit, the box stays inside out, minimum above maximum, so the height is
  // -1000000 - 1000000.
  EXPECT_EQ(b.minX, 1000000.0f);
  EXPECT_EQ(b.minY, 1000000.0f);
  EXPECT_EQ(b.maxZ, -1000000.0f);
  EXPECT_EQ(b.height, -2000000.0f);
  EXPECT_EQ(b.heightTruncated, -2000000);
}

TEST_F(ModelTableTest, ScalingABorrowerScalesItsSource) {
  Model* source = Add(Unpack(datakit::BorrowingSourceModel()));
  Model* user = Add(Unpack(datakit::BorrowingUserModel(0)));
  ASSERT_EQ(RelocateModel(source), 1);
  ASSERT_EQ(RelocateModel(user), 1);
  ComputeModelRadius(source, 0);
  const float radius = source->radius;
  // The borrower's vertex list is the source's memory, but its own count of four limits the
  // scaling. Vertex 2 goes from (1, 1, 10) to (2, 3, 5).
  ScaleModelVertices(user, 2.0f, 3.0f, 0.5f);
  // The user's four vertices are the source's first four; the fifth stays.
  EXPECT_EQ(ModelVertexList(source)[2].x, 2.0f);
  EXPECT_EQ(ModelVertexList(source)[2].y, 3.0f);
  EXPECT_EQ(ModelVertexList(source)[2].z, 5.0f);
  EXPECT_EQ(ModelVertexList(source)[4].z, 12.0f);
  // Scaling does not refresh the source's stored radius; that takes another ComputeModelRadius.
  EXPECT_EQ(source->radius, radius);
  // Planes need this call of their own: the distance was still 10 after the vertices were scaled.
  // The normal keeps its length.
  ScaleModelPlanes(source, 1.7f);
  EXPECT_EQ(ModelPlaneList(source)[0].distance, 10.0f * 1.7f);
  EXPECT_EQ(ModelPlaneList(source)[0].nz, 1.0f);
}

TEST(FindSeaTextureArea, FindsTheSeaOrNothing) {
  TextureArea areas[] = {glide_recorder::MakeArea("SEAWEED", 1, 0, 0, 8, 8), glide_recorder::MakeArea("SEA", 2, 4, 4, 64, 64)};
  TextureAreas = areas;
  // With a count of one only SEAWEED is searched, so a match on the leading letters alone would
  // show up here.
  TextureAreaCount = 1;
  EXPECT_EQ(FindSeaTextureArea(), nullptr);
  EXPECT_EQ(SeaTextureArea, nullptr);
  TextureAreaCount = 2;
  EXPECT_EQ(FindSeaTextureArea(), &areas[1]);
  EXPECT_EQ(SeaTextureArea, &areas[1]);
  TextureAreas = nullptr;
  TextureAreaCount = 0;
}

}  // namespace
