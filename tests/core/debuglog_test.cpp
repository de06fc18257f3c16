// The debug log: a fresh file every run, one line per call, bounded and timed lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "support/testing.h"

namespace {

using testing_support::FileExists;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// --- the log --------------------------------------------------------------------

// The first line of a run replaces whatever an earlier run left, whatever the
// case of the name on disk; the lines after it are appended.
TEST(DebugLog, FirstWriteOfARunTruncatesThenLinesAppend) {
  for (const char* existing : {"", "debug.log", "DEBUG.LOG"}) {
    SCOPED_TRACE(existing);
    std::filesystem::remove("debug.log");
    std::filesystem::remove("DEBUG.LOG");
    std::string path = *existing ? existing : "debug.log";
    if (*existing) {
      ASSERT_TRUE(WriteFileBytes(path, std::vector<uint8_t>(500, 'J')));
    }
    DebugLogPosition = 0;  // a new run
    WriteDebugLog("one");
    EXPECT_EQ(ReadText(path), "one\n");
    EXPECT_EQ(DebugLogPosition, 4);
    WriteDebugLog("");
    WriteDebugLog("two");
    EXPECT_EQ(ReadText(path), "one\n\ntwo\n");
    EXPECT_EQ(DebugLogPosition, 9);
  }
}

TEST(DebugLog, NothingIsWrittenWhileDisabled) {
  DebugLogEnabled = 0;
  WriteDebugLog("hidden");
  WriteDebugLogF("%s", "hidden");
  EXPECT_FALSE(FileExists("debug.log"));
  EXPECT_EQ(DebugLogPosition, 0);
}

TEST(DebugLog, AnUnwritableLogLosesTheLineQuietly) {
  std::filesystem::create_directory("debug.log");  // cannot be opened as a file, even by root
  WriteDebugLog("lost");
  WriteDebugLog("lost again");
  EXPECT_EQ(DebugLogPosition, 0);
  EXPECT_TRUE(std::filesystem::is_directory("debug.log"));
}

TEST(DebugLog, FormattedLinesAreBounded) {
  WriteDebugLogF("Load: %d of %s", 3, "x");
  const std::string huge(5000, 'h');
  WriteDebugLogF("%s", huge.c_str());
  EXPECT_EQ(ReadText("debug.log"), "Load: 3 of x\n" + std::string(1023, 'h') + "\n");
}

TEST(DebugLog, TimedLinesCarryTheUtcTimeOfDay) {
  DebugTimeOfDaySource = [](int32_t utc) { return utc ? DebugTimeOfDay{7, 5, 9} : DebugTimeOfDay{1, 1, 1}; };
  WriteDebugLogTimed("Mark");
  EXPECT_EQ(ReadText("debug.log"), "Mark (7:05.09)\n");
}

}  // namespace
