// The loading bar: redrawn past each mark of the file reader's count while it
// is on, one frame holding only the bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/files.h"
#include "shell/loadingbar.h"
#include "support/glide_recorder.h"

namespace {

using glide_recorder::ClearCalls;
using glide_recorder::GlideCall;
using glide_recorder::Recorder;
using glide_recorder::UseRecordedScreen;

class LoadingBar : public ::testing::Test {
 protected:
  void SetUp() override { UseRecordedScreen(1, 640, 480); }
  void TearDown() override { StopLoadingBar(); }
};

// Reads from a file of a megabyte, more than any test reads.
class ReadsWithTheBar : public LoadingBar {
 protected:
  void SetUp() override {
    LoadingBar::SetUp();
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
    const std::vector<uint8_t> bytes(1 << 20, 0x11);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file_), bytes.size());
    std::rewind(file_);
  }
  void TearDown() override {
    std::fclose(file_);
    LoadingBar::TearDown();
  }
  FILE* file_ = nullptr;
};

// The frames drawn since the record was last emptied: each clears, draws the
// bar's two triangles and swaps.
int CountBarFrames() {
  int frames = 0, clears = 0, triangles = 0;
  for (const GlideCall& c : Recorder().calls) {
    if (c.name == "grBufferClear") ++clears;
    if (c.name == "guDrawTriangleWithClip") ++triangles;
    if (c.name != "grBufferSwap") continue;
    EXPECT_EQ(clears, 1) << "frame " << frames;
    EXPECT_EQ(triangles, 2) << "frame " << frames;
    clears = triangles = 0;
    ++frames;
  }
  EXPECT_EQ(clears + triangles, 0) << "a frame was begun and not shown";
  return frames;
}

}  // namespace

TEST_F(ReadsWithTheBar, TheBarIsRedrawnPastEachMarkCountedFromTheReadThatPassedIt) {
  StartLoadingBar(1000000, 100, 400, 440, 12);
  EXPECT_EQ(LoadingBarNextMark, 131072);
  std::vector<uint8_t> dest(10000);
  std::vector<int> draws_after;  // the reads after which a frame was drawn
  for (int read = 1; read <= 40; ++read) {
    ClearCalls();
    ReadFileProgress(dest.data(), 10000, 1, file_);
    int frames = CountBarFrames();
    ASSERT_LE(frames, 1);
    if (frames == 1) draws_after.push_back(read);
    if (read == 14) {
      EXPECT_EQ(LoadingBarNextMark, 140000 + 131072);
    }
  }
  EXPECT_EQ(draws_after, (std::vector<int>{14, 28}));
}

TEST_F(ReadsWithTheBar, TheMarkStopsAtTheTotalAndNothingIsDrawnOnceItIsReached) {
  StartLoadingBar(150000, 0, 0, 100, 10);
  std::vector<uint8_t> dest(10000);
  int frames = 0;
  for (int read = 1; read <= 20; ++read) {
    ClearCalls();
    ReadFileProgress(dest.data(), 10000, 1, file_);
    frames += CountBarFrames();
    if (read == 14) {
      EXPECT_EQ(LoadingBarNextMark, 150000);
    }
  }
  EXPECT_EQ(frames, 1);  // after read 14 only; from 150000 on the count has reached the total
}

TEST_F(ReadsWithTheBar, NoBarOutsideStartAndStopButTheCountGoesOn) {
  StartLoadingBar(1000000, 0, 0, 100, 10);
  StopLoadingBar();
  std::vector<uint8_t> dest(200000);
  ClearCalls();
  ReadFileProgress(dest.data(), 200000, 1, file_);
  EXPECT_TRUE(Recorder().calls.empty());
  EXPECT_EQ(LoadingBytesRead, 200000);
  StartLoadingBar(1000000, 0, 0, 100, 10);
  EXPECT_EQ(LoadingBytesRead, 0);
}

TEST_F(LoadingBar, DrawsTheShareReadAsOneFrame) {
  StartLoadingBar(1000000, 100, 400, 300, 12);
  LoadingBytesRead = 140000;
  ClearCalls();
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
  ClearCalls();
  DrawLoadingBar();
  EXPECT_TRUE(Recorder().calls.empty());
}
