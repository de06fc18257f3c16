// Screenshots: the BMP files, reading the front buffer in its real layout,
// the file numbering, and the cell-grid dump.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "core/memory.h"
#include "engine/backend3d.h"
#include "engine/d3d/device.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "engine/screen3d.h"
#include "frontend/config.h"
#include "platform/display/ddraw.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"
#include "platform/window/window.h"
#include "shell/draw2d.h"
#include "shell/entry.h"
#include "support/glide_recorder.h"
#include "support/testing.h"

using namespace glide_recorder;
using testing_support::FileExists;
using testing_support::ReadFileBytes;

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// A Glide front buffer of w x h 5-6-5 pixels whose rows are `stride` bytes apart.
void FakeGlideScreen(int32_t w, int32_t h, uint32_t stride) {
  UseRecordedScreen(1, w, h);
  Recorder().lock_stride = stride;
  Recorder().lock_memory.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0xEE);
}

void SetGlidePixel(int32_t x, int32_t y, uint16_t p) {
  std::memcpy(Recorder().lock_memory.data() + y * Recorder().lock_stride + x * 2, &p, 2);
}

// The main window the Direct3D screen is shown in: 640 x 480 at (x, y).
WindowHandle OpenMainWindow(int32_t x, int32_t y) {
  WindowClassInfo info = {};
  info.procedure = DefaultWindowProc;
  info.class_name = "ScreenshotTest";
  RegisterWindowClass(info);
  return CreatePopupWindow("ScreenshotTest", "screenshot", x, y, 640, 480, GetProgramInstance());
}

// The header every screenshot starts with.
void ExpectScreenshotHeader(const std::vector<uint8_t>& f, int32_t w, int32_t h) {
  const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  ASSERT_GE(f.size(), 54u);
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(Le32(f, 2), 54 + row * h);
  EXPECT_EQ(Le32(f, 6), 0u);
  EXPECT_EQ(Le32(f, 10), 54u);
  EXPECT_EQ(Le32(f, 14), 40u);
  EXPECT_EQ(Le32(f, 18), static_cast<uint32_t>(w));
  EXPECT_EQ(Le32(f, 22), static_cast<uint32_t>(h));
  EXPECT_EQ(Le16(f, 26), 1u);
  EXPECT_EQ(Le16(f, 28), 24u);
  EXPECT_EQ(Le32(f, 30), 0u);
  EXPECT_EQ(Le32(f, 34), row * h);
  for (size_t i = 38; i < 54; ++i) EXPECT_EQ(f[i], 0) << "byte " << i;
  EXPECT_EQ(f.size(), 54 + row * h);
}

TEST(Screenshot, A640x480ScreenGivesTheFullHeaderAndUnpaddedRows) {
  FakeGlideScreen(640, 480, 2048);
  SetGlidePixel(0, 479, 0xF800);  // bottom-left red
  SetGlidePixel(639, 0, 0x001F);  // top-right blue
  SaveScreenshot();
  std::vector<uint8_t> f = ReadFileBytes("PIC_0001.BMP");
  ExpectScreenshotHeader(f, 640, 480);
  // The first stored pixel is the bottom-left one, the last the top-right one.
  EXPECT_EQ(f[54 + 2], 248);
  EXPECT_EQ(f[54 + 0], 0);
  EXPECT_EQ(f[f.size() - 3], 248);
  EXPECT_EQ(f[f.size() - 1], 0);
  // The Glide front buffer is read as the lock asks: read only, any write mode, upper-left origin.
  std::vector<GlideCall> locks = CallsNamed("grLfbLock");
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(locks[0].args, (Args{GR_LFB_READ_ONLY, GR_BUFFER_FRONTBUFFER, GR_LFBWRITEMODE_ANY,
                                                 GR_ORIGIN_UPPER_LEFT, FXFALSE}));
  std::vector<GlideCall> unlocks = CallsNamed("grLfbUnlock");
  ASSERT_EQ(unlocks.size(), 1u);
  EXPECT_EQ(unlocks[0].args, (Args{GR_LFB_READ_ONLY, GR_BUFFER_FRONTBUFFER}));
}

TEST(Screenshot, A2x2ScreenPadsItsRowsAndStoresTheBottomRowFirst) {
  // The lock's stride, not the width, steps from row to row.
  FakeGlideScreen(2, 2, 10);
  SetGlidePixel(0, 0, 0xFFFF);
  SetGlidePixel(1, 0, 0x07E0);
  SetGlidePixel(0, 1, 0xF800);
  SetGlidePixel(1, 1, 0x001F);
  SaveScreenshot();
  std::vector<uint8_t> f = ReadFileBytes("PIC_0001.BMP");
  ExpectScreenshotHeader(f, 2, 2);
  const std::vector<uint8_t> pixels(f.begin() + 54, f.end());
  const std::vector<uint8_t> expected = {
      0, 0, 248, 248, 0, 0, 0, 0,        // bottom row: red, blue, two bytes of padding
      248, 252, 248, 0, 252, 0, 0, 0,    // top row: white, green, padding
  };
  EXPECT_EQ(pixels, expected);
  // The log names the file with a checksum (FNV-1a) of the pixels read, padding left out.
  uint32_t hash = 2166136261u;
  for (size_t i : {0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13}) hash = (hash ^ expected[i]) * 16777619u;
  char line[64];
  std::snprintf(line, sizeof line, "SaveScreenshot: PIC_0001.BMP, 2 x 2, pixels %08X\n", hash);
  std::vector<uint8_t> log = ReadFileBytes("debug.log");
  EXPECT_NE(std::string(log.begin(), log.end()).find(line), std::string::npos) << line;
}

// One pixel of each layout, and its blue, green, red.
TEST(Screenshot, LockedPixelsConvertByTheirMasks) {
  struct Row {
    const char* what;
    uint8_t bits;
    uint32_t red, green, blue;  // masks
    uint32_t pixel;
    uint8_t b, g, r;
  };
  const Row rows[] = {
      {"565 white", 16, 0xF800, 0x07E0, 0x001F, 0xFFFF, 248, 252, 248},
      {"565 red", 16, 0xF800, 0x07E0, 0x001F, 0xF800, 0, 0, 248},
      {"565 green", 16, 0xF800, 0x07E0, 0x001F, 0x07E0, 0, 252, 0},
      {"565 blue", 16, 0xF800, 0x07E0, 0x001F, 0x001F, 248, 0, 0},
      {"565 black", 16, 0xF800, 0x07E0, 0x001F, 0x0000, 0, 0, 0},
      {"565 mixed", 16, 0xF800, 0x07E0, 0x001F, 0x8410, 128, 128, 128},
      {"555 white", 16, 0x7C00, 0x03E0, 0x001F, 0xFFFF, 248, 248, 248},
      {"555 green", 16, 0x7C00, 0x03E0, 0x001F, 0x03E0, 0, 248, 0},
      {"x888", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF123456, 0x56, 0x34, 0x12},
      {"x888 white", 32, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFFFF, 255, 255, 255},
      {"xbgr", 32, 0x0000FF, 0x00FF00, 0xFF0000, 0x00123456, 0x12, 0x34, 0x56},
  };
  for (const Row& row : rows) {
    FrameBufferLock lock{};
    lock.bitsPerPixel = row.bits;
    auto layout = [](uint32_t mask, uint8_t* loss, uint8_t* shift) {
      int s = 0, n = 0;
      while (!(mask >> s & 1)) ++s;
      while (mask >> (s + n) & 1) ++n;
      *shift = static_cast<uint8_t>(s);
      *loss = static_cast<uint8_t>(8 - n);
    };
    layout(row.red, &lock.redLoss, &lock.redShift);
    layout(row.green, &lock.greenLoss, &lock.greenShift);
    layout(row.blue, &lock.blueLoss, &lock.blueShift);
    uint8_t memory[8] = {};
    std::memcpy(memory, &row.pixel, row.bits / 8);
    lock.pointer = memory;
    lock.stride = 8;
    uint8_t out[3] = {1, 1, 1};
    ASSERT_EQ(ConvertLockedPixels(lock, 1, 1, out), 1) << row.what;
    EXPECT_EQ(out[0], row.b) << row.what;
    EXPECT_EQ(out[1], row.g) << row.what;
    EXPECT_EQ(out[2], row.r) << row.what;
  }
}

TEST(Screenshot, LayoutsItCannotReadAreRefused) {
  uint8_t memory[64] = {};
  uint8_t out[48];
  FrameBufferLock lock{};
  lock.pointer = memory;
  lock.stride = 8;
  lock.bitsPerPixel = 24;
  EXPECT_EQ(ConvertLockedPixels(lock, 2, 2, out), 0);
  lock.bitsPerPixel = 32;
  lock.stride = 4;  // shorter than a row of two pixels (a lock that fell back to scratch memory)
  EXPECT_EQ(ConvertLockedPixels(lock, 2, 2, out), 0);
  lock.stride = 8;
  lock.pointer = nullptr;
  EXPECT_EQ(ConvertLockedPixels(lock, 2, 2, out), 0);
}

TEST(Screenshot, NumbersGoOnFromTheFirstFreeFile) {
  FakeGlideScreen(4, 2, 8);
  ASSERT_TRUE(testing_support::WriteFileBytes("PIC_0001.BMP", {'o', 'l', 'd'}));
  SaveScreenshot();
  SaveScreenshot();
  EXPECT_EQ(ReadFileBytes("PIC_0001.BMP"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  ExpectScreenshotHeader(ReadFileBytes("PIC_0002.BMP"), 4, 2);
  ExpectScreenshotHeader(ReadFileBytes("PIC_0003.BMP"), 4, 2);
  EXPECT_FALSE(FileExists("PIC_0004.BMP"));
}

// A file that cannot be created, a buffer that cannot be had and a front
// buffer that cannot be locked each write nothing and keep the number.
TEST(Screenshot, FailuresWriteNothingAndKeepTheNumber) {
  FakeGlideScreen(4, 2, 8);
  // A link into a folder that does not exist: nothing reads it, nothing can create it.
  ASSERT_EQ(symlink("missing/PIC_0001.BMP", "PIC_0001.BMP"), 0);
  SaveScreenshot();
  EXPECT_FALSE(FileExists("missing/PIC_0001.BMP"));
  EXPECT_FALSE(FileExists("PIC_0002.BMP"));
  ASSERT_EQ(unlink("PIC_0001.BMP"), 0);

  void* (*system_alloc)(size_t) = MemorySystemAlloc;
  MemorySystemAlloc = [](size_t) -> void* { return nullptr; };
  SaveScreenshot();
  MemorySystemAlloc = system_alloc;
  EXPECT_FALSE(FileExists("PIC_0001.BMP"));

  Recorder().lock_fails = true;
  SaveScreenshot();
  EXPECT_FALSE(FileExists("PIC_0001.BMP"));
  Recorder().lock_fails = false;

  SaveScreenshot();
  ExpectScreenshotHeader(ReadFileBytes("PIC_0001.BMP"), 4, 2);
  EXPECT_FALSE(FileExists("PIC_0002.BMP"));
}

// The Direct3D back end's front buffer, 16 and 32 bits, with rows wider than the screen.
TEST(Screenshot, TheDirect3DFrontBufferIsReadInItsOwnFormat) {
  WindowHandle window = OpenMainWindow(0, 0);
  ASSERT_NE(window, nullptr);
  for (int32_t depth : {16, 32}) {
    DDTestSetPitchPadding(12);
    ScreenDepth = depth;
    ASSERT_EQ(Select3DDevice(0, 0, 0), 1);
    ASSERT_EQ(IsDirect3DActive(), 1);
    StartGlide();
    ASSERT_EQ(GlideTable.grSstWinOpen(window, GR_RESOLUTION_640x480, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                                      GR_ORIGIN_UPPER_LEFT, 2, 1),
              FXTRUE);
    Screen3DWidth = 640;
    Screen3DHeight = 480;
    IDirectDrawSurface4* front = D3DPrimarySurface;
    ASSERT_NE(front, nullptr);
    ASSERT_EQ(Object(front)->pitch, 640 * depth / 8 + 12) << depth;
    // Row y, column x: red x & 255, green y & 255, blue 0x80 (as the surface stores them).
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) {
        uint8_t* p = Object(front)->memory.data() + y * Object(front)->pitch + x * (depth / 8);
        const uint32_t r = x & 255, g = y & 255, b = 0x80;
        if (depth == 16) {
          const uint16_t v = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
          std::memcpy(p, &v, 2);
        } else {
          const uint32_t v = r << 16 | g << 8 | b;
          std::memcpy(p, &v, 4);
        }
      }
    SaveScreenshot();
    char name[32];
    std::snprintf(name, sizeof name, "PIC_%04d.BMP", depth == 16 ? 1 : 2);
    std::vector<uint8_t> f = ReadFileBytes(name);
    ExpectScreenshotHeader(f, 640, 480);
    const uint8_t keep = depth == 16 ? 0xF8 : 0xFF, keepGreen = depth == 16 ? 0xFC : 0xFF;
    int wrong = 0;
    for (int32_t row = 0; row < 480 && f.size() == 54 + 640 * 480 * 3; ++row)
      for (int32_t x = 0; x < 640; ++x) {
        const uint8_t* p = f.data() + 54 + (row * 640 + x) * 3;
        const int32_t y = 479 - row;
        if (p[0] != (0x80 & keep) || p[1] != (y & 255 & keepGreen) || p[2] != (x & 255 & keep)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << depth << "-bit front buffer";
    GlideTable.grSstWinClose();
    Free3DDevices();
  }
}

// In a window the front buffer is the desktop: the screenshot is the part under the window.
TEST(Screenshot, AWindowedDirect3DScreenIsReadFromUnderTheWindow) {
  ScreenDepth = 32;
  ASSERT_EQ(Select3DDevice(0, 0, 0), 1);
  ASSERT_EQ(IsDirect3DActive(), 1);
  StartGlide();
  WindowHandle window = OpenMainWindow(100, 50);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(GlideTable.grSstWinOpen(window, GR_RESOLUTION_NONE, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB,
                                    GR_ORIGIN_UPPER_LEFT, 2, 1),
            FXTRUE);
  Screen3DWidth = 640;
  Screen3DHeight = 480;
  IDirectDrawSurface4* desktop = D3DPrimarySurface;
  ASSERT_NE(desktop, nullptr);
  ASSERT_GE(Object(desktop)->width, 740);
  ASSERT_GE(Object(desktop)->height, 530);
  // Desktop pixel (x, y) holds red x / 4, green y / 4.
  for (int32_t y = 0; y < Object(desktop)->height; ++y)
    for (int32_t x = 0; x < Object(desktop)->width; ++x) {
      const uint32_t v = static_cast<uint32_t>(x / 4) << 16 | static_cast<uint32_t>(y / 4) << 8;
      std::memcpy(Object(desktop)->memory.data() + y * Object(desktop)->pitch + x * 4, &v, 4);
    }
  SaveScreenshot();
  std::vector<uint8_t> f = ReadFileBytes("PIC_0001.BMP");
  ExpectScreenshotHeader(f, 640, 480);
  if (f.size() == 54 + 640 * 480 * 3) {
    const uint8_t* topLeft = f.data() + 54 + 479 * 640 * 3;
    EXPECT_EQ(topLeft[2], 100 / 4);
    EXPECT_EQ(topLeft[1], 50 / 4);
    const uint8_t* bottomRight = f.data() + 54 + 639 * 3;
    EXPECT_EQ(bottomRight[2], 739 / 4);
    EXPECT_EQ(bottomRight[1], 529 / 4);
  }
  // A window partly off the desktop has no whole picture to give.
  ASSERT_EQ(MoveWindow(window, Object(desktop)->width - 100, 0, 640, 480, 1), 1);
  SaveScreenshot();
  EXPECT_FALSE(FileExists("PIC_0002.BMP"));
  GlideTable.grSstWinClose();
  Free3DDevices();
}

TEST(CellGridBmp, OneByteACellOverTheRepeatedPalette) {
  const int16_t grid[] = {-1, 0, 0x3FFF, 0x4000, 0x4001, 0x7FFF, 5, -32768, 0x4000, 1};
  ASSERT_EQ(WriteCellGridBmp("cells.bmp", grid, 5, 2), 1);
  std::vector<uint8_t> f = ReadFileBytes("cells.bmp");
  ASSERT_EQ(f.size(), 1078u + 16u);  // rows of 5 bytes padded to 8
  EXPECT_EQ(f[0], 'B');
  EXPECT_EQ(f[1], 'M');
  EXPECT_EQ(Le32(f, 2), 1094u);
  EXPECT_EQ(Le32(f, 10), 1078u);
  EXPECT_EQ(Le32(f, 14), 40u);
  EXPECT_EQ(Le32(f, 18), 5u);
  EXPECT_EQ(Le32(f, 22), 2u);
  EXPECT_EQ(Le16(f, 26), 1u);
  EXPECT_EQ(Le16(f, 28), 8u);
  EXPECT_EQ(Le32(f, 30), 0u);
  EXPECT_EQ(Le32(f, 34), 16u);
  // Palette entries (blue, green, red, 0) of the first block, and the block repeats.
  const uint32_t block[16] = {0x000000, 0x00FF00, 0xFF0000, 0x0000FF, 0xFFFFFF, 0x00FF00, 0x0000FF, 0xFF0000,
                              0x000000, 0x00FF00, 0x0000FF, 0xFF0000, 0x000000, 0x00FF00, 0x0000FF, 0xFF0000};
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Le32(f, 54 + 4 * i), block[i % 16]) << "entry " << i;
  const std::vector<uint8_t> cells(f.begin() + 1078, f.end());
  EXPECT_EQ(cells, (std::vector<uint8_t>{0, 1, 1, 4, 2, 0, 0, 0, 2, 1, 0, 4, 1, 0, 0, 0}));
}

TEST(CellGridBmp, AnUncreatableFileWritesNothing) {
  const int16_t grid[4] = {};
  EXPECT_EQ(WriteCellGridBmp("missing/cells.bmp", grid, 2, 2), 0);
  EXPECT_EQ(WriteCellGridBmp("cells.bmp", grid, 0, 2), 0);
  EXPECT_FALSE(FileExists("cells.bmp"));
}

}  // namespace
