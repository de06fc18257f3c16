// The camera kept out of buildings: which collision boxes push it, through
// which face, how the chase distance shrinks to the car and grows back, and a
// camera beyond the map.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "camera_fixture.h"

namespace {

using camera_test::BoxRecord;
using camera_test::CameraTest;

class CameraScenery : public CameraTest {
 protected:
  // The chase distance long enough that a push never shortens it.
  void SetUp() override {
    CameraTest::SetUp();
    PlaceCar(0, 100000, 0, 100000, 0);
    ChaseCameraDistance = ChaseCameraMaxDistance = 1e9f;
  }
  // A box centred on its model's origin, its bottom on the ground.
  static BoxRecord Box(int16_t width, int16_t height, int16_t length, int16_t type = 0) {
    BoxRecord b;
    b.type = type;
    b.y = static_cast<int16_t>(-height / 2);
    b.width = width;
    b.height = height;
    b.length = length;
    return b;
  }
};

// One object at the origin with one box; the camera somewhere; where it ends.
TEST_F(CameraScenery, WhichBoxesPushAndThroughWhichFace) {
  struct Case {
    const char* what;
    BoxRecord box;
    float radius;
    uint32_t kind;
    int32_t heading;
    FloatVector camera;
    int32_t hit;
    FloatVector after;
  };
  BoxRecord offset = Box(1000, 1000, 1000);
  offset.x = 1000;
  offset.z = -2000;
  BoxRecord turned = Box(3000, 3000, 1000);
  turned.angle = 1024;
  const Case cases[] = {
      {"nearest face +x", Box(3000, 3000, 3000), 5000, MODEL_BUILDING, 0, {1000, -500, 200, 0}, 1, {1550, -500, 200, 0}},
      {"nearest face -z", Box(3000, 3000, 3000), 5000, MODEL_BUILDING, 0, {-200, -500, -1300, 0}, 1, {-200, -500, -1550, 0}},
      {"square boxes never push", Box(3000, 3000, 3000, 1), 5000, MODEL_BUILDING, 0, {1000, -500, 200, 0}, 0,
       {1000, -500, 200, 0}},
      {"smashable models never push", Box(3000, 3000, 3000), 5000, MODEL_SMASHABLE, 0, {1000, -500, 200, 0}, 0,
       {1000, -500, 200, 0}},
      {"above the box and its margin", Box(3000, 3000, 3000), 5000, MODEL_BUILDING, 0, {0, -3051, 0, 0}, 0,
       {0, -3051, 0, 0}},
      {"inside the margin", Box(3000, 3000, 3000), 5000, MODEL_BUILDING, 0, {1540, -3040, 0, 0}, 1,
       {1550, -3040, 0, 0}},
      // Half sides with the margin: 299 both ways is too small, 300 one way is enough.
      {"half sides 299", Box(498, 600, 498), 5000, MODEL_BUILDING, 0, {100, -100, 0, 0}, 0, {100, -100, 0, 0}},
      {"half width 300", Box(500, 600, 100), 5000, MODEL_BUILDING, 0, {100, -100, 0, 0}, 1, {100, -100, 100, 0}},
      {"half length 300", Box(100, 600, 500), 5000, MODEL_BUILDING, 0, {0, -100, 100, 0}, 1, {100, -100, 100, 0}},
      // The object's radius must reach 200 and the camera lie within it.
      {"radius 199", Box(600, 600, 600), 199, MODEL_BUILDING, 0, {100, -100, 50, 0}, 0, {100, -100, 50, 0}},
      {"radius 200", Box(600, 600, 600), 200, MODEL_BUILDING, 0, {100, -100, 50, 0}, 1, {350, -100, 50, 0}},
      {"outside the radius", Box(600, 600, 600), 200, MODEL_BUILDING, 0, {190, -100, 190, 0}, 0, {190, -100, 190, 0}},
      // Ties: x before z, +x before -x, +z before -z.
      {"tie of all four goes +x", Box(3000, 3000, 3000), 5000, MODEL_BUILDING, 0, {0, -500, 0, 0}, 1,
       {1550, -500, 0, 0}},
      {"tie of x and z goes x", Box(3000, 3000, 1000), 5000, MODEL_BUILDING, 0, {-1000, -500, 0, 0}, 1,
       {-1550, -500, 0, 0}},
      {"tie of -z and +z goes +z", Box(3000, 3000, 1000), 5000, MODEL_BUILDING, 0, {0, -500, 0, 0}, 1,
       {0, -500, 550, 0}},
      // The object turned a quarter: the model's z runs along the world's x.
      {"object heading 1024", Box(3000, 3000, 1000), 5000, MODEL_BUILDING, 1024, {0, -500, 1100, 0}, 1,
       {0, -500, 1550, 0}},
      {"box angle 1024", turned, 5000, MODEL_BUILDING, 0, {0, -500, 1100, 0}, 1, {0, -500, 1550, 0}},
      {"box off the model's origin", offset, 5000, MODEL_BUILDING, 0, {1300, -500, -2100, 0}, 1,
       {1550, -500, -2100, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceObject(0.0f, 0.0f, c.heading, {c.box}, c.radius, c.kind);
    CameraPosition = c.camera;
    EXPECT_EQ(CollideCameraWithScenery(0), c.hit);
    EXPECT_NEAR(CameraPosition.x, c.after.x, 0.01f);
    EXPECT_NEAR(CameraPosition.y, c.after.y, 0.01f);
    EXPECT_NEAR(CameraPosition.z, c.after.z, 0.01f);
  }
}

TEST_F(CameraScenery, EveryBoxOfTheObjectIsTried) {
  // The camera lies in the second box only.
  BoxRecord away = Box(1000, 1000, 3000), here = Box(1000, 1000, 3000);
  away.x = -5000;
  here.x = 500;
  PlaceObject(0.0f, 0.0f, 0, {away, here});
  CameraPosition = {200.0f, -200.0f, 0.0f, 0.0f};
  EXPECT_EQ(CollideCameraWithScenery(0), 1);
  EXPECT_NEAR(CameraPosition.x, -50.0f, 0.01f);
}

// A push shortens the chase distance to the car's distance from the camera;
// without one it grows back by its step up to its bound.
TEST_F(CameraScenery, ThePushShortensTheChaseDistanceWhichGrowsBackByItsStep) {
  ChaseCameraMaxDistance = 1280.0f;
  ChaseCameraDistance = 1280.0f;
  PlaceCar(0, 2000, 0, 200, 0);
  PlaceObject(0.0f, 0.0f, 0, {Box(3000, 3000, 3000)});
  CameraPosition = {1000.0f, -500.0f, 200.0f, 0.0f};
  EXPECT_EQ(CollideCameraWithScenery(0), 1);
  EXPECT_NEAR(ChaseCameraDistance, 450.0f, 0.01f);  // from (1550, 200) to the car at (2000, 200)
  // A push farther than the distance leaves it.
  CameraPosition = {1000.0f, -500.0f, 200.0f, 0.0f};
  PlaceCar(0, 20000, 0, 0, 0);
  EXPECT_EQ(CollideCameraWithScenery(0), 1);
  EXPECT_NEAR(ChaseCameraDistance, 450.0f, 0.01f);
  // Free again: 10 an update, at most 1280.
  CameraPosition = {5000.0f, -500.0f, 0.0f, 0.0f};
  for (int i = 0; i < 82; i++) CollideCameraWithScenery(0);
  EXPECT_NEAR(ChaseCameraDistance, 1270.0f, 0.01f);
  CollideCameraWithScenery(0);
  CollideCameraWithScenery(0);
  EXPECT_EQ(ChaseCameraDistance, 1280.0f);
}

// The chase camera behind a car beside a building: pushed out of it, it comes
// in closer to the car and stays 250 above the ground.
TEST_F(CameraScenery, TheChaseCameraIsPushedOutOfABuildingAndComesCloser) {
  ChaseCameraMaxDistance = ChaseCameraDistance = 1280.0f;
  // A car heading +x with its back to a wall whose face is at x = 1550.
  PlaceCar(0, 2000, 60, 0, 1024);
  ChaseCameraYaw = 3072;
  PlaceObject(0.0f, 0.0f, 0, {Box(3000, 3000, 3000)});
  UpdateCamera(0);
  EXPECT_NEAR(CameraPosition.x, 1550.0f, 0.01f);
  EXPECT_NEAR(ChaseCameraDistance, 450.0f, 0.01f);
  // The next tick it starts there, out of the box, and grows one step.
  UpdateCamera(0);
  EXPECT_NEAR(CameraPosition.x, 1550.0f, 0.01f);
  EXPECT_NEAR(ChaseCameraDistance, 460.0f, 0.01f);
  UpdateCamera(0);
  EXPECT_NEAR(CameraPosition.x, 1550.0f, 0.01f);  // in again at 460, and out to the face
  EXPECT_NEAR(ChaseCameraDistance, 450.0f, 0.01f);
  // Never lower than 250 above the ground.
  CameraGoal[1] = 100.0f;
  UpdateCamera(0);
  EXPECT_EQ(CameraPosition.y, -250.0f);
}

// A camera beyond the map's edge, or over a region that is not resident,
// meets no building; the distance still grows back.
TEST_F(CameraScenery, ACameraOffTheMapOrItsResidentRegionsMeetsNothing) {
  PlaceObject(0.0f, 0.0f, 0, {Box(30000, 3000, 30000)}, 1e6f);
  ChaseCameraMaxDistance = 1280.0f;
  // Cells count from the map's edge toward zero: -9001 is a cell before it,
  // 6100 one after it.
  for (float x : {-9001.0f, 6100.0f, 1e9f, -1e9f}) {
    SCOPED_TRACE(x);
    ChaseCameraDistance = 100.0f;
    CameraPosition = {x, -500.0f, 0.0f, 0.0f};
    EXPECT_EQ(CollideCameraWithScenery(0), 0);
    EXPECT_EQ(CameraPosition.x, x);
    EXPECT_EQ(ChaseCameraDistance, 110.0f);
  }
  RegionSlots[0] = -1;
  CameraPosition = {0.0f, -500.0f, 0.0f, 0.0f};
  EXPECT_EQ(CollideCameraWithScenery(0), 0);
  RegionSlots[0] = 0;
  EXPECT_EQ(CollideCameraWithScenery(0), 1);
  // Paused, with no director, nothing at all happens.
  GamePaused = 1;
  ChaseCameraDistance = 100.0f;
  CameraPosition = {0.0f, -500.0f, 0.0f, 0.0f};
  EXPECT_EQ(CollideCameraWithScenery(1), 0);
  EXPECT_EQ(CameraPosition.x, 0.0f);
  EXPECT_EQ(ChaseCameraDistance, 100.0f);
}

}  // namespace
