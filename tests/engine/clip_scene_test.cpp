// The clipping classes drawn for real: kit models through the renderers onto
// the software Direct3D device, the frame read back. A model wholly between
// the planes looks the same through every class but for the documented
// differences; grids crossing either plane show no crack; the six-vertex
// outline, depths beyond the reciprocal table, the camera inside a room and
// the ground quads' direct call all reach the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "datakit/model.h"
#include "engine/lights.h"
#include "engine/nearclip.h"
#include "engine/polygons.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "engine/viewplanes.h"
#include "scene_fixture.h"
#include "shell/draw2d.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
using engine_test::kCodedPage;
using engine_test::kWhitePage;
const FloatMatrix kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
  bool Black() const { return r == 0 && g == 0 && b == 0; }
};

// The frame as read back: blue, green, red, rows from the bottom up.
struct Image {
  std::vector<uint8_t> bgr;
  Rgb At(int x, int y) const {
    const uint8_t* p = bgr.data() + (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 3;
    return {p[2], p[1], p[0]};
  }
};

// A point on the screen and a convex outline of them.
struct ScreenPoint {
  double x, y;
};
using ScreenOutline = std::vector<ScreenPoint>;

// The camera-space polygon cut at the plane z = depth (keeping z >= depth, or
// z <= depth), projected with the test's focal length: an independent, double
// precision reading of what the routines should cover.
ScreenOutline ClippedOutline(const std::vector<std::array<double, 3>>& polygon, double depth, bool keepNearer) {
  auto inside = [&](const std::array<double, 3>& p) { return keepNearer ? p[2] <= depth : p[2] >= depth; };
  std::vector<std::array<double, 3>> kept;
  for (size_t i = 0; i < polygon.size(); i++) {
    const auto& a = polygon[i];
    const auto& b = polygon[(i + 1) % polygon.size()];
    if (inside(a)) kept.push_back(a);
    if (inside(a) != inside(b)) {
      const double t = (a[2] - depth) / (a[2] - b[2]);
      kept.push_back({a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, depth});
    }
  }
  ScreenOutline out;
  for (const auto& p : kept) out.push_back({320.0 + p[0] * 320.0 / p[2], 240.0 + p[1] * 320.0 / p[2]});
  return out;
}

// The signed distance of a point from the outline's nearest edge: positive
// inside a convex outline wound either way.
double InsideBy(const ScreenOutline& outline, double x, double y) {
  double area = 0;
  for (size_t i = 0; i < outline.size(); i++) {
    const ScreenPoint& a = outline[i];
    const ScreenPoint& b = outline[(i + 1) % outline.size()];
    area += a.x * b.y - b.x * a.y;
  }
  const double sign = area > 0 ? 1.0 : -1.0;
  double nearest = 1e30;
  for (size_t i = 0; i < outline.size(); i++) {
    const ScreenPoint& a = outline[i];
    const ScreenPoint& b = outline[(i + 1) % outline.size()];
    const double ex = b.x - a.x, ey = b.y - a.y, length = std::hypot(ex, ey);
    if (length == 0) continue;
    nearest = std::min(nearest, sign * (ex * (y - a.y) - ey * (x - a.x)) / length);
  }
  return nearest;
}

// Every pixel whose centre lies more than 1.5 pixels inside the outline
// passes `inside`, and every pixel more than 1.5 pixels outside it passes
// `outside` (by default: lit inside, black outside). Returns the number of
// pixels found inside, so that a test can see it looked at some.
int ExpectOutline(const Image& image, const ScreenOutline& outline, const char* what,
                  const std::function<bool(Rgb)>& inside = [](Rgb c) { return !c.Black(); },
                  const std::function<bool(Rgb)>& outside = [](Rgb c) { return c.Black(); }) {
  int count = 0, holes = 0, spill = 0;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) {
      const double d = InsideBy(outline, x + 0.5, y + 0.5);
      const Rgb c = image.At(x, y);
      if (d > 1.5) {
        count++;
        if (!inside(c) && holes++ < 5)
          ADD_FAILURE() << what << ": inside at " << x << "," << y << " " << c.r << " " << c.g << " " << c.b;
      } else if (d < -1.5 && !outside(c) && spill++ < 5) {
        ADD_FAILURE() << what << ": outside at " << x << "," << y << " " << c.r << " " << c.g << " " << c.b;
      }
    }
  return count;
}

std::vector<std::array<double, 3>> ToDouble(const std::vector<std::array<float, 3>>& points) {
  std::vector<std::array<double, 3>> out;
  for (const auto& p : points) out.push_back({p[0], p[1], p[2]});
  return out;
}

class ClipScene : public engine_test::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    if (HasFatalFailure()) return;
    SetDrawDistance(42000);
    BlendModeOverride = 0;
    AmbientLight = 0.3f;
    SetLightDirection(0.3f, 0.2f, 0.6f);
  }
  void TearDown() override {
    SetDrawDistance(42000);
    SceneFixture::TearDown();
  }
  // One frame: cleared, drawn, shown and read back.
  Image Frame(const std::function<void()>& draw) {
    Begin3DFrame();
    draw();
    End3DFrame();
    Image image;
    image.bgr.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
    EXPECT_EQ(ReadBackBufferRGB(image.bgr.data()), 1);
    return image;
  }
  Image Draw(Model* model, uint8_t clip, const FloatVector& position = {0, 0, 0, 0}) {
    return Frame([&] { DrawModel(model, kIdentity, position, clip); });
  }
};

// --- invariance ---------------------------------------------------------------------------

// The kit's model of all sixteen kinds: 60-unit squares 20 apart, the k-th
// at depth 400 + k, each on the pixels its corners project to.
struct Panel {
  uint8_t kind;
  int x0, y0, x1, y1;  // with a two-pixel border
};
Panel PanelOf(int k) {
  const double z = 400.0 + k, x = -150.0 + 80.0 * (k % 4), y = -150.0 + 80.0 * (k / 4);
  auto at = [z](double v, double centre) { return centre + v * 320.0 / z; };
  return {static_cast<uint8_t>((k & 7) | (k & 8 ? 0x10 : 0)), static_cast<int>(std::floor(at(x, 320))) - 2,
          static_cast<int>(std::floor(at(y, 240))) - 2, static_cast<int>(std::ceil(at(x + 60, 320))) + 2,
          static_cast<int>(std::ceil(at(y + 60, 240))) + 2};
}

struct PanelDiff {
  int differing = 0, largest = 0;
};
PanelDiff ComparePanel(const Image& a, const Image& b, const Panel& p) {
  PanelDiff d;
  for (int y = p.y0; y < p.y1; y++)
    for (int x = p.x0; x < p.x1; x++) {
      const Rgb u = a.At(x, y), v = b.At(x, y);
      const int largest = std::max({std::abs(u.r - v.r), std::abs(u.g - v.g), std::abs(u.b - v.b)});
      if (largest == 0) continue;
      d.differing++;
      d.largest = std::max(d.largest, largest);
    }
  return d;
}

int LitPixels(const Image& image, const Panel& p) {
  int lit = 0;
  for (int y = p.y0; y < p.y1; y++)
    for (int x = p.x0; x < p.x1; x++) lit += image.At(x, y).Black() ? 0 : 1;
  return lit;
}

// The same panel in two images, but for what splitting a quad along its other
// diagonal, or starting a triangle at another corner, may do to texture and
// colour rounding: a diagonal's worth of pixels, one step of the coded page
// (8 in 255) at most. The gouraud quads split and start as the unclipped
// routines do, so they must match exactly.
void ExpectSamePanel(const Image& a, const Image& b, const Panel& p) {
  const PanelDiff d = ComparePanel(a, b, p);
  if ((p.kind & POLY_GOURAUD) && (p.kind & POLY_QUAD)) {
    EXPECT_EQ(d.differing, 0);
  } else {
    EXPECT_LE(d.differing, 2 * (p.x1 - p.x0));
    EXPECT_LE(d.largest, 9);
  }
}

bool IsUntexturedGouraud(uint8_t kind) { return (kind & POLY_GOURAUD) && !(kind & POLY_TEXTURED); }

TEST_F(ClipScene, AModelBetweenThePlanesLooksTheSameThroughEveryClass) {
  Model* model = Prepare(datakit::AllKindsModel(kCodedPage, 60, 20, 400));
  const Image unclipped = Draw(model, 0), nearClip = Draw(model, 1), farClip = Draw(model, 2);
  for (int k = 0; k < 16; k++) {
    const Panel p = PanelOf(k);
    SCOPED_TRACE("kind " + std::to_string(p.kind));
    ASSERT_GT(LitPixels(unclipped, p), 40 * 40 / 2);
    ExpectSamePanel(unclipped, nearClip, p);
    // The far class does not draw the untextured gouraud kinds.
    if (IsUntexturedGouraud(p.kind))
      EXPECT_EQ(LitPixels(farClip, p), 0);
    else
      ExpectSamePanel(unclipped, farClip, p);
  }

  // A point light over the lit textured kinds: the near class adds it as the
  // unclipped one does; the far class leaves it off the one-colour kinds.
  PointLights[0] = {0.0f, 120.0f, 380.0f, 200, 200.0f, 100.0f, 50.0f, 40000.0f, 1.0f / 40000.0f};
  PointLightCount = 1;
  const Image unclippedLit = Draw(model, 0), nearLit = Draw(model, 1), farLit = Draw(model, 2);
  for (int k = 0; k < 16; k++) {
    const Panel p = PanelOf(k);
    SCOPED_TRACE("lit, kind " + std::to_string(p.kind));
    const bool pointLit = (p.kind & POLY_LIT) && (p.kind & POLY_TEXTURED);
    EXPECT_EQ(ComparePanel(unclipped, unclippedLit, p).differing > 100, pointLit) << "the light reaches only these";
    ExpectSamePanel(unclippedLit, nearLit, p);
    if (IsUntexturedGouraud(p.kind)) continue;
    ExpectSamePanel(pointLit && !(p.kind & POLY_GOURAUD) ? unclipped : unclippedLit, farLit, p);
  }
}

// --- cracks -----------------------------------------------------------------------------------

// A floor of 4 x 4 white quads `below` under the eye, turned 20 degrees about
// the vertical, centred `ahead` in front: its outer corners, and the model.
struct Floor {
  std::vector<std::array<float, 3>> outer;
  datakit::PackedModel model;
};
Floor MakeFloor(float below, float ahead, float cellAcross, float cellDown) {
  const float c = std::cos(0.349066f), s = std::sin(0.349066f);
  const std::array<float, 3> across = {cellAcross * c, 0, -cellAcross * s}, down = {-cellDown * s, 0, -cellDown * c};
  std::array<float, 3> origin;
  for (size_t i = 0; i < 3; i++) origin[i] = (i == 1 ? below : i == 2 ? ahead : 0.0f) - 2 * across[i] - 2 * down[i];
  Floor f;
  f.model = datakit::QuadGridModel(5, kWhitePage, origin, across, down, 4);
  for (int corner : {0, 4, 24, 20}) f.outer.push_back(f.model.vertices[static_cast<size_t>(corner)]);
  return f;
}

TEST_F(ClipScene, AGridCrossingTheNearPlaneHasNoCrack) {
  // From behind the camera to about 1000 ahead.
  const Floor floor = MakeFloor(20, 400, 150, 300);
  Model* grid = Prepare(floor.model);
  const Image image = Draw(grid, 1);
  const ScreenOutline outline = ClippedOutline(ToDouble(floor.outer), NEAR_PLANE_DEPTH, false);
  EXPECT_GT(ExpectOutline(image, outline, "near grid"), 30000);
}

TEST_F(ClipScene, AGridCrossingTheFarPlaneHasNoCrackAndNothingBeyond) {
  SetDrawDistance(400);
  const Floor floor = MakeFloor(100, 400, 150, 120);
  Model* grid = Prepare(floor.model);
  const Image image = Draw(grid, 2);
  const ScreenOutline outline = ClippedOutline(ToDouble(floor.outer), 400, true);
  EXPECT_GT(ExpectOutline(image, outline, "far grid"), 30000);
}

// --- the six-vertex outline -----------------------------------------------------------------

TEST_F(ClipScene, AQuadCrossingAPlaneFourTimesDrawsItsWholeHexagon) {
  // The corners at 90 and 30 cross the near plane two thirds of the way from
  // the corner in front; at 520 and 320 they cross a draw distance of 400 two
  // fifths of the way.
  const struct {
    const char* what;
    uint8_t clip;
    int32_t plane;
    float half, depth, rise;
  } cases[] = {
      {"near", 1, 50, 20, 60, 30},
      {"far", 2, 400, 100, 420, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.clip == 2) SetDrawDistance(c.plane);
    const datakit::PackedModel saddle = datakit::SaddleQuadModel(1, c.half, c.depth, c.rise);
    const Image image = Draw(Prepare(saddle), c.clip);
    const ScreenOutline hexagon = ClippedOutline(ToDouble(saddle.vertices), c.plane, c.clip == 2);
    ASSERT_EQ(hexagon.size(), 6u);
    EXPECT_GT(ExpectOutline(image, hexagon, c.what, [](Rgb p) { return p == Rgb{255, 1, 2}; }), 5000);
  }
}

// --- depths beyond the reciprocal table -------------------------------------------------------

TEST_F(ClipScene, TheSkyBeyondTheReciprocalTableProjectsThroughItsLastEntry) {
  // Both classes see a quad whose lower edge is 5000 above the eye: through
  // the table's last entry (depth 56249) it ends 28.4 pixels above the centre,
  // where its own depth would put it 20 or 26.7 above.
  const struct {
    const char* what;
    uint8_t clip;
    int32_t drawDistance;
    float lowerDepth;
  } cases[] = {{"near, at depth 80000", 1, 42000, 80000}, {"far, draw distance 70000", 2, 70000, 60000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetDrawDistance(c.drawDistance);
    datakit::PackedModel sky = datakit::OneTypeModel(1);
    sky.vertices = {{-1e6f, -1e6f, 80000}, {1e6f, -1e6f, 80000}, {1e6f, -5000, c.lowerDepth}, {-1e6f, -5000, c.lowerDepth}};
    const Image image = Draw(Prepare(sky), c.clip);
    for (int x : {0, 320, 639}) {
      EXPECT_EQ(image.At(x, 0), (Rgb{255, 1, 2}));
      EXPECT_EQ(image.At(x, 205), (Rgb{255, 1, 2}));
      EXPECT_TRUE(image.At(x, 215).Black());
    }
  }
}

// --- the camera inside a model ---------------------------------------------------------------

TEST_F(ClipScene, TheCameraInsideARoomSeesWallsAllRound) {
  Model* room = Prepare(datakit::AxisRoomModel({-300, -200, -300}, {300, 200, 1500}));
  const FloatVector origin = {0, 0, 0, 0};
  const int32_t test = TestSphereInView(origin, room->radius);
  ASSERT_EQ(test, 2) << "the room's sphere crosses the near plane";
  const Image image = Draw(room, static_cast<uint8_t>(test - 1), origin);
  int black = 0;
  for (int y = 0; y < kHeight; y++)
    for (int x = 0; x < kWidth; x++) black += image.At(x, y).Black() ? 1 : 0;
  EXPECT_EQ(black, 0) << "every wall, floor and ceiling meets its neighbours";
  EXPECT_EQ(image.At(320, 240), (Rgb{40, 40, 200})) << "the far wall";
  EXPECT_EQ(image.At(5, 240), (Rgb{200, 40, 40})) << "left";
  EXPECT_EQ(image.At(634, 240), (Rgb{40, 200, 40})) << "right";
  EXPECT_EQ(image.At(320, 5), (Rgb{200, 40, 200})) << "ceiling";
  EXPECT_EQ(image.At(320, 474), (Rgb{40, 200, 200})) << "floor";
}

// --- the ground quads' direct call --------------------------------------------------------------

TEST_F(ClipScene, AShadowAndAHeadlightPoolCrossingTheNearPlaneReachTheScreen) {
  datakit::PackedModel backdrop = datakit::OneTypeModel(1);
  backdrop.vertices = {{-2000, -1500, 2000}, {2000, -1500, 2000}, {2000, 1500, 2000}, {-2000, 1500, 2000}};
  backdrop.polygons[0].rgb[0] = {255, 255, 255};
  Model* white = Prepare(backdrop);
  // The quad on the road under the camera, from 20 to 300 ahead.
  const std::vector<std::array<float, 3>> corners = {{-30.3f, 30, 20}, {30.3f, 30, 20}, {30.3f, 30, 300}, {-30.3f, 30, 300}};
  auto groundQuad = [&](uint8_t blend) {
    static PolyTexQuadRecord quad{};
    quad.head.type = 5;
    quad.head.page = kWhitePage;
    for (int c = 0; c < 4; c++) {
      quad.head.vertex[c] = c;
      CacheVertex& v = VertexCache[c];
      v.x = corners[static_cast<size_t>(c)][0];
      v.y = corners[static_cast<size_t>(c)][1];
      v.z = corners[static_cast<size_t>(c)][2];
      v.stamp = VertexCacheStamp;
    }
    quad.rgb[0] = quad.rgb[1] = quad.rgb[2] = 96.0f;
    PolyCursor = reinterpret_cast<const uint8_t*>(&quad);
    DrawPolyTexQuadNearClip(blend);
  };
  const ScreenOutline outline = ClippedOutline(ToDouble(corners), NEAR_PLANE_DEPTH, false);
  auto near = [](int want) { return [want](Rgb c) { return std::abs(c.r - want) <= 1 && c.r == c.g && c.g == c.b; }; };

  // Blend 2 darkens the white behind by the quad's colour: 255 x (1 - 96 / 255).
  const Image shadow = Frame([&] {
    DrawModel(white, kIdentity, {0, 0, 0, 0}, 0);
    groundQuad(POLY_BLEND_DARKEN);
  });
  EXPECT_GT(ExpectOutline(shadow, outline, "shadow", near(159), near(255)), 20000);
  // Blend 3 adds it to black.
  const Image pool = Frame([&] { groundQuad(POLY_BLEND_ADDITIVE); });
  EXPECT_GT(ExpectOutline(pool, outline, "headlight pool", near(96), near(0)), 20000);
}

}  // namespace
