// What the world tests share: a kit level written where the game looks for
// it, the message boxes it raises, and the blocks still allocated.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/calltrace.h"
#include "core/memory.h"
#include "datakit/level.h"
#include "frontend/frontend.h"
#include "mission/interview.h"
#include "mission/mscript.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "shell/gamestart.h"
#include "support/testing.h"
#include "world/level.h"

namespace world_test {

struct Box {
  std::string caption, text;
};

inline std::vector<Box>& Boxes() {
  static std::vector<Box> boxes;
  return boxes;
}

inline int LiveBlocks() {
  int live = 0;
  for (const MemoryLogEntry& e : MemoryLog) live += e.block != nullptr ? 1 : 0;
  return live;
}

// The size AllocMemory was asked for by the block `block`, -1 when it is not logged.
inline int32_t BlockSize(const void* block) {
  for (const MemoryLogEntry& e : MemoryLog)
    if (e.block == block && block != nullptr) return e.size;
  return -1;
}

inline std::string DebugLogText() {
  std::vector<uint8_t> bytes = testing_support::ReadFileBytes("debug.log");
  return std::string(bytes.begin(), bytes.end());
}

// The file city 0 opens without a mission's level name.
constexpr const char* kMiamiLevel = "Levels/Miami_01.lev";

inline void WriteLevel(const std::vector<uint8_t>& bytes, const std::string& path = kMiamiLevel) {
  std::filesystem::create_directories("Levels");
  ASSERT_TRUE(testing_support::WriteFileBytes(path, bytes));
}
inline void WriteLevel(const datakit::LevelDescription& level, const std::string& path = kMiamiLevel) {
  WriteLevel(datakit::LevelFileBytes(level), path);
}

inline std::vector<std::string> Traced(int32_t (*run)(), int32_t* result) {
  ClearCallTrace();
  CallTraceEnabled = true;
  *result = run();
  CallTraceEnabled = false;
  return RecordedCalls();
}

// City 0 by day, no mission level, a clean allocation log, boxes recorded.
class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMemoryLog();
    MotelMode = 0;
    InterviewFlag = 0;
    CityIndex = 0;
    MissionLevelName[0] = '\0';
    Boxes().clear();
    SetMessageBoxListener([](const char* caption, const char* text, uint32_t) {
      Boxes().push_back({caption, text});
    });
  }
  void TearDown() override {
    SetMessageBoxListener(nullptr);
    FreeLevelLumpBlocks();
  }
  // The boxes of broken level data (not those of models a level lacks).
  static int DamageBoxes() {
    int n = 0;
    for (const Box& b : Boxes()) n += b.text.find(" is damaged") != std::string::npos ? 1 : 0;
    return n;
  }
  static int CountBoxes(const std::string& caption) {
    int n = 0;
    for (const Box& b : Boxes()) n += b.caption == caption ? 1 : 0;
    return n;
  }
};

}  // namespace world_test
