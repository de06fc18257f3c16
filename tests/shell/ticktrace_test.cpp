// The per-tick trace line: one field per header word, fixed-point values in
// decimal and floats as the hex of their bits, and a digest that covers every
// car record.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "car/cars.h"
#include "shell/gameloop.h"
#include "shell/input.h"
#include "shell/ticktrace.h"

namespace {

// Splits on any run of white space, so padding between columns makes no difference and an empty
// line gives no words.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(TickTrace, EachFieldOfTheHeaderHasItsValueInItsFormat) {
  std::memset(Cars, 0, sizeof Cars);
  GameTicks = 42;
  ControlBits = 0x22;
  Cars[0].worldPos[0] = -1500;
  Cars[0].worldPos[1] = 96;
  Cars[0].worldPos[2] = 7;
  Cars[0].heading = 1024;
  Cars[0].forwardSpeed = -4096;
  GameRunning = 1;
  CameraMode = CAMERA_IN_CAR;
  CameraPosition = {1.0f, -2.5f, 0.0f, 0.0f};
  RenderedFrames = 40;

  std::vector<std::string> header = Words(TICK_TRACE_HEADER);
  // The header opens with a "#" word that has no value in a trace line; dropping it makes
  // header[i] the name of fields[i].
  ASSERT_EQ(header.at(0), "#");
  header.erase(header.begin());
  const std::vector<std::string> fields = Words(FormatTickTraceLine());
  // This has to stop the test: the lookup below indexes fields by header position and would read
  // past the end of a shorter line.
  ASSERT_EQ(fields.size(), header.size());
  const auto field = [&](const char* name) {
    for (size_t i = 0; i < header.size(); i++)
      if (header[i] == name) return fields[i];
    // ADD_FAILURE does not leave the lambda, so a value must still be returned.
    ADD_FAILURE() << name << " is not in the header";
    return std::string();
  };
  EXPECT_EQ(field("ticks"), "42");
  // Padded to three hex digits: 0x22 becomes 022.
  EXPECT_EQ(field("controls"), "0x022");
  EXPECT_EQ(field("pos.x"), "-1500");
  EXPECT_EQ(field("pos.y"), "96");
  EXPECT_EQ(field("pos.z"), "7");
  EXPECT_EQ(field("heading"), "1024");
  EXPECT_EQ(field("speed"), "-4096");
  EXPECT_EQ(field("running"), "1");
  // Sixteen hex digits hold a 64-bit value with its leading zeros; only the width is checked here.
  EXPECT_EQ(field("digest").size(), 16u);
  EXPECT_EQ(field("camera"), "2");
  EXPECT_EQ(field("cam.x"), "3f800000");  // 1.0
  // Sign 1, exponent 128, fraction 0.25: -1.25 x 2.
  EXPECT_EQ(field("cam.y"), "c0200000");  // -2.5
  EXPECT_EQ(field("cam.z"), "00000000");
  EXPECT_EQ(field("frames"), "40");
}

TEST(TickTrace, TheDigestChangesWithAnyByteOfAnyCar) {
  std::memset(Cars, 0, sizeof Cars);
  const uint64_t clean = DigestCars();
  Cars[65].engineLoad = 1;  // the last field of the last car
  const uint64_t last = DigestCars();
  EXPECT_NE(last, clean);
  // Putting the field back must give the first digest again, so the result depends on the records
  // alone and not on earlier calls.
  Cars[65].engineLoad = 0;
  EXPECT_EQ(DigestCars(), clean);
  Cars[0].slot = 1;
  EXPECT_NE(DigestCars(), clean);
  // The same value 1 in another car must not give the same digest.
  EXPECT_NE(DigestCars(), last);
}

}  // namespace
