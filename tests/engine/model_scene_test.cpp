// Data-kit models drawn for real through every renderer: the software
// Direct3D device, the texture cache and the rasterizer, then the screenshot.
// Each model is an 80 x 80 pixel quad at depth 320 with focal length 320, so
// model units are pixels; the expected colours follow from the lighting rule
// and the blend modes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "car/carmodels.h"
#include "core/maths.h"
#include "datakit/model.h"
#include "engine/glide.h"
#include "engine/lights.h"
#include "engine/modelgeom.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "engine/shine.h"
#include "engine/texcache.h"
#include "engine/viewplanes.h"
#include "frontend/config.h"
#include "platform/raster/raster.h"
#include "scene_fixture.h"
#include "shell/draw2d.h"
#include "shell/entry.h"
#include "shell/gamestart.h"
#include "support/glide_recorder.h"
#include "support/testing.h"
#include "world/daynight.h"
#include "world/mirror.h"
#include "world/textures.h"

namespace {

using engine_test::kCodedPage;
using engine_test::kWhitePage;

struct Rgb {
  int r, g, b;
};

// A quad of `type` facing the camera (its corners clockwise on screen), 80
// units square, texture coordinates one texel per unit.
datakit::PackedModel Quad(uint8_t type, std::array<uint8_t, 3> rgb, uint8_t page = kCodedPage) {
  datakit::PackedModel d = datakit::OneTypeModel(type);
  d.vertices = {{0, 0, 0}, {80, 0, 0}, {80, 80, 0}, {0, 80, 0}};
  d.polygons[0].page = page;
  d.polygons[0].st = {{{0, 0}, {80, 0}, {80, 80}, {0, 80}}};
  for (auto& c : d.polygons[0].rgb) c = rgb;
  // Every normal is lit to the same 0.75 (see SetUp's light).
  d.normals.assign(4, {0.0f, 0.0f, 1.0f});
  d.polygons[0].normals = {0, 1, 2, 3};
  return d;
}

int Expand5(int five) { return five * 255 / 31; }

class ModelScene : public engine_test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(BuildYRotationTable(1), nullptr);
    CacheQuarterTurnMatrices();
    // Light travelling into the screen and down: 0.25 along +z, so a face
    // with its normal +z gets 0.5 + 0.25.
    AmbientLight = 0.5f;
    SetLightDirection(0.0f, std::sqrt(1.0f - 0.0625f), 0.25f);
  }
  void TearDown() override {
    FreeYRotationTable();
    SceneFixture::TearDown();
  }
  // The camera-space position that puts a model's corner 0 at pixel (x, y).
  static FloatVector At(int x, int y, float depth = 320.0f) {
    const float scale = depth / 320.0f;
    return {(static_cast<float>(x) - 320.0f) * scale, (static_cast<float>(y) - 240.0f) * scale, depth, 0};
  }
  // A pixel of the screenshot (rows stored bottom-up, blue first).
  Rgb Pixel(int x, int y) {
    if (bmp_.empty()) bmp_ = testing_support::ReadFileBytes("PIC_0001.BMP");
    EXPECT_EQ(bmp_.size(), 54u + 640u * 480u * 3u);
    if (bmp_.size() != 54u + 640u * 480u * 3u) return {-1, -1, -1};
    const uint8_t* p = bmp_.data() + 54 + ((479 - y) * 640 + x) * 3;
    return {p[2], p[1], p[0]};
  }
  void Expect(int x, int y, Rgb want, int tolerance, const char* what) {
    const Rgb got = Pixel(x, y);
    EXPECT_LE(std::abs(got.r - want.r), tolerance) << what << ": red " << got.r << " at " << x << "," << y;
    EXPECT_LE(std::abs(got.g - want.g), tolerance) << what << ": green " << got.g;
    EXPECT_LE(std::abs(got.b - want.b), tolerance) << what << ": blue " << got.b;
  }
  std::vector<uint8_t> bmp_;
};

const FloatMatrix kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

TEST_F(ModelScene, EveryRendererPutsItsModelOnTheScreenshot) {
  Model* flat = Prepare(Quad(1, {200, 100, 50}));
  Model* lit = Prepare(Quad(17, {200, 100, 40}));
  Model* textured = Prepare(Quad(5, {255, 255, 255}));
  datakit::PackedModel away = Quad(1, {255, 255, 255});
  away.vertices = {{0, 0, 0}, {0, 80, 0}, {80, 80, 0}, {80, 0, 0}};  // wound the other way: its back to us
  Model* back = Prepare(away);
  datakit::PackedModel seaQuad = Quad(5, {1, 1, 1}, kWhitePage);
  Model* sea = Prepare(seaQuad);
  Model* body = Prepare(Quad(23, {200, 100, 40}, kWhitePage));
  Model* white = Prepare(Quad(1, {255, 255, 255}));
  Model* ghost = Prepare(Quad(1, {64, 128, 192}));

  AxisIntensityPosZ = 0.6f;
  AxisIntensityPosY = 0.4f;
  TextureArea seaArea = glide_recorder::MakeArea("SEA", kWhitePage, 0, 0, 64, 64);
  SeaTextureArea = &seaArea;
  WaterEnabled = 0;
  CarShineEnabled = 0;
  TrainingRun = 0;

  Begin3DFrame();
  DrawModel(flat, kIdentity, At(20, 40), 0);
  DrawModel(lit, kIdentity, At(120, 40), 0);
  DrawModel(textured, kIdentity, At(220, 40), 0);
  DrawModel(back, kIdentity, At(320, 40), 0);
  DrawModelAtHeading(lit, 0, At(420, 40), 0);
  DrawModelQuarterTurn(lit, 0, At(520, 40), 0);
  DrawModelFirstPolygon(lit, 0, At(20, 200), 0);
  DrawSeaModel(sea, 0, At(120, 200), 0);
  DrawCarBodyModel(body, kIdentity, At(220, 200), 0, 4, 3, 0, 1.0f);
  DrawModel(white, kIdentity, At(320, 200, 330.0f), 0);
  DrawGhostModel(ghost, kIdentity, At(320, 200), 0);
  End3DFrame();
  SaveScreenshot();
  SeaTextureArea = nullptr;

  Expect(60, 80, {200, 100, 50}, 0, "flat quad, its own colour");
  Expect(20, 40, {200, 100, 50}, 0, "flat quad, its first pixel");
  Expect(100, 120, {0, 0, 0}, 0, "right of and below the flat quad");
  Expect(160, 80, {150, 75, 30}, 1, "lit quad: colour x (ambient + light . normal)");
  // The coded texel under pixel (220 + u, 40 + v) is (u, v).
  for (auto [u, v] : {std::pair{4, 4}, {20, 12}, {44, 60}, {75, 36}})
    Expect(220 + u, 40 + v, {Expand5(u >> 3), Expand5(v >> 3), Expand5(16)}, 9, "textured quad, coded texel");
  Expect(360, 80, {0, 0, 0}, 0, "a quad with its back to the camera is culled");
  Expect(460, 80, {150, 75, 30}, 1, "at a heading");
  Expect(560, 80, {120, 60, 24}, 1, "quarter turn: the +z slot");
  Expect(60, 240, {80, 40, 16}, 1, "first polygon: the upward intensity");
  Expect(160, 240, {159, 168, 192}, 1, "sea: its fixed colour on a white page");
  Expect(260, 240, {150, 75, 30}, 1, "car body: lit normals");
  // Blend 2 darkens the white behind by the ghost's colour: 255 x (1 - c / 255).
  Expect(360, 240, {191, 127, 63}, 2, "ghost over white");
  Expect(600, 400, {0, 0, 0}, 0, "background");
}

}  // namespace
