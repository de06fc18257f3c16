// The model renderers through a recording routine table: which polygons each
// renderer calls with which blend, plane intensity and shine state, and the
// matrices and translation it leaves for the routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "car/carmodels.h"
#include "car/cars.h"
#include "datakit/model.h"
#include "engine/modelgeom.h"
#include "frontend/config.h"
#include "model_fixture.h"
#include "render_fixture.h"
#include "shell/gameloop.h"
#include "shell/gamestart.h"
#include "support/glide_recorder.h"
#include "world/daynight.h"
#include "world/mirror.h"
#include "world/textures.h"

using engine_test::UnpackedModel;

namespace {

// A copy of the state a routine would see at the moment it is called. The renderers change these
// globals from polygon to polygon, so reading them after the draw would show just the last values.
struct RoutineCall {
  int table;       // 0 unclipped, 1 near, 2 far
  uint8_t type;
  uint8_t blend;
  long offset;     // of the record in the model's polygon list
  float planeIntensity;
  uint8_t shineMode;
  float shineIntensity;
  FloatMatrix matrix;
  float translationX;
};

std::vector<RoutineCall> g_calls;
// Start of the polygon list of the model prepared last. Recorded offsets are counted from here.
const uint8_t* g_polygons = nullptr;

// A table entry is a plain function pointer and can carry no data, so the table's number is
// compiled into the function as a template argument.
template <int Table>
void RecordRoutine(uint8_t blend) {
  const PolyRecord* p = reinterpret_cast<const PolyRecord*>(PolyCursor);
  // CurrentMatrix is a pointer, so the matrix behind it is copied here, before the next model can
  // replace it.
  g_calls.push_back({Table, p->type, blend, PolyCursor - g_polygons, PlaneIntensity[p->plane], ShinePassMode,
                     ShineIntensity, *CurrentMatrix, CurrentTranslationX});
  // Steps over the record as the real routines do. The renderer relies on the routine for this,
  // and without it the walk would stay on the same polygon.
  PolyCursor += PolyRecordSizes[p->type];
}

PolyRoutine g_tables[3][POLY_TYPE_COUNT];

class Renderers : public engine_test::PlayModeFixture {
 protected:
  // The base set-up goes first because it loads the sine table and sets the rounding mode that the
  // rotation table and camera matrix are then built with.
  void SetUp() override {
    PlayModeFixture::SetUp();
    for (int t = 0; t < POLY_TYPE_COUNT; t++) {
      g_tables[0][t] = RecordRoutine<0>;
      g_tables[1][t] = RecordRoutine<1>;
      g_tables[2][t] = RecordRoutine<2>;
    }
    PolyRoutines = g_tables[0];
    PolyRoutinesNearClip = g_tables[1];
    PolyRoutinesFarClip = g_tables[2];
    // This table is allocated for each test and freed in TearDown.
    ASSERT_NE(BuildYRotationTable(1), nullptr);
    engine_test::UseIdentityCamera();
    AmbientLight = 0.5f;
    SetLightDirection(0.3f, 0.8f, -0.5f);
    PointLightCount = 0;
    MirrorPassActive = 0;
    FrameCount3D = 10;
    VertexCacheStamp = 1;
    ShinePassMode = 0;
    g_calls.clear();
  }
  void TearDown() override {
    FreeYRotationTable();
    // CarBody points this global at a member of its own, which dies with the fixture, so the
    // pointer must not outlive the test.
    CarShineArea = nullptr;
    PlayModeFixture::TearDown();
  }
  // Unpacks a model and keeps it in models_, so that the returned pointer stays usable until the
  // test ends. It also moves g_polygons to the new model, which matters when a test prepares two.
  Model* Prepare(const datakit::PackedModel& d) {
    models_.push_back(engine_test::Prepare(d));
    EXPECT_GT(models_.back().size, 0);
    Model* m = models_.back().model();
    g_polygons = ModelPolygonList(m);
    return m;
  }
  // Lists the offsets in call order, so comparing them checks which polygons were drawn and in
  // what sequence.
  std::vector<long> Offsets() const {
    std::vector<long> out;
    for (const RoutineCall& c : g_calls) out.push_back(c.offset);
    return out;
  }
  std::vector<UnpackedModel> models_;
};

const FloatMatrix kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
constexpr long kBoxFace = 68;  // a type-21 record
// The axis-aligned box's faces in order: -x, +x, +z, -z, -y, +y.
datakit::PackedModel Box() { return datakit::AxisBoxModel({-100, -100, -100}, {100, 100, 100}); }

TEST_F(Renderers, OnlyTheFacesTowardTheCameraAreDrawn) {
  Model* box = Prepare(Box());
  DrawModel(box, kIdentity, {0, 0, 1000, 0}, 0);
  // Straight ahead of the camera just the near side faces it. It is the fourth face, at 3 x 68 =
  // 204 bytes.
  EXPECT_EQ(Offsets(), (std::vector<long>{3 * kBoxFace}));  // the -z face
  g_calls.clear();
  DrawModel(box, kIdentity, {300, -400, 1000, 0}, 0);
  // Right of and above the camera: its -x, -z and +y (lower) faces look at the eye.
  EXPECT_EQ(Offsets(), (std::vector<long>{0, 3 * kBoxFace, 5 * kBoxFace}));
}

TEST_F(Renderers, PolygonsSharingAPlaneFollowTheVerdictOfItsFirst) {
  Model* m = Prepare(datakit::SharedPlanesModel());
  DrawModel(m, kIdentity, {0, 0, 1000, 0}, 0);
  const long size = 32;
  EXPECT_EQ(Offsets(), (std::vector<long>{0, size, 2 * size, 3 * size, 4 * size, 5 * size, 6 * size, 7 * size}));
  // Turn the shared plane away: its three polygons go, though the unused
  // copies at 5 and 7 still face the camera.
  ModelPlane* planes = ModelPlaneList(m);
  // Seen from the model the eye is at z = -1000, so the dot product with this normal is +1000. The
  // 5 cannot make that negative, and a plane is drawn when its sign is negative.
  planes[2] = {0, 0, -1, -5};
  g_calls.clear();
  PlaneVisible[2] = 1;  // a stale verdict from another model counts for nothing
  DrawModel(m, kIdentity, {0, 0, 1000, 0}, 0);
  // Polygons 2, 5 and 7 are missing: they share plane 2, and its verdict is worked out once and
  // reused for all three.
  EXPECT_EQ(Offsets(), (std::vector<long>{0, size, 3 * size, 4 * size, 6 * size}));
}

TEST_F(Renderers, AnEdgeOnPlaneIsCulledByItsSignBit) {
  datakit::PackedModel d = datakit::OneTypeModel(0);
  d.polygons.resize(2, d.polygons[0]);
  // At the camera's own position the eye point is (-0, -0, -0): the first
  // plane gives d = -0.0 (drawn), the second +0.0 (culled).
  d.planes = {{1, 0, 0, 0}, {-1, 0, 0, 0}};
  Model* m = Prepare(d);
  DrawModel(m, kIdentity, {0, 0, 0, 0}, 0);
  // A plain d < 0 is false for both zeros and would drop both polygons. Getting exactly the first
  // shows that the sign bit itself is tested.
  EXPECT_EQ(Offsets(), (std::vector<long>{0}));
}

TEST_F(Renderers, TheClipModeChoosesTheTable) {
  Model* box = Prepare(Box());
  // Mode 0 picks the unclipped table and 1 the near one. Any larger value, here 2, 3 and 255,
  // picks the far one.
  const std::pair<uint8_t, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {255, 2}};
  for (auto [clip, table] : cases) {
    SCOPED_TRACE(clip);
    g_calls.clear();
    DrawModel(box, kIdentity, {0, 0, 1000, 0}, clip);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].table, table);
  }
}

TEST_F(Renderers, AModelFacingTheCameraIgnoresItsRotationAndHeading) {
  CameraAngles = {0, 300, 0};
  BuildCameraMatrix();
  datakit::PackedModel d = Box();
  d.shapeFlags |= MODEL_FACES_CAMERA;
  Model* m = Prepare(d);
  FloatMatrix want;
  // A full turn is 4096 units, so entry 4096 - 300 = 3796 turns the model by the opposite of the
  // camera's heading.
  MultiplyMatricesTransposed(&CameraMatrix, &YRotationTable[4096 - 300], &want);
  FloatMatrix turned;
  // Arbitrary angles, as is the heading 1500 below. If either reached the matrix, the comparison
  // at the end would fail.
  const EulerAngles angles = {100, 700, 50};
  BuildMatrixFromAngles(&turned, &angles);
  DrawModel(m, turned, {0, 0, 1000, 0}, 0);
  DrawModelAtHeading(m, 1500, {0, 0, 1000, 0}, 0);
  ASSERT_FALSE(g_calls.empty());
  // The log holds the polygons of both draws, so one loop covers the matrix version and the
  // heading version.
  for (const RoutineCall& c : g_calls) maths_testing::ExpectMatrixEq(c.matrix, want);
}

TEST_F(Renderers, TheMirrorPassCullsAlikeAndMirrorsX) {
  Model* box = Prepare(Box());
  const FloatVector at = {200, 0, 1000, 0};
  DrawModel(box, kIdentity, at, 0);
  // The log is cleared for the mirrored draw, so the normal one is copied first as the reference.
  const std::vector<RoutineCall> normal = g_calls;
  ASSERT_EQ(normal.size(), 2u);  // the -x and -z faces
  g_calls.clear();
  MirrorPassActive = 1;
  DrawModel(box, kIdentity, at, 0);
  // Switched off before the assertions, because a failing ASSERT leaves the test at once.
  MirrorPassActive = 0;
  ASSERT_EQ(g_calls.size(), normal.size());
  for (size_t i = 0; i < normal.size(); i++) {
    // The same polygons in the same order: mirroring must not affect the back-face test, or the
    // mirror would show the far sides of the model.
    EXPECT_EQ(g_calls[i].offset, normal[i].offset);
    EXPECT_EQ(g_calls[i].translationX, -200.0f);
    // Elements 0, 3 and 6 make the camera-space x of a transformed point. Negating them together
    // with the x translation flips the picture left to right and leaves y and depth alone.
    for (int k = 0; k < 9; k++) EXPECT_EQ(g_calls[i].matrix.m[k], k % 3 == 0 ? -normal[i].matrix.m[k] : normal[i].matrix.m[k]);
  }
}

// The six axis intensities as the lighting rule gives them for the unit axes.
void SetAxisIntensitiesFromTheLight() {
  // An axis turned away from the light gets the ambient level, and any other adds its share up to
  // 1. With ambient 0.5, a share of 0.3 gives 0.8, 0.7 gives 1 and -0.3 gives 0.5.
  auto rule = [](float v) { return v < 0 ? AmbientLight : std::min(1.0f, AmbientLight + v); };
  AxisIntensityPosX = rule(LightVector.x);
  AxisIntensityNegX = rule(-LightVector.x);
  AxisIntensityPosY = rule(LightVector.y);
  AxisIntensityNegY = rule(-LightVector.y);
  AxisIntensityPosZ = rule(LightVector.z);
  AxisIntensityNegZ = rule(-LightVector.z);
}

TEST_F(Renderers, AQuarterTurnLightsAndCullsAsTheGeneralRenderers) {
  SetAxisIntensitiesFromTheLight();
  CacheQuarterTurnMatrices();
  Model* box = Prepare(Box());
  for (int32_t heading : {0, 1024, 2048, 3072}) {
    SCOPED_TRACE(heading);
    const FloatVector at = {300, -400, 1000, 0};
    g_calls.clear();
    // The general renderer, given the rotation matrix of the same heading, serves as the reference
    // for the two shortcuts.
    DrawModel(box, YRotationTable[heading], at, 0);
    const std::vector<RoutineCall> general = g_calls;
    g_calls.clear();
    DrawModelAtHeading(box, heading, at, 0);
    const std::vector<RoutineCall> atHeading = g_calls;
    g_calls.clear();
    DrawModelQuarterTurn(box, heading, at, 0);
    // The box is off the camera's axis both sideways and vertically, so at each quarter turn three
    // of its faces are seen.
    ASSERT_EQ(general.size(), 3u);
    ASSERT_EQ(atHeading.size(), general.size());
    ASSERT_EQ(g_calls.size(), general.size());
    for (size_t i = 0; i < general.size(); i++) {
      EXPECT_EQ(atHeading[i].offset, general[i].offset);
      EXPECT_EQ(g_calls[i].offset, general[i].offset);
      EXPECT_NEAR(atHeading[i].planeIntensity, general[i].planeIntensity, 1e-5f);
      // The intensities may differ in the last bits: here they are picked from the six axis
      // values, while the general renderer works them out from the light and the plane.
      EXPECT_NEAR(g_calls[i].planeIntensity, general[i].planeIntensity, 1e-5f);
    }
  }
}

TEST_F(Renderers, QuarterTurnSlotsFollowTheHeading) {
  // Six different values, so that a slot filled from the wrong axis cannot pass by chance.
  AxisIntensityNegX = 0.11f;
  AxisIntensityPosX = 0.12f;
  AxisIntensityNegY = 0.13f;
  AxisIntensityPosY = 0.14f;
  AxisIntensityNegZ = 0.15f;
  AxisIntensityPosZ = 0.16f;
  CacheQuarterTurnMatrices();
  // A box seen from inside: its planes turned outward, so every face is seen
  // and each normal class 1-6 occurs once (the faces -x, +x, +z, -z, -y, +y
  // now carry the classes of normals -x, +x, +z, -z, -y, +y).
  datakit::PackedModel d = Box();
  for (const datakit::PackedPolygon& p : d.polygons) {
    std::array<float, 4> plane = datakit::PlaneOfPolygon(d, p);
    // Negating the normal and the distance together leaves the plane where it is and makes it face
    // the other way.
    d.planes.push_back({-plane[0], -plane[1], -plane[2], -plane[3]});
  }
  Model* m = Prepare(d);
  const float negX = 0.11f, posX = 0.12f, negZ = 0.15f, posZ = 0.16f;
  // Turning the model moves its normals to other world axes. At 1024 its -x side takes the light
  // of world +z and its -z side that of world -x, at 2048 each axis swaps sign, and 3072 is the
  // reverse of 1024. The y axis is unaffected.
  const struct {
    int32_t heading;
    float slots[4];  // the -x, +x, -z, +z normal slots
  } cases[] = {
      {0, {negX, posX, negZ, posZ}},
      {1024, {posZ, negZ, negX, posX}},
      {2048, {posX, negX, posZ, negZ}},
      {3072, {negZ, posZ, posX, negX}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    g_calls.clear();
    DrawModelQuarterTurn(m, c.heading, {0, 0, 0, 0}, 0);
    ASSERT_EQ(g_calls.size(), 6u);
    // The slots are listed -z before +z while the box's faces come +z first, hence slots[3] before
    // slots[2]. The last two are the fixed -y and +y values.
    const float want[6] = {c.slots[0], c.slots[1], c.slots[3], c.slots[2], 0.13f, 0.14f};
    for (int i = 0; i < 6; i++) EXPECT_EQ(g_calls[static_cast<size_t>(i)].planeIntensity, want[i]) << "face " << i;
  }
}

TEST_F(Renderers, TheSeaSwaysItsFirstPolygonInsideItsArea) {
  TextureArea sea = glide_recorder::MakeArea("SEA", 3, 10, 20, 64, 96);
  SeaTextureArea = &sea;
  datakit::PackedModel d = datakit::OneTypeModel(5);
  d.polygons.push_back(d.polygons[0]);
  Model* m = Prepare(d);
  // The sway repeats after 256 ticks. As 511 & 255 = 255, the third value must give the same
  // coordinates as the second.
  for (int32_t ticks : {0, 255, 256 + 255}) {
    for (int32_t water : {1, 0}) {
      SCOPED_TRACE(std::to_string(ticks) + (water ? " translucent" : " opaque"));
      GameTicks = ticks;
      WaterEnabled = water;
      g_calls.clear();
      DrawSeaModel(m, 0, {0, 0, 1000, 0}, 0);
      ASSERT_EQ(g_calls.size(), 1u);  // the first polygon alone
      EXPECT_EQ(g_calls[0].offset, 0);
      EXPECT_EQ(g_calls[0].blend, water ? 3 : 0);
      const int32_t k = (ticks & 255) * 16;
      // The second wave is shifted by 1737 entries, and the mask keeps it inside the 4096-entry
      // table: for tick 255, 4080 + 1737 = 5817 becomes 1721.
      const float a = SineTable[k], b = SineTable[(k + 1737) & 4095];
      const float mm = 2.0f;  // 64 / 32
      const float du = a * mm, dv = b * mm;
      // The area covers s 10 to 74 and t 20 to 116, and the corners rest 2 texels inside it. The
      // sway is also at most 2, so 12 can fall to 10 but no corner leaves the area and picks up a
      // neighbouring texture.
      const float want[4][2] = {{12 + du, 22 + dv}, {72 + dv, 22 - du}, {72 - du, 114 - dv}, {12 - dv, 114 + dv}};
      // The coordinates are written into the model's own record: four s, t pairs from byte 24,
      // then the colour from byte 56.
      const float* st = reinterpret_cast<const float*>(ModelPolygonList(m) + 24);
      for (int c = 0; c < 4; c++) {
        EXPECT_EQ(st[2 * c], want[c][0]) << c;
        EXPECT_EQ(st[2 * c + 1], want[c][1]) << c;
      }
      const float* rgb = reinterpret_cast<const float*>(ModelPolygonList(m) + 56);
      EXPECT_EQ(rgb[0], 159.0f);
      EXPECT_EQ(rgb[1], 168.0f);
      EXPECT_EQ(rgb[2], 192.0f);
    }
  }
  // Without the area the record is drawn as stored.
  SeaTextureArea = nullptr;
  // A new model is needed here, because the draws above have overwritten the first one's
  // coordinates and colour in place. The new one keeps its stored 255.
  Model* plain = Prepare(datakit::OneTypeModel(5));
  g_calls.clear();
  DrawSeaModel(plain, 0, {0, 0, 1000, 0}, 0);
  EXPECT_EQ(reinterpret_cast<const float*>(ModelPolygonList(plain) + 56)[0], 255.0f);
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(Renderers, TheFirstPolygonDrawsAloneAtTheUpwardIntensity) {
  AxisIntensityPosY = 0.8f;
  datakit::PackedModel d = datakit::OneTypeModel(16);
  // A second polygon that must stay undrawn, which the single recorded call confirms.
  d.polygons.push_back(d.polygons[0]);
  Model* m = Prepare(d);
  // Seen from behind: no back-face test here.
  DrawModelFirstPolygon(m, 0, {0, 0, -1000, 0}, 1);
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].table, 1);
  EXPECT_EQ(g_calls[0].blend, 0);
  // The intensity is that of the +y axis whatever the polygon's own plane is, which suits
  // ground-like models that lie flat.
  EXPECT_EQ(g_calls[0].planeIntensity, 0.8f);
}

// Four lit textured gouraud triangles facing the camera, shine classes 0..3.
class CarBody : public Renderers {
 protected:
  void SetUp() override {
    Renderers::SetUp();
    datakit::PackedModel d = datakit::OneTypeModel(22);
    d.polygons.resize(4, d.polygons[0]);
    body_ = Prepare(d);
    // Gives polygon i the shine class i in row 3, the row that Draw passes to the renderer.
    for (int i = 0; i < 4; i++) CarShinePolygons[3][i] = static_cast<uint8_t>(i);
    area_ = glide_recorder::MakeArea("CARSHINE", 9, 16, 32, 64, 32);
    CarShineArea = &area_;
    TrainingRun = 0;
    CarShineEnabled = 0;
    // The two slots have x positions of opposite sign, which lets the scroll test cover both the
    // wrapped and the unwrapped offset.
    Cars[65].worldPos[0] = 1000;
    Cars[65].worldPos[2] = 5000;
    Cars[4].worldPos[0] = -1000;
    Cars[4].worldPos[2] = 5000;
  }
  void TearDown() override {
    TrainingRun = 0;
    CarShineEnabled = 0;
    Renderers::TearDown();
  }
  void Draw(int32_t slot, float fade) {
    g_calls.clear();
    DrawCarBodyModel(body_, kIdentity, {0, 0, 1000, 0}, 0, slot, 3, 7, fade);
  }
  std::vector<int> Modes() const {
    std::vector<int> out;
    for (const RoutineCall& c : g_calls) out.push_back(c.shineMode);
    return out;
  }
  Model* body_ = nullptr;
  TextureArea area_{};
};

TEST_F(CarBody, TheShineBranchAndClassSetTheModePerPolygon) {
  // The training ghost in slot 65 queues all its polygons without drawing them, whatever their
  // class. An ordinary car needs the option on and a fade above 0; then class 0 stays plain, and
  // the rest are drawn and queued at an intensity of 25 for a fade of 0.5.
  const struct {
    const char* what;
    int32_t training, option, slot;
    float fade;
    std::vector<int> modes;
    std::vector<float> intensities;  // -1: whatever was there
  } cases[] = {
      {"training ghost", 1, 0, 65, 0.0f, {2, 2, 2, 2}, {-1, 100, 100, 100}},
      {"ordinary shine", 0, 1, 4, 0.5f, {0, 1, 1, 1}, {-1, 25, 25, 25}},
      {"option on, faded out", 0, 1, 4, 0.0f, {0, 0, 0, 0}, {-1, -1, -1, -1}},
      {"option off", 0, 0, 4, 1.0f, {0, 0, 0, 0}, {-1, -1, -1, -1}},
      {"training, another car", 1, 0, 4, 0.0f, {0, 0, 0, 0}, {-1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TrainingRun = c.training;
    CarShineEnabled = c.option;
    ShineIntensity = -1.0f;
    Draw(c.slot, c.fade);
    EXPECT_EQ(Modes(), c.modes);
    ASSERT_EQ(g_calls.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
      // A negative entry marks a polygon whose intensity the test leaves open.
      if (c.intensities[i] < 0) continue;
      EXPECT_EQ(g_calls[i].shineIntensity, c.intensities[i]) << i;
    }
    // The mode has to be back at 0 after the body, or the next model's polygons would be queued
    // for shine too.
    EXPECT_EQ(ShinePassMode, 0);
  }
}

TEST_F(CarBody, NoUsableShineAreaMeansNoShine) {
  TrainingRun = 1;
  TextureArea thin = glide_recorder::MakeArea("CARSHINE", 9, 0, 0, 1, 32);  // half of 1 texel is none
  // The cast gives both list entries the same pointer type, which the braced list needs. Apart
  // from the area the set-up is that of the training ghost, so without this check the modes would
  // be 2.
  for (TextureArea* area : {static_cast<TextureArea*>(nullptr), &thin}) {
    CarShineArea = area;
    Draw(65, 1.0f);
    EXPECT_EQ(Modes(), (std::vector<int>{0, 0, 0, 0}));
  }
}

TEST_F(CarBody, ShineCoordinatesScrollWithTheCarAndTurnWithIt) {
  // Area (16, 32) 64 x 32: the window is 32 x 16, its half 16 x 8.
  // Slot 65 at x = 1000: -trunc(3.9) = -3, remainder 32 gives 29; z = 5000: 19 mod 16 = 3.
  TrainingRun = 1;
  Draw(65, 0.0f);
  // Normal 0 of the kit's model is +z: a = 0, b = 1. Normal 1 is +x: a = 1, b = 0.
  EXPECT_EQ(ShineTexCoords[0][0], 16 + 29 + 16);
  // A coordinate is the area's origin plus the scroll plus half a window times (1 - a) for s or (1
  // - b) for t. Here t = 32 + 3 + 8 x (1 - 1) = 35. The scroll stays below one window, so s is at
  // most 16 + 31 + 32 = 79, still inside the area's 16 to 80.
  EXPECT_EQ(ShineTexCoords[0][1], 32 + 3 + 0);
  EXPECT_EQ(ShineTexCoords[1][0], 16 + 29 + 0);
  EXPECT_EQ(ShineTexCoords[1][1], 32 + 3 + 8);
  // Normal 3 is -y: a = b = 0, the middle of the window.
  EXPECT_EQ(ShineTexCoords[3][0], 16 + 29 + 16);
  EXPECT_EQ(ShineTexCoords[3][1], 32 + 3 + 8);
  // At x = -1000 the offset is +3 and needs no wrap.
  TrainingRun = 0;
  // Slot 4 gets no shine from a training run, so the ordinary option is switched on to have its
  // coordinates worked out.
  CarShineEnabled = 1;
  Draw(4, 1.0f);
  EXPECT_EQ(ShineTexCoords[0][0], 16 + 3 + 16);
}

TEST_F(CarBody, TheBodySetsBilinearFilteringOnce) {
  glide_recorder::UseRecordedScreen(0, 640, 480);
  // No real filter has this number, so the first draw must send the call. The second finds the
  // mode already current and sends nothing.
  CurrentTexFilterMode = -1;
  Draw(4, 1.0f);
  Draw(4, 1.0f);
  const std::vector<glide_recorder::GlideCall> calls = glide_recorder::CallsNamed("grTexFilterMode");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (glide_recorder::Args{GR_TMU0, GR_TEXTUREFILTER_BILINEAR, GR_TEXTUREFILTER_BILINEAR}));
  EXPECT_EQ(CurrentTexFilterMode, 1);
}

TEST_F(Renderers, TheGhostBlendsEveryPolygonAndLightsItFlat) {
  for (uint8_t type : {21, 5}) {
    SCOPED_TRACE(type);
    datakit::PackedModel d = datakit::OneTypeModel(type);
    Model* m = Prepare(d);
    g_calls.clear();
    DrawGhostModel(m, kIdentity, {0, 0, 1000, 0}, 0);
    ASSERT_EQ(g_calls.size(), 1u);
    // A lit kind is blended with mode 3, which adds to the screen, and an unlit one with mode 2.
    EXPECT_EQ(g_calls[0].blend, type == 21 ? 3 : 2);
    if (type == 21) {
      // Checked for the lit kind, whose routine uses the plane intensity. One fixed value takes
      // the place of the light's direction.
      EXPECT_FLOAT_EQ(g_calls[0].planeIntensity, 0.51f);
    }
  }
}

TEST_F(Renderers, EveryModelMovesTheStampOnEvenWithoutPolygons) {
  datakit::PackedModel empty = datakit::OneTypeModel(0);
  empty.polygons.clear();
  Model* m = Prepare(empty);
  Model* box = Prepare(Box());
  const int32_t stamp = VertexCacheStamp;
  CacheQuarterTurnMatrices();
  DrawModel(m, kIdentity, {0, 0, 1000, 0}, 0);
  // The cursor is set to the start of the list even when there is nothing in it to draw.
  EXPECT_EQ(PolyCursor, ModelPolygonList(m));
  DrawModelAtHeading(m, 5, {0, 0, 1000, 0}, 0);
  DrawModelQuarterTurn(m, 2048, {0, 0, 1000, 0}, 0);
  DrawModelFirstPolygon(m, 5, {0, 0, 1000, 0}, 0);
  DrawSeaModel(m, 5, {0, 0, 1000, 0}, 0);
  DrawGhostModel(m, kIdentity, {0, 0, 1000, 0}, 0);
  DrawCarBodyModel(m, kIdentity, {0, 0, 1000, 0}, 0, 1, 1, 0, 1.0f);
  DrawModel(box, kIdentity, {0, 0, 1000, 0}, 0);
  // Seven draws of the empty model and one of the box make 8. The stamp must change for each
  // model, or its corners would be taken from the previous model's cache entries.
  EXPECT_EQ(VertexCacheStamp, stamp + 8);
  // The single call is the box's near face, so the two renderers that draw just a first polygon
  // also cope with a model that has none.
  EXPECT_TRUE(g_calls.size() == 1u);
}

TEST_F(Renderers, TheModelsLightsAreThoseThatReachIt) {
  Model* box = Prepare(Box());
  box->radius = 100.0f;
  // A leftover count, which a draw with no lights in the scene must bring back to 0, or the
  // routines would go on using the previous model's lights.
  ModelLightCount = 5;
  DrawModel(box, kIdentity, {0, 0, 1000, 0}, 0);
  EXPECT_EQ(ModelLightCount, 0);
  // Reach 500 + 100: exactly at it is out, a hair inside is in.
  PointLights[0] = {0, 0, 1600, 500, 1, 1, 1, 250000, 1.0f / 250000};
  // The distance is 1000 - 400.5 = 599.5, just under the reach of 600. Light 0 is at 1600 - 1000 =
  // 600 exactly and is left out.
  PointLights[1] = {0, 0, 400.5f, 500, 1, 1, 1, 250000, 1.0f / 250000};
  PointLights[2] = {0, 0, 1000, 10, 1, 1, 1, 100, 0.01f};
  PointLightCount = 3;
  DrawModel(box, kIdentity, {0, 0, 1000, 0}, 0);
  ASSERT_EQ(ModelLightCount, 2);
  // The list is packed: light 0 leaves no gap, and the lights that reach the model keep their
  // original order.
  EXPECT_EQ(ModelLightList[0], 1);
  EXPECT_EQ(ModelLightList[1], 2);
  PointLightCount = 0;
}

}  // namespace
