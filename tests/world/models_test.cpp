// Models by name, render classes and the per-model switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/modelprep.h"
#include "level_fixture.h"
#include "mission/events.h"
#include "world/daynight.h"
#include "world/models.h"

namespace {

using namespace world_test;

// --- render classes -----------------------------------------------------------------------

struct ClassCase {
  // The two flag words are separate: 0x0800 means a shadow in the draw flags but night only in the
  // kind flags.
  uint16_t draw;
  uint32_t kind;
  int32_t night;
  uint8_t render_class;
};

// The list is walked from shadow through late blend, blend, water, water detail and palette 19 to
// night only, and the first hit wins. The row with 0x1840 and 0x0802 sets five of these flags and
// still comes out as a shadow.
TEST(RenderClass, TheFirstMatchingFlagDecidesAndNightOnlyDependsOnTheLoad) {
  const ClassCase cases[] = {
      {0x0000, 0x0000, 0, RENDER_AT_ONCE},
      {0x0800, 0x0000, 0, RENDER_SHADOW},
      {0x0008, 0x0000, 0, RENDER_BLEND_LATE},
      {0x1000, 0x0000, 0, RENDER_BLEND},
      {0x0080, 0x0000, 0, RENDER_WATER},
      {0x0040, 0x0000, 0, RENDER_WATER_DETAIL},
      {0x0000, 0x0002, 0, RENDER_PALETTE19},
      {0x0000, 0x0800, 0, RENDER_NEVER},
      {0x0000, 0x0800, 1, RENDER_AT_ONCE},
      // Precedence, one pair at a time down the list.
      {0x0808, 0x0000, 0, RENDER_SHADOW},
      {0x1008, 0x0000, 0, RENDER_BLEND_LATE},
      {0x1080, 0x0000, 0, RENDER_BLEND},
      {0x00C0, 0x0000, 0, RENDER_WATER},
      {0x0040, 0x0002, 0, RENDER_WATER_DETAIL},
      {0x0000, 0x0802, 0, RENDER_PALETTE19},
      {0x1840, 0x0802, 0, RENDER_SHADOW},
      // Flags that choose no pass.
      {0x2404, 0x4100, 0, RENDER_AT_ONCE},
  };
  for (const ClassCase& c : cases) {
    // Night must be set before the call, because the choice reads the global. It matters only when
    // no earlier flag has matched.
    NightActive = c.night;
    EXPECT_EQ(ChooseRenderClass(c.draw, c.kind), c.render_class)
        << std::hex << "draw " << c.draw << " kind " << c.kind << " night " << c.night;
  }
  NightActive = 0;
}

// The value is stored as given and not reduced to 0 or 1: after storing 7 the next call returns 7.
// A caller can thus save the old value and put it back unchanged.
TEST(ModelSwitches, SetModelEnabledReturnsThePreviousValue) {
  ModelEnabled[5] = 1;
  EXPECT_EQ(SetModelEnabled(5, 0), 1);
  EXPECT_EQ(ModelEnabled[5], 0);
  EXPECT_EQ(SetModelEnabled(5, 7), 0);
  EXPECT_EQ(SetModelEnabled(5, 1), 7);
  // The last valid index is accepted, while the two calls below test the first index outside on
  // each side.
  EXPECT_EQ(SetModelEnabled(MODEL_TABLE_SIZE - 1, 1), 0);
  // Outside the table nothing is stored (a name not found gives -1).
  EXPECT_EQ(SetModelEnabled(-1, 1), 0);
  EXPECT_EQ(SetModelEnabled(MODEL_TABLE_SIZE, 1), 0);
}

// --- lumps 1, 12 and 13 ------------------------------------------------------------------

class LevelModels : public LevelTest {
 protected:
  // Render classes depend on night at load time, so a flag left on would change what the next
  // test's night-only models become.
  void TearDown() override {
    NightActive = 0;
    LevelTest::TearDown();
  }
  // The shape is an arbitrary small box. Only the two flag words matter to the render class.
  static datakit::PackedModel Flagged(uint16_t draw, uint32_t kind) {
    datakit::PackedModel model = datakit::AxisBoxModel({-1, -1, -1}, {1, 1, 1});
    model.shapeFlags = draw;
    model.kindFlags = kind;
    return model;
  }
};

// Three models share one area. Two of the names differ only in case, which separates the two
// lookups: one ignores case and returns an index, the other wants the exact name and returns a
// pointer.
TEST_F(LevelModels, ModelsUnpackBackToBackAndAreFoundByName) {
  datakit::LevelDescription level;
  level.named_models = {{"BOX", datakit::AxisBoxModel({-1, -2, -3}, {4, 5, 6})},
                        {"LAMP", datakit::SharedPlanesModel()},
                        {"lamp", datakit::OneTypeModel(1)}};
  WriteLevel(level);
  ASSERT_EQ(LoadLevel(), 1);
  ASSERT_EQ(ModelCount, 3);
  ASSERT_NE(ModelArea, nullptr);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(ModelTable[0]), ModelArea);
  // Each model starts after the one before it, at a multiple of 8 bytes from the start of the
  // area.
  for (int i = 1; i < 3; ++i) {
    EXPECT_GT(ModelTable[i], ModelTable[i - 1]);
    EXPECT_EQ((reinterpret_cast<uintptr_t>(ModelTable[i]) - reinterpret_cast<uintptr_t>(ModelArea)) % 8, 0u);
  }
  for (int i = 0; i < 3; ++i) EXPECT_NE(ModelTable[i]->shapeFlags & MODEL_RELOCATED, 0) << i;
  // The box's radius and bounds were worked out at load.
  EXPECT_FLOAT_EQ(ModelTable[0]->radius, std::sqrt(16.0f + 25.0f + 36.0f));
  EXPECT_EQ(ModelBounds[0].minY, -2.0f);
  EXPECT_EQ(ModelBounds[0].maxZ, 6.0f);
  EXPECT_EQ(ModelBounds[0].heightTruncated, 7);

  // Any case finds the first of that name; the exact name finds its own.
  EXPECT_EQ(FindModelIndex("lamp"), 1);
  EXPECT_EQ(FindModelIndex("LAMP"), 1);
  EXPECT_EQ(FindModel("LAMP"), ModelTable[1]);
  EXPECT_EQ(FindModel("lamp"), ModelTable[2]);
  EXPECT_EQ(FindModel("Lamp"), nullptr);
  EXPECT_EQ(FindModelIndex("LAMPS"), -1);
  EXPECT_EQ(FindModelIndex(""), -1);
  EXPECT_EQ(FindModel(nullptr), nullptr);
}

TEST_F(LevelModels, ALevelWithoutNamesLoadsButFindsNothingAndAsksForItsWheels) {
  datakit::LevelDescription level;
  // Giving the lump's body directly instead of named models leaves the level without a name block.
  level.models = datakit::ModelsLumpBody({datakit::OneTypeModel(0)});
  WriteLevel(level);
  ASSERT_EQ(LoadLevel(), 1);
  EXPECT_EQ(ModelCount, 1);
  EXPECT_EQ(ModelNames, nullptr);
  EXPECT_EQ(FindModelIndex("HUBCAP"), -1);
  EXPECT_EQ(FindModel("HUBCAP"), nullptr);
  // One level-data box for each wheel model, and none for broken data.
  EXPECT_EQ(CountBoxes("ERROR IN _LEVEL_ DATA"), 4);
  EXPECT_EQ(DamageBoxes(), 0);
  EXPECT_EQ(HubcapModel, nullptr);
}

// Names belong to models by their order in the block. The search must stop at the block's size as
// well as at the model count, since here the names run out first.
TEST_F(LevelModels, NamesStopAtTheEndOfTheirBlock) {
  datakit::LevelDescription level;
  level.named_models = {{"A", datakit::OneTypeModel(0)}, {"B", datakit::OneTypeModel(0)},
                        {"C", datakit::OneTypeModel(0)}};
  // Two names for three models, the last without its terminator.
  level.model_names.reset();
  // The last name, BB, is ended only by the end of the block and must still be found.
  std::vector<uint8_t> names = {'A', 0, 'B', 'B'};
  level.extra_lumps = {{datakit::kLumpModelNames, names}};
  level.named_models[0].name = "";
  std::vector<datakit::KitLump> lumps = datakit::LevelLumps(level);
  // Drop the names the description wrote, keep the short block.
  lumps.erase(std::remove_if(lumps.begin(), lumps.end(),
                             [&](const datakit::KitLump& l) { return l.type == datakit::kLumpModelNames && l.body != names; }),
              lumps.end());
  // The lumps are written as edited. Writing the description again would bring its own names back.
  WriteLevel(datakit::LevelFileBytes(lumps));
  ASSERT_EQ(LoadLevel(), 1);
  EXPECT_EQ(ModelNamesSize, 4);
  EXPECT_EQ(FindModelIndex("A"), 0);
  EXPECT_EQ(FindModelIndex("BB"), 1);
  EXPECT_EQ(FindModelIndex("C"), -1);
  EXPECT_EQ(FindModelIndex(""), -1);  // the walk ends with the block: model 2 has no name
}

// Model 0 borrows from model 1, which comes later in the lump, so its pointers can be settled only
// once the source's place is known.
TEST_F(LevelModels, ABorrowingModelBeforeItsSourceSharesItsGeometryAndKeepsItsOwnNormals) {
  datakit::LevelDescription level;
  level.named_models = {{"USER", datakit::BorrowingUserModel(1)}, {"SOURCE", datakit::BorrowingSourceModel()}};
  WriteLevel(level);
  ASSERT_EQ(LoadLevel(), 1);
  const Model* user = FindModel("USER");
  const Model* source = FindModel("SOURCE");
  ASSERT_NE(user, nullptr);
  ASSERT_NE(source, nullptr);
  EXPECT_NE(user->shapeFlags & MODEL_RELOCATED, 0);
  // Equal pointers mean that the geometry is shared and not copied. Normals and polygons must
  // differ, as the borrower has its own.
  EXPECT_EQ(user->vertices, source->vertices);
  EXPECT_EQ(user->planes, source->planes);
  EXPECT_EQ(user->collision, source->collision);
  EXPECT_NE(user->normals, source->normals);
  EXPECT_NE(user->polygons, source->polygons);
}

TEST_F(LevelModels, TheRenderClassIsDecidedAtLoadByTheModelsFlags) {
  for (int32_t night : {0, 1}) {
    SCOPED_TRACE(night ? "night" : "day");
    // Night is set before the load because the class is worked out once, there, and then kept in
    // ModelRenderClass.
    NightActive = night;
    datakit::LevelDescription level;
    // The mixed flags test the order again on loaded models: shadow beats blend, and water and
    // palette 19 both beat night only, so those models are drawn by day too.
    level.named_models = {{"PLAIN", Flagged(0, 0)},
                          {"SHADOW", Flagged(MODEL_SHADOW | MODEL_BLEND, 0)},
                          {"WATER", Flagged(MODEL_WATER, MODEL_NIGHT_ONLY)},
                          {"NIGHT", Flagged(0, MODEL_NIGHT_ONLY | MODEL_BUILDING)},
                          {"CYCLED", Flagged(0, MODEL_PALETTE19 | MODEL_NIGHT_ONLY)}};
    WriteLevel(level);
    ASSERT_EQ(LoadLevel(), 1);
    EXPECT_EQ(ModelRenderClass[0], RENDER_AT_ONCE);
    EXPECT_EQ(ModelRenderClass[1], RENDER_SHADOW);
    EXPECT_EQ(ModelRenderClass[2], RENDER_WATER);
    EXPECT_EQ(ModelRenderClass[3], night ? RENDER_AT_ONCE : RENDER_NEVER);
    EXPECT_EQ(ModelRenderClass[4], RENDER_PALETTE19);
    // Night falling later changes nothing.
    NightActive = 1;
    EXPECT_EQ(ModelRenderClass[3], night ? RENDER_AT_ONCE : RENDER_NEVER);
  }
}

// One bad model rejects the whole lump. Nothing unpacked before it may stay, neither in the tables
// nor in memory.
TEST_F(LevelModels, BrokenModelLumpsShowOneBoxAndLeaveNoModels) {
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
  };
  std::vector<uint8_t> good = datakit::ModelsLumpBody({datakit::OneTypeModel(0), datakit::OneTypeModel(1)});
  // The bytes are taken by value, so every case edits its own copy of the good lump. Offset 0
  // holds the model count and offset 4 the first model's packed size, both lowest byte first.
  auto with_int32 = [](std::vector<uint8_t> bytes, size_t at, int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return bytes;
  };
  datakit::PackedModel too_many_vertices = datakit::OneTypeModel(0);
  too_many_vertices.vertexCount = 5000;
  datakit::PackedModel self_borrowing = datakit::BorrowingUserModel(0);
  // The size 0x20001 is one byte over 128 KB, and all those bytes are really present. The refusal
  // must therefore come from the size limit and not from the end of the lump.
  std::vector<uint8_t> huge(4 + 4 + 0x20001, 0);
  huge = with_int32(with_int32(huge, 0, 1), 4, 0x20001);
  const Case cases[] = {
      {"more models than the table holds", with_int32(datakit::ModelsLumpBody({}), 0, 1153)},
      {"a negative model count", with_int32(good, 0, -1)},
      {"one model more than the lump holds", with_int32(good, 0, 3)},
      {"a packed size past the lump", with_int32(good, 4, 100000)},
      {"a packed size of 0", with_int32(good, 4, 0)},
      {"a packed model over 128 KB", huge},
      {"a model the unpacker refuses", datakit::ModelsLumpBody({datakit::OneTypeModel(0), too_many_vertices})},
      {"a model that borrows from itself", datakit::ModelsLumpBody({self_borrowing})},
      {"a model that borrows from past the table", datakit::ModelsLumpBody({datakit::BorrowingUserModel(7)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log starts afresh for each case, so the count of live blocks at the end speaks for that
    // case alone.
    ResetMemoryLog();
    Boxes().clear();
    datakit::LevelDescription level;
    level.models = c.body;
    WriteLevel(level);
    EXPECT_EQ(LoadLevel(), 0);
    EXPECT_EQ(DamageBoxes(), 1);
    EXPECT_EQ(Boxes().size(), 1u);  // the walk stops: no wheel boxes follow
    ASSERT_FALSE(Boxes().empty());
    // The box names the lump type, and 1 is the models lump.
    EXPECT_NE(Boxes()[0].text.find("(type 1)"), std::string::npos) << Boxes()[0].text;
    EXPECT_EQ(ModelCount, 0);
    EXPECT_EQ(ModelTable, nullptr);
    EXPECT_EQ(ModelArea, nullptr);
    EXPECT_EQ(LiveBlocks(), 0);
  }
}

TEST_F(LevelModels, EventModelsEachHaveTheirOwnBlockAndGoWithTheEvents) {
  datakit::LevelDescription level;
  level.named_models = {{"BOX", datakit::AxisBoxModel({0, 0, 0}, {1, 1, 1})}};
  // The second box reaches (3, 4, 0), so its radius is 5. The flat radius leaves out the height
  // and is 3.
  level.event_model_list = {datakit::SharedPlanesModel(), datakit::AxisBoxModel({-3, 0, 0}, {3, 4, 0})};
  WriteLevel(level);
  ASSERT_EQ(LoadLevel(), 1);
  ASSERT_EQ(EventModelCount, 2);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(EventModels[i], nullptr);
    EXPECT_GT(BlockSize(EventModels[i]), 0) << i;  // a block of its own, not in the model area
    EXPECT_NE(EventModels[i]->shapeFlags & MODEL_RELOCATED, 0) << i;
  }
  EXPECT_FLOAT_EQ(EventModels[1]->radius, 5.0f);
  EXPECT_FLOAT_EQ(EventModels[1]->flatRadius, 3.0f);
  // A second load replaces them; the event scripts' end frees them.
  const int live = LiveBlocks();
  ASSERT_EQ(LoadLevel(), 1);
  EXPECT_EQ(LiveBlocks(), live);
  FreeEventScripts();
  EXPECT_EQ(EventModelCount, 0);
  EXPECT_EQ(EventModels, nullptr);
  // Three blocks go: the two models and the table that points to them.
  EXPECT_EQ(LiveBlocks(), live - 3);
}

// Refuses the `g_refuse_at`-th block of `g_refused_size` bytes (guard bytes included).
int32_t g_refused_size = 0;
// Counts down at each request of the refused size, and the request that brings it to 0 fails.
int g_refuse_at = 0;

TEST_F(LevelModels, WithoutMemoryForAnEventModelTheLevelHasNoneAndSaysSo) {
  const std::vector<uint8_t> packed = datakit::PackedModelBytes(datakit::OneTypeModel(4));
  std::vector<uint64_t> out(4096);
  // Unpacking the model here first tells how large its block will be. The buffer is made of 64-bit
  // words so that the unpacked model is aligned.
  const int32_t unpacked = UnpackModel(packed.data(), static_cast<int32_t>(packed.size()),
                                       reinterpret_cast<uint8_t*>(out.data()), 4096 * 8);
  ASSERT_GT(unpacked, 0);
  datakit::LevelDescription level;
  level.textures = false;
  level.event_model_list = {datakit::OneTypeModel(4), datakit::OneTypeModel(4)};
  WriteLevel(level);
  // The second model's own block cannot be had.
  g_refused_size = unpacked + 4;
  g_refuse_at = 2;
  // The allocator is a plain function pointer and its replacement cannot capture, which is why its
  // state lives in globals.
  MemorySystemAlloc = [](size_t bytes) -> void* {
    if (static_cast<int32_t>(bytes) == g_refused_size && --g_refuse_at == 0) return nullptr;
    return std::malloc(bytes);
  };
  const int32_t result = LoadLevel();
  // The normal allocator returns before any check, because a failed ASSERT leaves the test at once
  // and would keep the refusing one in place.
  MemorySystemAlloc = std::malloc;
  ASSERT_EQ(result, 1);
  // Zero shows that the refusal happened and that no block of that size was asked for afterwards.
  EXPECT_EQ(g_refuse_at, 0);
  EXPECT_EQ(EventModelCount, 0);
  EXPECT_EQ(EventModels, nullptr);
  EXPECT_EQ(CountBoxes("Memory Error!"), 1);
  bool said = false;
  for (const Box& b : Boxes()) said |= b.text == "Not enogh memory for event models!";
  EXPECT_TRUE(said);
  // Running out of memory is not taken for damaged data, so the level still loads, just without
  // event models.
  EXPECT_EQ(DamageBoxes(), 0);
  // The first model's block went back too.
  FreeLevelLumpBlocks();
  EXPECT_EQ(LiveBlocks(), 0);
}

TEST_F(LevelModels, AnEventModelOver512KbIsBrokenData) {
  // The size bytes 1, 0, 8, 0 read as 0x00080001, or 524289: one more than 512 KB. The body is
  // then filled up to that length, so only the limit can refuse it.
  std::vector<uint8_t> body = {1, 0, 0, 0, 1, 0, 8, 0};  // one model of 0x80001 bytes
  body.resize(body.size() + 0x80001, 0);
  datakit::LevelDescription level;
  level.event_models = body;
  WriteLevel(level);
  EXPECT_EQ(LoadLevel(), 0);
  EXPECT_EQ(DamageBoxes(), 1);
  EXPECT_EQ(LiveBlocks(), 0);
}

}  // namespace
