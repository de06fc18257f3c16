// The simulation is its inputs: a table of control bits, pressed through the
// scripted keyboard and run through the real logic tick in the demo city,
// gives the same 66 car records tick for tick in every run and every build.
// The digest of the run is checked in; a change to the physics that moves any
// car changes it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "car/cars.h"
#include "car/physics.h"
#include "core/fastmaths.h"
#include "datakit/config.h"
#include "datakit/demo.h"
#include "engine/screen3d.h"
#include "platform/input/dinput_testing.h"
#include "platform/window/window.h"
#include "shell/entry.h"
#include "shell/gameloop.h"
#include "shell/gamestart.h"
#include "shell/input.h"
#include "support/input_testing.h"
#include "support/testing.h"

namespace {

// The digest of the run below: FNV-1a (64 bits) over the 66 car records after
// every tick, in tick order.
constexpr uint64_t kRunDigest = 0x69853f28d4f36364ull;

struct Segment {
  int ticks;
  uint32_t bits;
};

// Idle, a start, steering both ways, cruise control, braking at speed, a
// handbrake turn, a wheel-spin start, reversing and the horn.
const Segment kDrive[] = {
    {20, 0},
    {100, CONTROL_ACCELERATE},
    {40, CONTROL_ACCELERATE | CONTROL_STEER_RIGHT},
    {30, CONTROL_ACCELERATE | CONTROL_STEER_LEFT | CONTROL_FAST_STEER},
    {20, CONTROL_ACCELERATE},
    {1, CONTROL_CRUISE},
    {80, 0},
    {60, CONTROL_BRAKE},
    {60, CONTROL_ACCELERATE},
    {30, CONTROL_HANDBRAKE | CONTROL_STEER_RIGHT | CONTROL_FAST_STEER},
    {20, 0},
    {40, CONTROL_BURNOUT},
    {40, CONTROL_BRAKE | CONTROL_STEER_LEFT},
    {20, CONTROL_HORN},
};

struct BitBinding {
  uint32_t bit;
  int binding;
};
constexpr BitBinding kBindings[] = {
    {CONTROL_BRAKE, BIND_BRAKE},       {CONTROL_ACCELERATE, BIND_ACCELERATE}, {CONTROL_STEER_RIGHT, BIND_STEER_RIGHT},
    {CONTROL_STEER_LEFT, BIND_STEER_LEFT}, {CONTROL_FAST_STEER, BIND_FAST_STEER}, {CONTROL_HANDBRAKE, BIND_HANDBRAKE},
    {CONTROL_BURNOUT, BIND_BURNOUT},   {CONTROL_CRUISE, BIND_CRUISE},         {CONTROL_HORN, BIND_HORN},
};

uint64_t AddToDigest(uint64_t digest, const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; i++) {
    digest ^= bytes[i];
    digest *= 0x100000001b3ull;
  }
  return digest;
}

class Determinism : public ::testing::Test {
 protected:
  void SetUp() override {
    // The demo's game folder: its settings, sine table and city.
    ASSERT_TRUE(datakit::WriteDemoFolder(testing_support::GameFolder()));
    datakit::ConfigFields fields = datakit::HeadlessConfigFields();
    fields.cd_music = 0;
    ASSERT_TRUE(datakit::WriteConfigFile("config.dat", fields));
    MainWindow = input_testing::OpenTestWindow();
    ASSERT_NE(MainWindow, nullptr);
    AppInstance = GetProgramInstance();
    WindowActive = 1;
    ASSERT_EQ(InitInput(), 1);
    Screen3DWidth = 640;
    Screen3DHeight = 480;
    MissionNumber = 1;
    CityIndex = 0;
  }
  void TearDown() override {
    ShutdownInput();
    RestoreFpuMode();  // the tick ran in the play mode
  }

  // One game: the drive's keys pressed and released poll by poll, a digest of
  // the cars after every tick, and the tick count.
  static uint64_t RunDrive(int* ticks) {
    EXPECT_EQ(StartGame(), 1);
    uint64_t digest = 0xcbf29ce484222325ull;
    *ticks = 0;
    for (const Segment& segment : kDrive) {
      for (int t = 0; t < segment.ticks; t++) {
        for (const BitBinding& b : kBindings) {
          if ((segment.bits & b.bit) == (held_keys & b.bit)) continue;
          const bool down = (segment.bits & b.bit) != 0;
          input_testing::Next(std::string("key ") + (down ? "down " : "up ") + KeyName(KeyBindings[b.binding]));
        }
        held_keys = segment.bits;
        UpdateGameTick();
        EXPECT_EQ(ControlBits, segment.bits) << "tick " << *ticks;
        digest = AddToDigest(digest, Cars, sizeof Cars);
        ++*ticks;
      }
    }
    EndGame();
    return digest;
  }

  // The keys down at the last poll: a second game starts with the keys the
  // first left pressed.
  static inline uint32_t held_keys = 0;

  static std::string KeyName(uint8_t code) {
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", code);
    return name;
  }
};

TEST_F(Determinism, TheCarsOfARunAreItsControlsTickForTick) {
  int ticks = 0;
  const uint64_t first = RunDrive(&ticks);
  EXPECT_EQ(ticks, 561);
  // The car went somewhere: the run moves it, so the digest covers driving.
  EXPECT_GT(std::abs(Cars[0].worldPos[0]) + std::abs(Cars[0].worldPos[2]), 5000);
  // A second game in the same process starts from the same state.
  const uint64_t second = RunDrive(&ticks);
  EXPECT_EQ(second, first);
  EXPECT_EQ(first, kRunDigest) << std::hex << "the run's digest is 0x" << first;
}

}  // namespace
