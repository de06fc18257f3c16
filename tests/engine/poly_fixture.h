// Shared by the polygon-routine tests of every clip class: one polygon of any
// type from the kit's OneTypeModel on corners of the test's choosing, drawn
// through the recording Glide table under the play rounding mode, with a
// resident page and known light intensities.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "datakit/model.h"
#include "engine/modelgeom.h"
#include "model_fixture.h"
#include "render_fixture.h"

namespace engine_test {

constexpr int kPage = 7;
constexpr float kPlaneIntensity = 0.5f;
constexpr float kNormalIntensity[4] = {0.25f, 0.5f, 0.75f, 1.0f};
// What the kit's OneTypeModel puts in every record.
constexpr float kRecordRgb[4][3] = {{255, 1, 2}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
constexpr float kRecordSt[4][2] = {{0, 1}, {254, 2}, {253, 255}, {3, 252}};
constexpr int kRecordNormals[4] = {3, 2, 1, 0};

// The colour corner c of a OneTypeModel record gets before any point light,
// by the kind rules: the record's (per corner for unlit gouraud kinds), times
// the plane or vertex-normal intensity for lit kinds.
inline void RecordCornerColour(uint8_t type, int c, float out[3]) {
  const bool gouraud = type & POLY_GOURAUD, lit = type & POLY_LIT;
  const float* rgb = kRecordRgb[gouraud && !lit ? c : 0];
  float scale = 1.0f;
  if (lit) scale = gouraud ? kNormalIntensity[kRecordNormals[c]] : kPlaneIntensity;
  for (int k = 0; k < 3; k++) out[k] = lit ? scale * rgb[k] : rgb[k];
}

class PolygonFixture : public PlayModeFixture {
 protected:
  void SetUp() override {
    PlayModeFixture::SetUp();
    SetProjection(256.0f);
    static GrTexInfo info{};
    MakePageResident(kPage, &info);
    CurrentTranslationX = CurrentTranslationY = CurrentTranslationZ = 0.0f;
    static FloatMatrix identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    CurrentMatrix = &identity;
    VertexCacheStamp = 100;
    ScreenClipNeeded = 0;
    ShinePassMode = 0;
    ModelLightCount = 0;
    BlendModeOverride = 0;
    PlaneIntensity[0] = kPlaneIntensity;
    for (int i = 0; i < 4; i++) NormalIntensity[i] = kNormalIntensity[i];
  }
  void TearDown() override {
    TexturePages[kPage] = TexturePage{};
    ShinePassMode = 0;
    PlayModeFixture::TearDown();
  }

  // A model of one polygon of `type` on `corners` (model space, which the
  // identity transform makes camera space); the cursor at its record.
  const uint8_t* LoadPolygon(uint8_t type, const std::vector<std::array<float, 3>>& corners) {
    datakit::PackedModel d = datakit::OneTypeModel(type);
    d.vertices = corners;
    model_ = Unpack(d);
    EXPECT_GT(model_.size, 0);
    EXPECT_EQ(RelocateModel(model_.model()), 1);
    CurrentModelVertices = ModelVertexList(model_.model());
    PolyCursor = ModelPolygonList(model_.model());
    return PolyCursor;
  }

  UnpackedModel model_;
};

}  // namespace engine_test
