// The loading bar: redrawn past each mark of the file reader's count while it
// is on, one frame holding only the bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/calltrace.h"
#include "core/files.h"
#include "shell/loadingbar.h"

namespace {

// Reads that succeed without touching a real file.
size_t FillRead(void* dest, size_t size, size_t count, FILE*) {
  if (size * count > 0) std::memset(dest, 0x11, size * count);
  return count;
}

class RecordedReads : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
    ReadFileBlock = FillRead;
  }
  void TearDown() override {
    StopLoadingBar();
    ReadFileBlock = std::fread;
    std::fclose(file_);
  }
  FILE* file_ = nullptr;
};

int CountBarFrames() {
  int frames = 0;
  const std::vector<std::string>& calls = RecordedCalls();
  for (size_t i = 0; i + 2 < calls.size(); i += 3) {
    EXPECT_EQ(calls[i], "Begin3DFrame");
    EXPECT_EQ(calls[i + 1], "DrawShadedRect");
    EXPECT_EQ(calls[i + 2], "End3DFrame");
    ++frames;
  }
  EXPECT_EQ(calls.size() % 3, 0u);
  return frames;
}

}  // namespace

TEST_F(RecordedReads, TheBarIsRedrawnPastEachMarkCountedFromTheReadThatPassedIt) {
  CallTraceEnabled = true;
  StartLoadingBar(1000000, 100, 400, 440, 12);
  EXPECT_EQ(LoadingBarNextMark, 131072);
  std::vector<uint8_t> dest(10000);
  std::vector<int> draws_after;  // the reads after which a frame was drawn
  for (int read = 1; read <= 40; ++read) {
    ClearCallTrace();
    ReadFileProgress(dest.data(), 10000, 1, file_);
    int frames = CountBarFrames();
    ASSERT_LE(frames, 1);
    if (frames == 1) draws_after.push_back(read);
    if (read == 14) {
      EXPECT_EQ(LoadingBarNextMark, 140000 + 131072);
    }
  }
  EXPECT_EQ(draws_after, (std::vector<int>{14, 28}));
  CallTraceEnabled = false;
}

TEST_F(RecordedReads, TheMarkStopsAtTheTotalAndNothingIsDrawnOnceItIsReached) {
  CallTraceEnabled = true;
  StartLoadingBar(150000, 0, 0, 100, 10);
  std::vector<uint8_t> dest(10000);
  int frames = 0;
  for (int read = 1; read <= 20; ++read) {
    ClearCallTrace();
    ReadFileProgress(dest.data(), 10000, 1, file_);
    frames += CountBarFrames();
    if (read == 14) {
      EXPECT_EQ(LoadingBarNextMark, 150000);
    }
  }
  EXPECT_EQ(frames, 1);  // after read 14 only; from 150000 on the count has reached the total
  CallTraceEnabled = false;
}

TEST_F(RecordedReads, NoBarOutsideStartAndStopButTheCountGoesOn) {
  CallTraceEnabled = true;
  StartLoadingBar(1000000, 0, 0, 100, 10);
  StopLoadingBar();
  std::vector<uint8_t> dest(200000);
  ClearCallTrace();
  ReadFileProgress(dest.data(), 200000, 1, file_);
  EXPECT_TRUE(RecordedCalls().empty());
  EXPECT_EQ(LoadingBytesRead, 200000);
  StartLoadingBar(1000000, 0, 0, 100, 10);
  EXPECT_EQ(LoadingBytesRead, 0);
  CallTraceEnabled = false;
}

TEST(LoadingBar, DrawsTheShareReadAsOneFrame) {
  CallTraceEnabled = true;
  StartLoadingBar(1000000, 100, 400, 300, 12);
  LoadingBytesRead = 140000;
  ClearCallTrace();
  DrawLoadingBar();
  EXPECT_EQ(CountBarFrames(), 1);
  EXPECT_FLOAT_EQ(LoadingBarDrawnWidth, 0.14f * 300.0f);
  EXPECT_EQ(LoadingBarLevel, 35);  // 255 x 0.14, truncated

  LoadingBytesRead = 0;
  LoadingBarNextMark = 0;
  DrawLoadingBar();
  EXPECT_FLOAT_EQ(LoadingBarDrawnWidth, 0.0f);
  EXPECT_EQ(LoadingBarLevel, 0);

  // An expected total of 0 draws nothing and never divides by it.
  StartLoadingBar(0, 0, 0, 100, 10);
  ClearCallTrace();
  DrawLoadingBar();
  EXPECT_TRUE(RecordedCalls().empty());
  CallTraceEnabled = false;
}
