// The debug console: the queue, the cursor, the watches, and the drawing into
// the locked back buffer in its own layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "engine/backend3d.h"
#include "engine/d3d/device.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "engine/screen3d.h"
#include "frontend/config.h"
#include "platform/display/ddraw.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"
#include "platform/timers/clock.h"
#include "platform/timers/clock_testing.h"
#include "shell/debugconsole.h"
#include "support/testing.h"

namespace {

// --- the console ------------------------------------------------------------------

class DebugConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen3DWidth = 640;
    Screen3DHeight = 480;
  }
  static std::pair<int32_t, int32_t> Cursor() { return {DebugTextColumn, DebugTextRow}; }
};

TEST_F(DebugConsole, QueueHolds128StringsAndDropsTheRest) {
  for (int i = 0; i < 129; ++i) AddDebugText("x");
  EXPECT_EQ(DebugTextCount, 128);
  EXPECT_EQ(DebugTextPoolFill, 256);
  EXPECT_STREQ(DebugTextQueue[127].text, "x");
}

// A string that does not fit what is left of the pool is dropped whole.
TEST_F(DebugConsole, PoolDropsStringsThatDoNotFit) {
  AddDebugText(std::string(5000, 'a').c_str());
  EXPECT_EQ(DebugTextCount, 0);
  AddDebugText(std::string(DEBUG_TEXT_POOL_SIZE - 11, 'a').c_str());
  EXPECT_EQ(DebugTextCount, 1);
  const std::pair<int32_t, int32_t> cursor = Cursor();
  AddDebugText("123456789");  // 10 with its terminator: fills the pool exactly
  AddDebugText("");           // no room even for a terminator
  EXPECT_EQ(DebugTextCount, 2);
  EXPECT_EQ(DebugTextPoolFill, DEBUG_TEXT_POOL_SIZE);
  EXPECT_EQ(DebugTextPool[DEBUG_TEXT_POOL_SIZE - 1], '\0');
  EXPECT_NE(Cursor(), cursor);
  DrawDebugTextList();
  AddDebugText("again");  // the next frame has the whole pool
  EXPECT_EQ(DebugTextCount, 1);
}

TEST_F(DebugConsole, CursorFollowsTheTextAndWraps) {
  struct Case {
    std::pair<int32_t, int32_t> start;
    std::string text;
    std::pair<int32_t, int32_t> after;
  } cases[] = {
      {{0, 0}, std::string(79, 'a'), {79, 0}},
      {{0, 0}, std::string(80, 'a'), {0, 1}},   // wraps once past column 79
      {{79, 3}, "a", {0, 4}},
      {{5, 2}, "ab\ncd", {2, 3}},               // a newline goes to column 0 of the next row
      {{10, 59}, "\n", {0, 0}},                 // below row 59 the rows start again at the top
      {{0, 58}, "\n\n", {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetDebugTextCursor(c.start.first, c.start.second);
    AddDebugText(c.text.c_str());
    EXPECT_EQ(DebugTextQueue[DebugTextCount - 1].column, c.start.first);
    EXPECT_EQ(DebugTextQueue[DebugTextCount - 1].row, c.start.second);
    EXPECT_EQ(Cursor(), c.after);
  }
  SetDebugTextCursor(9, 58);
  NextDebugTextLine();
  EXPECT_EQ(Cursor(), std::make_pair(0, 59));
  NextDebugTextLine();
  EXPECT_EQ(Cursor(), std::make_pair(0, 0));
  SetDebugTextCursorF(3.9f, 2.7f);
  EXPECT_EQ(Cursor(), std::make_pair(3, 2));
  SetDebugTextCursorF(NAN, 1e20f);
  EXPECT_EQ(Cursor(), std::make_pair(0, 0));
}

TEST_F(DebugConsole, ColoursPackInto565) {
  struct Case {
    int r, g, b;
    uint16_t packed;
  } cases[] = {{255, 255, 0, 0xFFE0}, {240, 240, 160, 0xF794}, {0, 0, 0, 0}, {255, 255, 255, 0xFFFF}, {8, 4, 8, 0x0821}};
  for (const Case& c : cases) {
    SetDebugTextColour(c.r, c.g, c.b);
    EXPECT_EQ(DebugTextColour, c.packed) << c.r << "," << c.g << "," << c.b;
    DebugTextColour = 0;
    SetDebugTextRGB(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
    EXPECT_EQ(DebugTextColour, c.packed);
  }
  AddDebugText("c");
  EXPECT_EQ(DebugTextQueue[0].colour, 0x0821u);
}

TEST_F(DebugConsole, OffSwitchSilencesThePrintingOperations) {
  DebugTimeOfDaySource = [](int32_t) { return DebugTimeOfDay{9, 4, 3}; };
  DebugTextOff = 1;
  PrintDebugText("x");
  PrintClock();
  EXPECT_EQ(DebugTextCount, 0);
  DebugTextOff = 0;
  PrintDebugText("x");
  PrintClock();
  ASSERT_EQ(DebugTextCount, 2);
  EXPECT_STREQ(DebugTextQueue[1].text, "09:04.03");
  EXPECT_EQ(DebugTextQueue[1].column, 72);  // bottom-right on 640 x 480
  EXPECT_EQ(DebugTextQueue[1].row, 59);
}

TEST_F(DebugConsole, CompassNamesTheQuarterOfTheHeading) {
  const std::pair<int32_t, const char*> cases[] = {{4000, "Dir: NORTH\n"}, {1024, "Dir: EAST\n"},
                                                   {2048, "Dir: SOUTH\n"}, {3000, "Dir: WEST\n"}};
  for (const auto& [heading, text] : cases) {
    PrintCompassDirection(heading);
    EXPECT_STREQ(DebugTextQueue[DebugTextCount - 1].text, text);
  }
}

TEST_F(DebugConsole, WatchesFormatByKindAndSize) {
  const uint8_t byte5 = 5, byte_ff = 0xFF, byte0 = 0;
  const uint16_t half = 0xAB;
  const int16_t minus300 = -300;
  const uint32_t word = 0xDEADBEEF, big = 4000000000u;
  const float one_and_half = 1.5f;
  const char text[] = "abc";
  struct Case {
    const void* value;
    uint8_t kind, size;
    const char* shown;
  } cases[] = {
      {&byte5, DEBUG_WATCH_HEX, DEBUG_WATCH_BYTE, "0x05"},
      {&half, DEBUG_WATCH_HEX, DEBUG_WATCH_16BIT, "0x00ab"},
      {&word, DEBUG_WATCH_HEX, DEBUG_WATCH_32BIT, "0xdeadbeef"},
      {&byte5, DEBUG_WATCH_BINARY, DEBUG_WATCH_BYTE, "0101b"},
      {&byte0, DEBUG_WATCH_BINARY, DEBUG_WATCH_BYTE, "00b"},
      {&word, DEBUG_WATCH_BINARY, DEBUG_WATCH_32BIT, "011011110101011011011111011101111b"},
      {&byte_ff, DEBUG_WATCH_UNSIGNED, DEBUG_WATCH_BYTE, "255"},
      {&big, DEBUG_WATCH_UNSIGNED, DEBUG_WATCH_32BIT, "4000000000"},
      {&byte_ff, DEBUG_WATCH_SIGNED, DEBUG_WATCH_BYTE, "-1"},
      {&minus300, DEBUG_WATCH_SIGNED, DEBUG_WATCH_16BIT, "-300"},
      {&big, DEBUG_WATCH_SIGNED, DEBUG_WATCH_32BIT, "-294967296"},
      {&one_and_half, DEBUG_WATCH_FLOAT, DEBUG_WATCH_32BIT, "1.500000"},
      {text, DEBUG_WATCH_STRING, DEBUG_WATCH_BYTE, "abc"},
  };
  for (const Case& c : cases) {
    char out[64];
    FormatDebugWatchValue(DebugWatch{"w", c.value, c.kind, c.size}, out, sizeof out);
    EXPECT_STREQ(out, c.shown);
  }
}

TEST_F(DebugConsole, WatchListHas32SlotsAndPrintsOneLineEach) {
  const int32_t values[33] = {};
  for (int i = 0; i < 33; ++i) AddDebugWatch("v", &values[i], DEBUG_WATCH_SIGNED, DEBUG_WATCH_32BIT);
  EXPECT_EQ(DebugWatchList[31].value, &values[31]);
  for (const DebugWatch& w : DebugWatchList) EXPECT_NE(w.value, &values[32]);
  for (int i = 0; i < 32; ++i) RemoveDebugWatch(&values[i]);
  const int32_t speed = -12;
  const uint16_t flags = 0x1F;
  AddDebugWatch("Speed", &speed, DEBUG_WATCH_SIGNED, DEBUG_WATCH_32BIT);
  AddDebugWatch("Flags", &flags, DEBUG_WATCH_HEX, DEBUG_WATCH_16BIT);
  RemoveDebugWatch(&values[0]);  // not watched any more: nothing happens
  SetDebugTextCursor(30, 30);
  PrintDebugWatches();
  ASSERT_EQ(DebugTextCount, 2);
  EXPECT_STREQ(DebugTextQueue[0].text, "Speed: -12");
  EXPECT_EQ(DebugTextQueue[0].row, 0);
  EXPECT_EQ(DebugTextQueue[0].column, 0);
  EXPECT_STREQ(DebugTextQueue[1].text, "Flags: 0x001f");
  EXPECT_EQ(DebugTextQueue[1].row, 1);
  EXPECT_EQ(Cursor(), std::make_pair(0, 2));
}

// A back buffer of 3 x 2 cells whose rows are longer than its pixels, behind a
// fake lock that counts its calls.
constexpr int kWidth = 24, kHeight = 16, kStride = 58;  // 29 pixels a row, 24 of them on screen
std::vector<uint8_t> g_frame;
int g_locks = 0, g_unlocks = 0;

FxBool FakeLock(GrLock_t type, GrBuffer_t buffer, GrLfbWriteMode_t, GrOriginLocation_t origin, FxBool pipeline,
                GrLfbInfo_t* info) {
  EXPECT_EQ(type, GR_LFB_WRITE_ONLY);
  EXPECT_EQ(buffer, GR_BUFFER_BACKBUFFER);
  EXPECT_EQ(origin, GR_ORIGIN_UPPER_LEFT);
  EXPECT_EQ(pipeline, FXFALSE);
  EXPECT_EQ(info->size, static_cast<FxI32>(sizeof(GrLfbInfo_t)));
  ++g_locks;
  info->lfbPtr = g_frame.data();
  info->strideInBytes = kStride;
  return FXTRUE;
}

FxBool FakeUnlock(GrLock_t, GrBuffer_t) { return ++g_unlocks, FXTRUE; }

class DebugConsoleDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen3DWidth = kWidth;
    Screen3DHeight = kHeight;
    g_frame.assign(kStride * kHeight, 0xAA);  // sized exactly: a write past it is caught
    GlideTable.grLfbLock = FakeLock;
    GlideTable.grLfbUnlock = FakeUnlock;
    BackEndActive = 1;  // a Glide back end: its frame buffer is 5-6-5
    BackEndKind = DEVICE3D_GLIDE;
  }
  // Paints a glyph into an expected picture of the frame the way the console should.
  static void Paint(std::vector<uint8_t>& frame, int cx, int cy, int glyph, uint16_t colour) {
    for (int r = 0; r < 8; ++r)
      for (int b = 0; b < 8; ++b) {
        const int x = cx * 8 + b, y = cy * 8 + r;
        if ((DebugFont[glyph][r] & (0x80 >> b)) && x >= 0 && x < kWidth && y >= 0 && y < kHeight)
          std::memcpy(&frame[y * kStride + x * 2], &colour, 2);
      }
  }
  static void Queue(int column, int row, uint16_t colour, const char* text) {
    SetDebugTextCursor(column, row);
    DebugTextColour = colour;
    AddDebugText(text);
  }
};

TEST_F(DebugConsoleDrawing, DrawsTheLastStringFirstAndOnlyTheGlyphPixels) {
  Queue(0, 0, 0xF800, "A");
  Queue(0, 0, 0x001F, "B");       // drawn before "A", so "A" lies over it
  Queue(1, 1, 0x07E0, "\xC1");   // byte 193: the inverse of "A"
  Queue(1, 0, 0xFFFF, "z\nq");   // lower case uses glyphs 1..26; the newline goes to column 0 below
  std::vector<uint8_t> expected = g_frame;
  Paint(expected, 0, 0, 'B', 0x001F);
  Paint(expected, 0, 0, 'A', 0xF800);
  Paint(expected, 1, 1, 0xC1, 0x07E0);
  Paint(expected, 1, 0, 26, 0xFFFF);
  Paint(expected, 0, 1, 17, 0xFFFF);
  DrawDebugTextList();
  EXPECT_EQ(g_frame, expected);
  EXPECT_NE(g_frame, std::vector<uint8_t>(g_frame.size(), 0xAA));
  // One lock for the whole list, however many strings it holds.
  EXPECT_EQ(g_locks, 1);
  EXPECT_EQ(g_unlocks, 1);
  EXPECT_EQ(DebugTextCount, 0);
  EXPECT_EQ(DebugTextPoolFill, 0);
  EXPECT_EQ(DebugTextColumn, 0);
  EXPECT_EQ(DebugTextRow, 0);
}

// Text past the right or bottom edge, or left of the screen, is cut at the
// buffer's edge; the bytes past a row's pixels stay as they were.
TEST_F(DebugConsoleDrawing, TextIsClippedToTheBuffer) {
  Queue(2, 1, 0xF800, "XYZ");
  Queue(0, 2, 0xF800, "W");
  Queue(-1, 0, 0xF800, "QR");
  Queue(0, 40, 0xF800, "V");
  std::vector<uint8_t> expected = g_frame;
  Paint(expected, 2, 1, 'X', 0xF800);
  Paint(expected, 0, 0, 'R', 0xF800);
  DrawDebugTextList();
  EXPECT_EQ(g_frame, expected);
}

TEST_F(DebugConsoleDrawing, DrawOffEmptiesTheQueueWithoutDrawing) {
  DebugTextDrawOff = 1;
  Queue(1, 1, 0xF800, "AB");
  Queue(0, 0, 0xF800, "C");
  DrawDebugTextList();
  EXPECT_EQ(g_locks, 0);
  EXPECT_EQ(g_frame, std::vector<uint8_t>(g_frame.size(), 0xAA));
  EXPECT_EQ(DebugTextCount, 0);
  EXPECT_EQ(DebugTextPoolFill, 0);
  EXPECT_EQ(DebugTextColumn, 0);
  EXPECT_EQ(DebugTextRow, 0);
}

// The software device's back buffer at 16 and 32 bits, with rows wider than the
// screen: the 5-6-5 console colours come out in the screen's own layout, and
// text past the right edge stays out of the rows' spare bytes.
TEST(DebugConsoleOnTheDevice, DrawsInTheBackBuffersOwnLayout) {
  struct Depth {
    int32_t bits;
    uint32_t red, white, dim;  // 0xF800, 0xFFFF and 0x0821 as the buffer stores them
  } depths[] = {{16, 0xF800, 0xFFFF, 0x0821}, {32, 0xFF0000, 0xFFFFFF, 0x080408}};
  for (const Depth& d : depths) {
    SCOPED_TRACE(d.bits);
    DDTestSetPitchPadding(12);
    ScreenDepth = d.bits;
    ASSERT_EQ(Select3DDevice(0, 0, 0), 1);
    ASSERT_EQ(IsDirect3DActive(), 1);
    StartGlide();
    static int window = 0;
    ASSERT_EQ(GlideTable.grSstWinOpen(reinterpret_cast<WindowHandle>(&window), GR_RESOLUTION_640x480,
                                      GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1),
              FXTRUE);
    Screen3DWidth = 640;
    Screen3DHeight = 480;
    IDirectDrawSurface4* back = D3DRenderSurface;
    ASSERT_NE(back, nullptr);
    const int32_t bytes = d.bits / 8;
    ASSERT_EQ(Object(back)->pitch, 640 * bytes + 12);
    std::fill(Object(back)->memory.begin(), Object(back)->memory.end(), uint8_t{0x5A});
    SurfaceBytes expected = Object(back)->memory;
    auto paint = [&](int cx, int cy, int glyph, uint32_t pixel) {
      for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b) {
          const int x = cx * 8 + b, y = cy * 8 + r;
          if ((DebugFont[glyph][r] & (0x80 >> b)) && x < 640 && y < 480)
            std::memcpy(&expected[static_cast<size_t>(y) * Object(back)->pitch + x * bytes], &pixel, bytes);
        }
    };
    auto queue = [](int column, int row, uint16_t colour, const char* text) {
      SetDebugTextCursor(column, row);
      DebugTextColour = colour;
      AddDebugText(text);
    };
    queue(0, 0, 0xF800, "A");
    queue(78, 59, 0xFFFF, "WXY");  // "Y" lies wholly past the right edge
    queue(3, 2, 0x0821, "#");
    paint(0, 0, 'A', d.red);
    paint(78, 59, 'W', d.white);
    paint(79, 59, 'X', d.white);
    paint(3, 2, '#', d.dim);
    DrawDebugTextList();
    int wrong = 0;
    for (size_t i = 0; i < expected.size(); ++i) wrong += Object(back)->memory[i] != expected[i];
    EXPECT_EQ(wrong, 0);
    GlideTable.grSstWinClose();
    Free3DDevices();
  }
}

// The front end's counter: frames per second over the last second and more,
// every glyph pixel in ink or paper, written at the start of an 8-bit buffer.
TEST(DebugFrontEndFps, CountsFramesOverASecondInInkAndPaper) {
  std::vector<uint8_t> buffer(640 * 8, 0x77);
  auto expect_text = [&](const char* text) {
    for (int i = 0; text[i]; ++i) {
      const char c = text[i];
      const auto& glyph = DebugFont[(c >= 'a' && c <= 'z') ? c - 96 : c];
      for (int r = 0; r < 8; ++r)
        for (int b = 0; b < 8; ++b)
          ASSERT_EQ(buffer[r * 640 + i * 8 + b], (glyph[r] & (0x80 >> b)) ? 1 : 2) << text << " glyph " << i;
    }
    EXPECT_EQ(buffer[std::strlen(text) * 8], 0x77);
  };
  SetVirtualClockStep(0);
  SetVirtualClock(0);
  for (int i = 0; i < 10; ++i) DrawFrontEndFps(buffer.data(), 1, 2);
  expect_text("0fps    ");
  SetVirtualClock(2000);
  DrawFrontEndFps(buffer.data(), 1, 2);  // 11 frames in 2000 ms
  expect_text("5fps    ");
}

// Every glyph the font promises has pixels and is told apart from the others;
// the upper half is the lower half inverted.
TEST(DebugFontTest, GlyphsAreDistinctAndUpperHalfIsInverse) {
  auto empty = [](int g) {
    for (uint8_t row : DebugFont[g])
      if (row) return false;
    return true;
  };
  std::set<std::array<uint8_t, 8>> seen;
  std::vector<int> promised;
  for (int g = 0; g <= 26; ++g) promised.push_back(g);
  for (int g = 33; g <= 63; ++g) promised.push_back(g);
  for (int g = 65; g <= 90; ++g) promised.push_back(g);
  for (int g : promised) {
    EXPECT_FALSE(empty(g)) << g;
    EXPECT_TRUE(seen.insert(DebugFont[g]).second) << "glyph " << g << " repeats another";
  }
  EXPECT_TRUE(empty(' '));
  EXPECT_EQ(DebugFont[0], DebugFont['@']);
  for (int i = 0; i < 128; ++i)
    for (int r = 0; r < 8; ++r) ASSERT_EQ(DebugFont[128 + i][r], static_cast<uint8_t>(~DebugFont[i][r])) << i;
}

}  // namespace
