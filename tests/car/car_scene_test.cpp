// The player's car drawn in-process on the software 3D device in the demo
// city: its colour where the camera sees it.
#include <gtest/gtest.h>

#include "car_scene_fixture.h"

namespace {

using car_testing::CarScene;
using car_testing::CountPaint;

TEST_F(CarScene, ThePlayersCarShowsInItsPaintBelowAChaseCamera) {
  // Behind the car (it faces +x) and above it, looking along +x a little down.
  PlaceCamera(-1300.0f, -520.0f, 0.0f, 3950, 3072);
  DrawFrame();
  const std::vector<uint32_t> pixels = Shown();
  // The car fills the middle of the lower half; nothing else has its paint.
  EXPECT_GT(CountPaint(pixels, 213, 240, 427, 480), 2000);
  EXPECT_EQ(CountPaint(pixels, 0, 0, 640, 200), 0);
}

}  // namespace
