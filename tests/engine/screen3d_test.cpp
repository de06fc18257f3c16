// The 3D screen and frame layer against a recording Glide table: opening the
// screen, the view window and its projection values, zoom, frames, fog, the
// palette and depth states, the 2D line and the state caches.
#include <gtest/gtest.h>

#include <cfenv>
#include <string>
#include <vector>

#include "core/fastmaths.h"
#include "core/maths.h"
#include "engine/backend3d.h"
#include "engine/polytables.h"
#include "engine/renderers.h"
#include "engine/screen3d.h"
#include "mission/mscript.h"
#include "shell/entry.h"
#include "shell/gamestart.h"
#include "support/glide_recorder.h"
#include "world/daynight.h"
#include "world/textures.h"

namespace {

using glide_recorder::Call;
using glide_recorder::RecordGlideBackEnd;
using glide_recorder::Recorder;
using glide_recorder::TakeCalls;
using Calls = std::vector<std::string>;

// The clear as the recorder spells it: colour 0, alpha 0, depth 0xFFFF. How much it wipes depends
// on the clip window and colour mask sent before it, so the tests compare its place in the
// sequence too.
const std::string kClearAll = Call("grBufferClear", {0, 0, 0xFFFF});

// Besides the recorder, the fixture sets only the screen size and the back-end kind. Other engine
// state is global and outlives a test, so a test that depends on ViewSize, FrameCount3D or a
// cached state sets it first.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordGlideBackEnd();
    Screen3DWidth = 640;
    Screen3DHeight = 480;
    BackEndKind = DEVICE3D_GLIDE;
  }
  // Opening the screen switches the rounding mode to truncation, which would otherwise carry over
  // into the float arithmetic of the tests that follow.
  void TearDown() override { RestoreFpuMode(); }
};

// --- opening and closing -------------------------------------------------------------

Calls OpenSequence(double resolution) {
  // The list is compared call for call, so a changed order fails as well. The clip, clear, clip
  // run is what SetViewport3D sends for clear mode 1; both windows are the full 640 x 480 because
  // opening puts ViewSize back to 1.
  return {Call("grSstSelect", {0}),
          Call("grSstWinOpen", {resolution, 0, 0, 0, 2, 1}),
          Call("grDepthBufferMode", {2}),
          Call("grDepthMask", {1}),
          Call("grDepthBufferFunction", {3}),
          Call("grCullMode", {0}),
          Call("grClipWindow", {0, 0, 640, 480}),
          kClearAll,
          Call("grClipWindow", {0, 0, 640, 480}),
          Call("grAlphaTestReferenceValue", {130}),
          Call("grConstantColorValue", {0xBB000000u}),
          Call("grFogColorValue", {0xAAAAAA}),
          Call("guFogGenerateExp", {0.00012f}),
          Call("grFogTable"),
          Call("grTexCombineFunction", {0, 1})};
}

TEST_F(Screen, OpeningSendsTheStartStatesFullScreenAndWindowed) {
  for (int32_t full : {1, 0}) {
    RecordGlideBackEnd();
    Screen3DOpen = 0;
    ViewSize = 0.5f;
    CurrentBlendMode = 2;  // left by the screen that was open before
    CurrentTexturePage = 7;
    CurrentColorCombine = 4;
    // The last argument is 0, so the view is not kept: the 0.5 set above has to come back as 1.
    ASSERT_EQ(Allocate3DHardware(nullptr, full, 0), 1);
    EXPECT_EQ(TakeCalls(), OpenSequence(full ? GR_RESOLUTION_640x480 : GR_RESOLUTION_NONE)) << full;
    EXPECT_EQ(Screen3DOpen, 1);
    EXPECT_EQ(ViewSize, 1.0f);
    EXPECT_EQ(FrameCount3D, 2504);
    EXPECT_EQ(VertexCacheStamp, 28011972);
    EXPECT_EQ(CurrentTexFilterMode, -1);
    // The caches must match no real state after opening. If the 7 survived, the next bind of page
    // 7 would be taken as already sent, though the new screen never received it.
    EXPECT_EQ(CurrentTexturePage, -1);
    EXPECT_EQ(CurrentColorCombine, -1);
    EXPECT_EQ(CurrentBlendMode, 0xFF);
    EXPECT_EQ(DepthMaskState, 1);
    EXPECT_EQ(FocalLength, 1152.0f);
    EXPECT_EQ(fegetround(), FE_TOWARDZERO);  // the engine's conversions truncate from here on
  }
}

TEST_F(Screen, ThePolygonTablesFollowTheBackEnd) {
  BackEndKind = DEVICE3D_GLIDE;
  ASSERT_EQ(Allocate3DHardware(nullptr, 0, 0), 1);
  EXPECT_EQ(PolyRoutines, GlidePolyTable);
  EXPECT_EQ(PolyRoutinesNearClip, GlidePolyTableNearClip);
  EXPECT_EQ(PolyRoutinesFarClip, GlidePolyTableFarClip);
  // The kind changes without a release in between, so the three tables must be chosen at each
  // opening, and together.
  BackEndKind = DEVICE3D_DIRECT3D;
  ASSERT_EQ(Allocate3DHardware(nullptr, 0, 0), 1);
  EXPECT_EQ(PolyRoutines, D3DPolyTable);
  EXPECT_EQ(PolyRoutinesNearClip, D3DPolyTableNearClip);
  EXPECT_EQ(PolyRoutinesFarClip, D3DPolyTableFarClip);
}

TEST_F(Screen, EachFullScreenWidthHasItsResolutionAndOthersOpenNothing) {
  struct Case {
    int32_t width;
    int32_t code;  // -1: refused
  };
  // The codes are Glide's resolution numbers. The height stays 480 throughout, so the code must
  // follow from the width alone; 1152 and 0 stand for widths that have none.
  const Case cases[] = {{320, 1},   {512, 3},   {640, 7},    {800, 8}, {1024, 12},
                        {1280, 13}, {1600, 14}, {1152, -1}, {0, -1}};
  for (const Case& c : cases) {
    RecordGlideBackEnd();
    Screen3DOpen = 0;
    Screen3DWidth = c.width;
    int32_t result = Allocate3DHardware(nullptr, 1, 0);
    Calls calls = TakeCalls();
    if (c.code < 0) {
      EXPECT_EQ(result, 0) << c.width;
      // A refused width stops between selecting the board and opening the window, so there is
      // nothing to close afterwards.
      EXPECT_EQ(calls, Calls{Call("grSstSelect", {0})}) << c.width;
      EXPECT_EQ(Screen3DOpen, 0);
    } else {
      EXPECT_EQ(result, 1) << c.width;
      ASSERT_GE(calls.size(), 2u);
      EXPECT_EQ(calls[1], Call("grSstWinOpen", {static_cast<double>(c.code), 0, 0, 0, 2, 1})) << c.width;
    }
  }
}

TEST_F(Screen, AWindowThatDoesNotOpenLeavesTheScreenClosedAndTheTablesUnchosen) {
  Recorder().open_result = FXFALSE;
  // Cleared first, because a table chosen by an earlier test would otherwise still be in place and
  // hide whether this opening touched it.
  PolyRoutines = nullptr;
  EXPECT_EQ(Allocate3DHardware(nullptr, 1, 0), 0);
  Calls calls = TakeCalls();
  // Exactly two calls: after the failed open no depth, clip or fog state is sent.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls.back(), Call("grSstWinOpen", {7, 0, 0, 0, 2, 1}));
  EXPECT_EQ(Screen3DOpen, 0);
  EXPECT_EQ(PolyRoutines, nullptr);
}

TEST_F(Screen, KeepViewLeavesTheViewTheFrameCountAndTheStampAlone) {
  ViewSize = 0.5f;
  FrameCount3D = 99;
  VertexCacheStamp = 7;
  ASSERT_EQ(Allocate3DHardware(nullptr, 1, 1), 1);
  EXPECT_EQ(ViewSize, 0.5f);
  EXPECT_EQ(FrameCount3D, 99);
  EXPECT_EQ(VertexCacheStamp, 7);
  // Setting the view window always sends a grClipWindow, so its absence shows that the whole view
  // step was skipped. The search is by name because the recorded text also carries the arguments.
  for (const std::string& call : TakeCalls()) EXPECT_EQ(call.find("grClipWindow"), std::string::npos) << call;
}

TEST_F(Screen, OpeningSizesTheMainWindowToTheScreen) {
  Screen3DWidth = 800;
  Screen3DHeight = 600;
  ASSERT_EQ(InitWindow(GetProgramInstance(), SW_SHOWNORMAL), 1);
  // The window starts at another place and size, so 800 x 600 at the origin can only come from the
  // opening.
  ASSERT_EQ(MoveWindow(MainWindow, 30, 40, 320, 240, 0), 1);
  ASSERT_EQ(Allocate3DHardware(MainWindow, 1, 0), 1);
  // The origin starts at -1 because the expected answer is 0; an output left unwritten would
  // otherwise pass.
  int32_t w = 0, h = 0, x = -1, y = -1;
  ASSERT_EQ(GetWindowClientSize(MainWindow, &w, &h), 1);
  ASSERT_EQ(GetWindowScreenOrigin(MainWindow, &x, &y), 1);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(Screen, StartingAndClosingTheBackEnd) {
  EXPECT_EQ(Init3DHardware(), 1);
  EXPECT_EQ(TakeCalls(), (Calls{Call("grGlideInit"), Call("grSstQueryHardware")}));
  Recorder().query_result = FXFALSE;
  EXPECT_EQ(Init3DHardware(), 0);
  BackEndActive = 0;
  EXPECT_EQ(Init3DHardware(), 0);  // no back end: nothing answers the query
  // Put back at once: the opening below and the tests after this one need an active back end.
  BackEndActive = 1;

  ASSERT_EQ(Allocate3DHardware(nullptr, 1, 0), 1);
  // Drops the opening sequence so that the comparison after the release holds only the closing
  // calls.
  TakeCalls();
  Release3DHardware();
  EXPECT_EQ(Screen3DOpen, 0);
  EXPECT_EQ(TakeCalls(), (Calls{Call("grSstWinClose"), Call("grGlideShutdown")}));
  EXPECT_EQ(fegetround(), FE_TONEAREST);
}

// --- the view window -------------------------------------------------------------------

TEST_F(Screen, InitViewDefaultsSetsTheProjectionAndLeavesTheViewAlone) {
  FrontEndEnabled = 0;
  // Each value set here differs from its default, so a field that is reset can be told from one
  // that is left alone.
  ViewSize = 0.75f;
  ViewportLeft = 12.0f;
  ScreenCentreX = 99.0f;
  AlphaTestState = 1;
  CurrentPalette = 5;
  ViewportRefreshCount = 2;
  InitViewDefaults();
  EXPECT_EQ(FocalLength, 1152.0f);
  EXPECT_EQ(AmbientLight, 0.5f);
  EXPECT_EQ(MapCellScale, 1.0f / 3000.0f);
  EXPECT_EQ(DrawDistance, 42000.0f);
  // No view size comes near this value, so the next SetViewport3D finds a changed size and
  // rebuilds the reciprocal table.
  EXPECT_EQ(TableViewSize, 54321.0f);
  EXPECT_EQ(MaxProjectDepth, 56250);
  EXPECT_EQ(CurrentPalette, 0);
  EXPECT_EQ(AlphaTestState, -1);
  EXPECT_EQ(ViewportRefreshCount, 0);
  EXPECT_EQ(ViewSize, 0.75f);
  EXPECT_EQ(ViewportLeft, 12.0f);
  EXPECT_EQ(ScreenCentreX, 99.0f);
  // The options' draw distance stays while the front end runs the program.
  FrontEndEnabled = 1;
  DrawDistance = 21000.0f;
  InitViewDefaults();
  EXPECT_EQ(DrawDistance, 21000.0f);
  EXPECT_TRUE(TakeCalls().empty());
}

struct ViewportCase {
  int32_t width, height;
  float view_size;
  int32_t x, y, loading, clear;
  float left, top, right, bottom;
  float centre_x, centre_y;
};

// The window is the screen scaled by ViewSize, centred, then shifted by the offsets. For 800 x 600
// at 0.5 it is 400 x 300 with margins of 200 and 150; offsets 16 and 8 give 216, 158 to 616, 458
// and the centre 416, 308.
TEST_F(Screen, SetViewport3DPlacesTheWindowTheCentresAndClears) {
  const ViewportCase cases[] = {
      {640, 480, 0.5f, 0, 0, 0, 2, 160, 120, 480, 360, 320, 240},
      {640, 480, 1.0f, 0, 0, 0, 1, 0, 0, 640, 480, 320, 240},
      {800, 600, 0.5f, 16, 8, 0, 0, 216, 158, 616, 458, 416, 308},
      // While a level loads the whole screen is the window; the centres keep the offsets.
      {640, 480, 0.5f, 10, -20, 1, 1, 0, 0, 640, 480, 330, 220},
      // The clear mode counts by its low byte.
      {640, 480, 0.5f, 0, 0, 0, 0x102, 160, 120, 480, 360, 320, 240},
  };
  for (const ViewportCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " vs " << c.view_size << " clear " << c.clear);
    Screen3DWidth = c.width;
    Screen3DHeight = c.height;
    ViewSize = c.view_size;
    LevelLoading = c.loading;
    // Forgets the size the table was built for, so the table check below does not depend on the
    // case or test that ran before.
    InitViewDefaults();
    SetViewport3D(c.x, c.y, c.clear);
    EXPECT_EQ(ViewportLeft, c.left);
    EXPECT_EQ(ViewportTop, c.top);
    EXPECT_EQ(ViewportRight, c.right);
    EXPECT_EQ(ViewportBottom, c.bottom);
    EXPECT_EQ(ScreenCentreX, c.centre_x);
    EXPECT_EQ(ScreenCentreY, c.centre_y);
    // 1048576 is 2 to the 20th, where neighbouring floats lie 1/8 apart. The centres here are
    // whole numbers, so the sums are exact and can be compared for equality.
    EXPECT_EQ(SnapCentreX, 1048576.0f + c.centre_x);
    EXPECT_EQ(SnapCentreY, 1048576.0f + c.centre_y);
    // The table scales depths for the zoom of a 640-wide screen.
    EXPECT_EQ(ReciprocalTable[1], static_cast<float>(c.width) / 640.0f * c.view_size);
    EXPECT_EQ(TableViewSize, c.view_size);
    EXPECT_EQ(ViewSize, c.view_size);
    const std::string window = Call("grClipWindow", {c.left, c.top, c.right, c.bottom});
    Calls expected;
    // The order decides what is wiped. Mode 1 clears under a full-screen clip and then narrows it;
    // mode 2 narrows first, so the border outside the view keeps its pixels. 0x102 has the low
    // byte 2 and acts as mode 2.
    switch (c.clear & 0xFF) {
      case 1: expected = {Call("grClipWindow", {0, 0, static_cast<double>(c.width), static_cast<double>(c.height)}),
                          kClearAll, window}; break;
      case 2: expected = {window, kClearAll}; break;
      default: expected = {window}; break;
    }
    EXPECT_EQ(TakeCalls(), expected);
  }
}

TEST_F(Screen, TheReciprocalTableIsRebuiltOnlyWhenTheViewSizeChanges) {
  ViewSize = 0.5f;
  InitViewDefaults();
  SetViewport3D(0, 0, 0);
  ASSERT_EQ(ReciprocalTable[1], 0.5f);
  // A mark that no rebuild could produce: as long as it is still there, the table was not touched.
  ReciprocalTable[1] = -1.0f;
  SetViewport3D(4, 4, 0);
  // The mirror and the letterbox change the screen size for a moment: no rebuild either.
  Screen3DWidth = 200;
  Screen3DHeight = 100;
  SetViewport3D(0, 0, 0);
  EXPECT_EQ(ReciprocalTable[1], -1.0f);
  ViewSize = 0.25f;
  SetViewport3D(0, 0, 0);
  // The rebuild takes the screen width of the moment, so the 200 set earlier counts only now:
  // 0.3125 x 0.25 = 0.078125.
  EXPECT_EQ(ReciprocalTable[1], 200.0f / 640.0f * 0.25f);
  EXPECT_EQ(ReciprocalTable[2], ReciprocalTable[1] / 2.0f);
}

TEST_F(Screen, SixteenStepsShrinkToTheSmallestViewAndSixteenGrowBackToExactlyOne) {
  SetFpuTruncateMode();  // the zoom keys run in play, under the truncating mode
  ViewSize = 1.0f;
  InitViewDefaults();
  for (int step = 1; step <= 16; step++) {
    // Zeroed before every step, so the 2 must come from this step and not from the one before.
    ViewportRefreshCount = 0;
    ShrinkViewport();
    EXPECT_EQ(ViewportRefreshCount, 2) << step;
  }
  // Sixteen steps of 0.05 lead from 1.0 to 0.2, and float rounding leaves the result just below
  // it. The seventeenth step must be refused from this value, not only from an exact 0.2.
  EXPECT_EQ(ViewSize, 0.19999981f);
  TakeCalls();
  ShrinkViewport();  // the seventeenth does nothing
  EXPECT_EQ(ViewSize, 0.19999981f);
  EXPECT_TRUE(TakeCalls().empty());
  for (int step = 1; step <= 16; step++) EnlargeViewport();
  EXPECT_EQ(ViewSize, 1.0f);
  TakeCalls();
  EnlargeViewport();
  EXPECT_EQ(ViewSize, 1.0f);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(Screen, AZoomStepAppliesTheViewAtOnceAndAtTheEndOfTheNextTwoFrames) {
  ViewSize = 1.0f;
  InitViewDefaults();
  FrameCount3D = 10;
  ShrinkViewport();
  // One step takes the view from 1.0 to 0.95, so the window is 608 x 456 with margins of 16 and
  // 12.
  const std::string window = Call("grClipWindow", {16, 12, 624, 468});
  const Calls refresh = {Call("grClipWindow", {0, 0, 640, 480}), kClearAll, window};
  EXPECT_EQ(TakeCalls(), refresh);
  for (int frame = 1; frame <= 3; frame++) {
    End3DFrame();
    Calls expected = {Call("grBufferSwap", {0})};
    // A swap brings up a buffer that still shows the old border, so one clear is not enough. The
    // count runs from 2 to 0 over two frames, and the third sends the swap alone.
    if (frame <= 2) expected.insert(expected.end(), refresh.begin(), refresh.end());
    EXPECT_EQ(TakeCalls(), expected) << frame;
  }
  EXPECT_EQ(ViewportRefreshCount, 0);
  EXPECT_EQ(FrameCount3D, 13);
}

// --- frames and fog ------------------------------------------------------------------------

TEST_F(Screen, Begin3DFrameSetsTheFogModeAndClearsDepthWithOrWithoutColour) {
  struct Case {
    uint8_t fog, clear_colour;
    Calls calls;
  };
  // To clear depth alone, colour writes are masked off around the same clear. The mask must be
  // switched on again afterwards, or the frame's drawing would leave no colour.
  const Case cases[] = {
      {0, 1, {Call("grFogMode", {0}), kClearAll}},
      {1, 1, {Call("grFogMode", {2}), kClearAll}},
      {0, 0, {Call("grFogMode", {0}), Call("grColorMask", {0, 0}), kClearAll, Call("grColorMask", {1, 0})}},
      {1, 0, {Call("grFogMode", {2}), Call("grColorMask", {0, 0}), kClearAll, Call("grColorMask", {1, 0})}},
  };
  for (const Case& c : cases) {
    FogEnabled = c.fog;
    ClearColourEachFrame = c.clear_colour;
    Begin3DFrame();
    EXPECT_EQ(TakeCalls(), c.calls) << int(c.fog) << " " << int(c.clear_colour);
  }
}

TEST_F(Screen, ADarkNightHasBlackFogAndASecondSetUpGivesTheGreyFog) {
  const Calls black = {Call("grFogColorValue", {0}), Call("guFogGenerateExp", {0.0001f}), Call("grFogTable")};
  const Calls grey = {Call("grFogColorValue", {0xAAAAAA}), Call("guFogGenerateExp", {0.00012f}),
                      Call("grFogTable")};
  FogEnabled = 0;
  DarkNightActive = 0;
  SetupFog();
  EXPECT_EQ(TakeCalls(), grey);
  EXPECT_EQ(FogEnabled, 0);  // set up, not shown
  DarkNightActive = 1;
  SetupFog();
  EXPECT_EQ(TakeCalls(), black);
  EXPECT_EQ(FogEnabled, 1);
  // The test sets nothing between these two calls, so the return to grey comes from what the black
  // set-up itself left behind.
  SetupFog();
  EXPECT_EQ(TakeCalls(), grey);
}

// --- states ------------------------------------------------------------------------------------

TEST_F(Screen, SetDepthMaskIsSentEveryTimeAndGivesThePreviousState) {
  DepthMaskState = 1;
  EXPECT_EQ(SetDepthMask(0), 1);
  EXPECT_EQ(SetDepthMask(0), 0);
  EXPECT_EQ(SetDepthMask(1), 0);
  EXPECT_EQ(DepthMaskState, 1);
  // The repeated 0 appears twice: unlike the palette and the texture page, the depth mask is not
  // filtered against its stored state.
  EXPECT_EQ(TakeCalls(), (Calls{Call("grDepthMask", {0}), Call("grDepthMask", {0}), Call("grDepthMask", {1})}));
}

TEST_F(Screen, SetTexturePaletteDownloadsLoadedSlotsOnlyWhenTheyChange) {
  PaletteSlotLoaded[0] = 1;
  PaletteSlotLoaded[2] = 1;
  InitViewDefaults();
  EXPECT_EQ(SetTexturePalette(0), 0);  // slot 0 counts as sent after the defaults
  EXPECT_TRUE(Recorder().downloaded_palettes.empty());
  EXPECT_EQ(SetTexturePalette(-1), 0);
  EXPECT_EQ(CurrentPalette, -1);
  EXPECT_EQ(SetTexturePalette(0), -1);
  EXPECT_EQ(SetTexturePalette(2), 0);
  EXPECT_EQ(SetTexturePalette(2), 2);
  // The recorded text leaves out the data pointer, so both downloads read alike; the list below
  // tells which palette each one sent. Selecting -1 sends nothing and only makes slot 0 count as
  // changed.
  EXPECT_EQ(TakeCalls(), (Calls{Call("grTexDownloadTable", {0, 2}), Call("grTexDownloadTable", {0, 2})}));
  EXPECT_EQ(Recorder().downloaded_palettes,
            (std::vector<const void*>{PaletteSlots[0], PaletteSlots[2]}));
  // A slot that holds no palette, or no slot at all, keeps the palette in use.
  for (int32_t slot : {3, 49, 50, -2, 1000}) {
    EXPECT_EQ(SetTexturePalette(slot), 2) << slot;
    EXPECT_EQ(CurrentPalette, 2) << slot;
  }
  EXPECT_TRUE(TakeCalls().empty());
}

}  // namespace
