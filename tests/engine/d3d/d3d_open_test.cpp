// Opening and closing the 3D window on the Direct3D back end, lost surfaces,
// and the device-management Glide calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/debuglog.h"
#include "engine/backend3d.h"
#include "engine/d3d/batching.h"
#include "engine/d3d/d3dglide.h"
#include "engine/d3d/device.h"
#include "engine/d3d/texmem.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "frontend/config.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "support/engine_fakes.h"
#include "support/testing.h"

using namespace engine_test;

namespace {

// Brings up the Direct3D back end without opening a window. The ASSERTs leave only this helper
// when they fail, not the test that called it.
void StartDirect3D(int32_t depth = 16, int32_t no_eight_bit = 0, int32_t triple = 0) {
  UseFakeGlideLibrary();
  // With the Glide library absent, the selection has no Glide board to prefer and has to settle on
  // Direct3D.
  FakeGlide().present = false;
  // A global that the open reads again, so a test can still change it after this helper has run.
  ScreenDepth = depth;
  ASSERT_EQ(Select3DDevice(0, no_eight_bit, triple), 1);
  ASSERT_EQ(IsDirect3DActive(), 1);
  StartGlide();
}

// Goes through the Glide table as the game's calls do, asking for two colour buffers and one
// auxiliary buffer. The default window is evaluated at each call; passing nullptr explicitly
// avoids TestWindow() and so leaves the main window uncreated.
FxBool Open(GrScreenResolution_t code, WindowHandle window = TestWindow()) {
  return GlideTable.grSstWinOpen(window, code, GR_REFRESH_60Hz, GR_COLORFORMAT_ARGB, GR_ORIGIN_UPPER_LEFT, 2, 1);
}

// Looks at the layer's own memory behind the interface, without locking the surface. An empty
// memory block also gives true.
bool AllZero(const IDirectDrawSurface4* s) {
  return std::all_of(Object(s)->memory.begin(), Object(s)->memory.end(), [](uint8_t b) { return b == 0; });
}

// Nothing of a window is held.
void ExpectClosed() {
  // Used after a close and after a refused open alike, since both have to end in the same state.
  EXPECT_EQ(D3DWindowOpen, 0);
  EXPECT_EQ(D3DFullScreen, 0);
  EXPECT_EQ(D3DWindow, nullptr);
  EXPECT_EQ(D3DScreenWidth, 0);
  EXPECT_EQ(D3DScreenHeight, 0);
  for (int32_t v : D3DClipRect) EXPECT_EQ(v, 0);
  EXPECT_EQ(D3DDirectDraw, nullptr);
  EXPECT_EQ(D3DDirectDraw4, nullptr);
  EXPECT_EQ(D3DDirect3D, nullptr);
  EXPECT_EQ(D3DDevice, nullptr);
  EXPECT_EQ(D3DViewport, nullptr);
  EXPECT_EQ(D3DPrimarySurface, nullptr);
  EXPECT_EQ(D3DRenderSurface, nullptr);
  EXPECT_EQ(D3DDepthSurface, nullptr);
  EXPECT_EQ(D3DClipper, nullptr);
  // Counts all of the layer's objects, so one that leaked without any of the globals above
  // pointing to it is caught as well.
  EXPECT_EQ(DDLiveObjects(), 0);
  // The display has to be handed back too, not only the objects.
  EXPECT_EQ(DDGetDisplayState().exclusive, 0);
}

// The part of an open window that is the same in full screen and in a window; the callers check
// the primary surface and the clipper themselves.
void ExpectRenderSetup(int32_t w, int32_t h) {
  EXPECT_EQ(D3DWindowOpen, 1);
  EXPECT_EQ(D3DWindow, TestWindow());
  EXPECT_EQ(D3DScreenWidth, w);
  EXPECT_EQ(D3DScreenHeight, h);
  EXPECT_EQ(D3DClipRect[0], 0);
  EXPECT_EQ(D3DClipRect[1], 0);
  EXPECT_EQ(D3DClipRect[2], w);
  EXPECT_EQ(D3DClipRect[3], h);
  EXPECT_EQ(GlideTable.grSstScreenWidth(), static_cast<FxU32>(w));
  EXPECT_EQ(GlideTable.grSstScreenHeight(), static_cast<FxU32>(h));
  // Guards the dereferences below. A failure returns from this helper only, so the calling test
  // carries on.
  ASSERT_NE(D3DRenderSurface, nullptr);
  EXPECT_EQ(Object(D3DRenderSurface)->width, w);
  EXPECT_EQ(Object(D3DRenderSurface)->height, h);
  EXPECT_NE(Object(D3DRenderSurface)->caps & DDSCAPS_3DDEVICE, 0u);
  // The open leaves the render surface cleared, not with whatever its memory held.
  EXPECT_TRUE(AllZero(D3DRenderSurface));
  // The depth buffer: float, the render surface's size, attached to it.
  ASSERT_NE(D3DDepthSurface, nullptr);
  EXPECT_EQ(Object(D3DRenderSurface)->depth, D3DDepthSurface);
  EXPECT_EQ(Object(D3DDepthSurface)->width, w);
  EXPECT_EQ(Object(D3DDepthSurface)->height, h);
  // Compared as a whole, so no other capability bit may be set; the render surface above is only
  // checked for the one bit.
  EXPECT_EQ(Object(D3DDepthSurface)->caps, static_cast<uint32_t>(DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY));
  EXPECT_EQ(Object(D3DDepthSurface)->format.dwFlags, static_cast<uint32_t>(DDPF_ZBUFFER));
  // Four bytes per pixel whatever the screen depth, so also with a 16-bit display mode.
  EXPECT_EQ(Object(D3DDepthSurface)->bytes_per_pixel, 4);
  // The device draws into the render surface through a viewport over all of it.
  ASSERT_NE(D3DDevice, nullptr);
  EXPECT_EQ(Object(D3DDevice)->target, D3DRenderSurface);
  EXPECT_EQ(Object(D3DDevice)->viewport, D3DViewport);
  ASSERT_NE(D3DViewport, nullptr);
  EXPECT_EQ(Object(D3DViewport)->device, D3DDevice);
  const D3DVIEWPORT2& v = Object(D3DViewport)->data;
  EXPECT_EQ(v.dwX, 0u);
  EXPECT_EQ(v.dwY, 0u);
  EXPECT_EQ(v.dwWidth, static_cast<uint32_t>(w));
  EXPECT_EQ(v.dwHeight, static_cast<uint32_t>(h));
  EXPECT_EQ(v.dvClipX, 0.0f);
  EXPECT_EQ(v.dvClipY, 0.0f);
  EXPECT_EQ(v.dvClipWidth, static_cast<float>(w));
  EXPECT_EQ(v.dvClipHeight, static_cast<float>(h));
  EXPECT_EQ(v.dvMinZ, 0.0f);
  EXPECT_EQ(v.dvMaxZ, 1.0f);
  // The open has already begun a scene, so drawing can start without another call.
  EXPECT_EQ(Object(D3DDevice)->in_scene, 1);
  // 0x2F is 0x20 + 0x08 + 0x04 + 0x02 + 0x01. By the CapBitsTest table these are the source blend
  // bit, the bit set in every row, and the three destination blend bits; the W-buffer bit 0x10 is
  // missing.
  EXPECT_EQ(DeviceCapBits, 0x2Fu);
  // The device used in these tests has no palettised textures, so 8-bit ones are emulated.
  EXPECT_EQ(EightBitEmulated, 1);
}

// The states a freshly opened device starts with. They are read straight from the layer's device
// object, so they show what was really set and not what a cache believes.
void ExpectDefaultStates() {
  const uint32_t* rs = Object(D3DDevice)->render_state;
  EXPECT_EQ(rs[D3DRENDERSTATE_ZENABLE], static_cast<uint32_t>(D3DZB_TRUE));
  EXPECT_EQ(rs[D3DRENDERSTATE_ZWRITEENABLE], 1u);
  EXPECT_EQ(rs[D3DRENDERSTATE_ZFUNC], static_cast<uint32_t>(D3DCMP_LESSEQUAL));
  EXPECT_EQ(rs[D3DRENDERSTATE_SHADEMODE], static_cast<uint32_t>(D3DSHADE_GOURAUD));
  // Point sampling is expected twice: here as the older render states and further down as the
  // filter states of texture stage 0.
  EXPECT_EQ(rs[D3DRENDERSTATE_TEXTUREMAG], static_cast<uint32_t>(D3DFILTER_NEAREST));
  EXPECT_EQ(rs[D3DRENDERSTATE_TEXTUREMIN], static_cast<uint32_t>(D3DFILTER_NEAREST));
  EXPECT_EQ(rs[D3DRENDERSTATE_ALPHABLENDENABLE], 0u);
  EXPECT_EQ(rs[D3DRENDERSTATE_FILLMODE], static_cast<uint32_t>(D3DFILL_SOLID));
  EXPECT_EQ(rs[D3DRENDERSTATE_DITHERENABLE], 1u);
  EXPECT_EQ(rs[D3DRENDERSTATE_SPECULARENABLE], 0u);
  EXPECT_EQ(rs[D3DRENDERSTATE_ANTIALIAS], static_cast<uint32_t>(D3DANTIALIAS_NONE));
  EXPECT_EQ(rs[D3DRENDERSTATE_CULLMODE], static_cast<uint32_t>(D3DCULL_NONE));
  EXPECT_EQ(rs[D3DRENDERSTATE_ALPHAREF], 0u);
  EXPECT_EQ(rs[D3DRENDERSTATE_SUBPIXEL], 1u);
  const uint32_t* s0 = Object(D3DDevice)->stage_state[0];
  // Colour is the texture multiplied by the diffuse colour, while alpha below comes from the
  // texture alone.
  EXPECT_EQ(s0[D3DTSS_COLOROP], static_cast<uint32_t>(D3DTOP_MODULATE));
  EXPECT_EQ(s0[D3DTSS_COLORARG1], static_cast<uint32_t>(D3DTA_TEXTURE));
  EXPECT_EQ(s0[D3DTSS_COLORARG2], static_cast<uint32_t>(D3DTA_DIFFUSE));
  EXPECT_EQ(s0[D3DTSS_ALPHAOP], static_cast<uint32_t>(D3DTOP_SELECTARG1));
  EXPECT_EQ(s0[D3DTSS_ALPHAARG1], static_cast<uint32_t>(D3DTA_TEXTURE));
  EXPECT_EQ(s0[D3DTSS_MAGFILTER], static_cast<uint32_t>(D3DTFG_POINT));
  EXPECT_EQ(s0[D3DTSS_MINFILTER], static_cast<uint32_t>(D3DTFN_POINT));
  // A disabled stage 1 ends the texture cascade after stage 0.
  EXPECT_EQ(Object(D3DDevice)->stage_state[1][D3DTSS_COLOROP], static_cast<uint32_t>(D3DTOP_DISABLE));
}

}  // namespace

// --- full screen, every resolution, 16 and 32 bit ----------------------------------------------

struct FullScreenCase {
  GrScreenResolution_t code;
  // The depth is in bits per pixel. A non-zero triple asks for triple buffering, which means a
  // second back buffer.
  int32_t width, height, depth, triple;
};

class FullScreenOpenTest : public testing::TestWithParam<FullScreenCase> {};

TEST_P(FullScreenOpenTest, OpensTheModeWithAFlipChainAndClosesItAgain) {
  const FullScreenCase c = GetParam();
  // The depth and the triple option have to be set up before the open, which builds the display
  // mode and the flip chain from them.
  StartDirect3D(c.depth, 0, c.triple);
  ASSERT_EQ(Open(c.code), FXTRUE);
  EXPECT_EQ(D3DFullScreen, 1);
  ExpectRenderSetup(c.width, c.height);
  ExpectDefaultStates();

  const DDDisplayState display = DDGetDisplayState();
  EXPECT_EQ(display.exclusive, 1);
  EXPECT_EQ(display.window, TestWindow());
  EXPECT_EQ(display.width, c.width);
  EXPECT_EQ(display.height, c.height);
  EXPECT_EQ(display.bits, c.depth);

  ASSERT_NE(D3DPrimarySurface, nullptr);
  const DDSurface& front = *Object(D3DPrimarySurface);
  // Only these four bits are looked at; the surface may carry others.
  EXPECT_EQ(front.caps & (DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE),
            static_cast<uint32_t>(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE));
  EXPECT_EQ(front.width, c.width);
  EXPECT_EQ(front.height, c.height);
  // The depth decides the pixel format: 5-6-5 for 16 bits and X8R8G8B8 for 32. Front buffer and
  // render surface must both have it.
  const DDPIXELFORMAT wanted = c.depth == 16 ? PixelFormatR5G6B5() : PixelFormatX8R8G8B8();
  EXPECT_EQ(std::memcmp(&front.format, &wanted, sizeof wanted), 0);
  EXPECT_EQ(std::memcmp(&Object(D3DRenderSurface)->format, &wanted, sizeof wanted), 0);
  // The chain lists the back buffers without the front one: one for double buffering, two for
  // triple. It is an ASSERT because chain[0] is read next.
  ASSERT_EQ(front.chain.size(), c.triple ? 2u : 1u);
  // In full screen the render surface is the first back buffer itself and not a separate surface.
  EXPECT_EQ(front.chain[0], D3DRenderSurface);
  EXPECT_NE(Object(D3DRenderSurface)->caps & DDSCAPS_BACKBUFFER, 0u);
  for (const DDSurface* s : front.chain) EXPECT_TRUE(AllZero(s));
  EXPECT_TRUE(AllZero(&front));
  // A clipper is made for a window only; the full-screen primary needs none.
  EXPECT_EQ(D3DClipper, nullptr);

  // Both swaps of the open were shown: a black frame of the mode's size.
  std::vector<uint32_t> frame;
  int32_t fw = 0, fh = 0;
  // Reads back what would be on the screen, and fails if nothing has been presented.
  ASSERT_EQ(DDReadPresentedFrame(&frame, &fw, &fh), 1);
  EXPECT_EQ(fw, c.width);
  EXPECT_EQ(fh, c.height);
  EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [](uint32_t p) { return p == 0; }));
  EXPECT_EQ(DDGetStats().flips, 2u);

  GlideTable.grSstWinClose();
  ExpectClosed();
  // The size getters fall back to 0 once the window is closed.
  EXPECT_EQ(GlideTable.grSstScreenWidth(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FullScreenOpenTest,
    testing::Values(FullScreenCase{GR_RESOLUTION_320x240, 320, 240, 16, 0},
                    FullScreenCase{GR_RESOLUTION_320x240, 320, 240, 32, 0},
                    FullScreenCase{GR_RESOLUTION_512x384, 512, 384, 16, 0},
                    FullScreenCase{GR_RESOLUTION_512x384, 512, 384, 32, 0},
                    FullScreenCase{GR_RESOLUTION_640x480, 640, 480, 16, 0},
                    FullScreenCase{GR_RESOLUTION_640x480, 640, 480, 32, 0},
                    FullScreenCase{GR_RESOLUTION_640x480, 640, 480, 16, 1},
                    FullScreenCase{GR_RESOLUTION_800x600, 800, 600, 16, 0},
                    FullScreenCase{GR_RESOLUTION_800x600, 800, 600, 32, 1},
                    FullScreenCase{GR_RESOLUTION_1024x768, 1024, 768, 16, 0},
                    FullScreenCase{GR_RESOLUTION_1024x768, 1024, 768, 32, 0},
                    FullScreenCase{GR_RESOLUTION_1280x1024, 1280, 1024, 16, 0},
                    FullScreenCase{GR_RESOLUTION_1280x1024, 1280, 1024, 32, 0},
                    FullScreenCase{GR_RESOLUTION_1600x1200, 1600, 1200, 16, 0},
                    FullScreenCase{GR_RESOLUTION_1600x1200, 1600, 1200, 32, 0}),
    [](const testing::TestParamInfo<FullScreenCase>& info) {
      // Builds names such as 640x480x16 and 640x480x16Triple. The suffix is needed because that
      // mode is in the table both ways and test names must be unique.
      const FullScreenCase& c = info.param;
      return std::to_string(c.width) + "x" + std::to_string(c.height) + "x" + std::to_string(c.depth) +
             (c.triple ? "Triple" : "");
    });

// --- windowed ------------------------------------------------------------------------------------

class WindowedOpenTest : public testing::TestWithParam<int32_t> {};

// Runs with a depth setting of 16 and of 32, and expects the same desktop format for both.
TEST_P(WindowedOpenTest, RendersOffScreenAtTheClientSize) {
  StartDirect3D(GetParam());
  // Has to come before the open, which takes the render size from the client area at that moment.
  // The numbers are position and then size, so 700 by 500 is expected below.
  ASSERT_EQ(MoveWindow(TestWindow(), 30, 40, 700, 500, 1), 1);
  ASSERT_EQ(Open(GR_RESOLUTION_NONE), FXTRUE);
  EXPECT_EQ(D3DFullScreen, 0);
  ExpectRenderSetup(700, 500);
  ExpectDefaultStates();
  EXPECT_EQ(DDGetDisplayState().exclusive, 0);
  // The render surface is one of its own here, not part of a flip chain.
  EXPECT_EQ(Object(D3DRenderSurface)->caps & (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY),
            static_cast<uint32_t>(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY));
  // The windowed primary is the desktop, whatever the colour-depth setting.
  ASSERT_NE(D3DPrimarySurface, nullptr);
  EXPECT_EQ(Object(D3DPrimarySurface)->caps & DDSCAPS_FLIP, 0u);
  EXPECT_TRUE(Object(D3DPrimarySurface)->chain.empty());
  EXPECT_EQ(Object(D3DPrimarySurface)->width, DDGetDisplayState().width);
  // 32 bits also in the run with a depth setting of 16.
  EXPECT_EQ(Object(D3DPrimarySurface)->format.dwRGBBitCount, 32u);
  ASSERT_NE(D3DClipper, nullptr);
  EXPECT_EQ(Object(D3DPrimarySurface)->clipper, D3DClipper);
  // A later change of the window leaves the render surface as it was.
  ASSERT_EQ(MoveWindow(TestWindow(), 0, 0, 300, 200, 1), 1);
  // Still the 700 from the open, not the 300 of the moved window.
  EXPECT_EQ(Object(D3DRenderSurface)->width, 700);
  GlideTable.grSstWinClose();
  ExpectClosed();
}

INSTANTIATE_TEST_SUITE_P(Depths, WindowedOpenTest, testing::Values(16, 32));

// --- refusals ----------------------------------------------------------------------------------

class BadResolutionTest : public testing::TestWithParam<GrScreenResolution_t> {};

// A resolution code that the back end cannot open is refused, and nothing acquired on the way may
// remain.
TEST_P(BadResolutionTest, FailsWithNothingHeld) {
  StartDirect3D();
  EXPECT_EQ(Open(GetParam()), FXFALSE);
  ExpectClosed();
}

// Some named Glide resolutions that the back end does not offer, and the raw numbers 16 and -1.
INSTANTIATE_TEST_SUITE_P(Codes, BadResolutionTest,
                         testing::Values(GR_RESOLUTION_320x200, GR_RESOLUTION_400x256, GR_RESOLUTION_400x300,
                                         GR_RESOLUTION_960x720, 16, -1),
                         [](const testing::TestParamInfo<GrScreenResolution_t>& info) {
                           // Named by position, because -1 would put a character into the name
                           // that test names do not allow.
                           return "Code" + std::to_string(info.index);
                         });

class SorryTest : public testing::TestWithParam<GrScreenResolution_t> {};

TEST_P(SorryTest, AColourDepthOf24IsRefusedWithTheSorryBox) {
  StartDirect3D(16);
  // Changed after start-up, so the device selection runs at 16 and only the open meets 24.
  ScreenDepth = 24;
  // Records the boxes, so the test can count them and read their text.
  CaptureMessageBoxes();
  EXPECT_EQ(Open(GetParam()), FXFALSE);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  // The recorded form is the title, a bar and then the text.
  EXPECT_EQ(MessageBoxes()[0], "Sorry!|To run, please switch to a\n16/32bit display mode.");
  ExpectClosed();
}

TEST_P(SorryTest, APalettisedDesktopIsRefusedWithTheSorryBox) {
  StartDirect3D(16);
  // The desktop went to 256 colours after start-up.
  DDTestAdapter adapter = DDStandardAdapter();
  adapter.desktop_format = PixelFormatPal8();
  // Replaces the adapter after the devices were listed, so the selected device stays and only the
  // open sees the new desktop format.
  DDTestSetAdapters({adapter});
  CaptureMessageBoxes();
  EXPECT_EQ(Open(GetParam()), FXFALSE);
  ASSERT_EQ(MessageBoxes().size(), 1u);
  EXPECT_EQ(MessageBoxes()[0], "Sorry!|To run, please switch to a\n16/32bit display mode.");
  ExpectClosed();
}

// The refusal is the same for a full-screen open and for a windowed one.
INSTANTIATE_TEST_SUITE_P(WindowedOrNot, SorryTest, testing::Values(GR_RESOLUTION_640x480, GR_RESOLUTION_NONE));

// Each call of the open failing in turn: the open fails and lets go of everything.
struct OpenFailureCase {
  const char* name;
  // The call made to fail, from the first time the open makes it.
  DDCall call;
  // Picks the kind of open that makes the call: a clipper, for example, is only created for a
  // window.
  GrScreenResolution_t code;
  const char* trace;  // "" for none
};

class OpenFailureTest : public testing::TestWithParam<OpenFailureCase> {};

// Walks the open step by step; the later the failing call, the more has been acquired and has to
// be let go.
TEST_P(OpenFailureTest, ReleasesEverythingAcquired) {
  const OpenFailureCase& c = GetParam();
  StartDirect3D();
  CaptureTraces();
  // Armed only after start-up, because the device selection makes many of the same calls and would
  // fail first. The traces are captured from the same point, so they belong to the open alone.
  DDTestFailCall(c.call);
  EXPECT_EQ(Open(c.code), FXFALSE);
  // The row for the cooperative level expects no trace text, so there is nothing to look for.
  if (c.trace[0] != '\0') {
    EXPECT_TRUE(Traced(c.trace)) << c.trace;
  }
  ExpectClosed();
  // And the next open works.
  DDTestClearFailures();
  // Opening the same mode shows that the failure left no state behind that gets in the way.
  EXPECT_EQ(Open(c.code), FXTRUE);
  GlideTable.grSstWinClose();
  ExpectClosed();
}

// The flip-chain, back-buffer and display-mode rows need a full-screen open; the primary,
// off-screen and clipper rows need a windowed one. The windowed primary and render surface report
// the same text, so only the call tells those two rows apart.
INSTANTIATE_TEST_SUITE_P(
    Steps, OpenFailureTest,
    testing::Values(
        OpenFailureCase{"Create", DD_CALL_CREATE, GR_RESOLUTION_640x480, "DirectDrawCreate failed"},
        OpenFailureCase{"DisplayMode", DD_CALL_GET_DISPLAY_MODE, GR_RESOLUTION_640x480, "GetDisplayMode failed"},
        OpenFailureCase{"DirectDraw4", DD_CALL_QUERY_DIRECTDRAW4, GR_RESOLUTION_640x480,
                        "QueryInterface(IID_IDirectDraw4) failed"},
        OpenFailureCase{"Direct3D3", DD_CALL_QUERY_DIRECT3D3, GR_RESOLUTION_640x480,
                        "QueryInterface(IID_IDirect3D2) failed"},
        OpenFailureCase{"Cooperative", DD_CALL_SET_COOPERATIVE_LEVEL, GR_RESOLUTION_640x480, ""},
        OpenFailureCase{"SetMode", DD_CALL_SET_DISPLAY_MODE, GR_RESOLUTION_640x480, "SetDisplayMode failed"},
        OpenFailureCase{"FlipChain", DD_CALL_CREATE_FLIP_CHAIN, GR_RESOLUTION_640x480, "CreatePrimarySurface failed"},
        OpenFailureCase{"BackBuffer", DD_CALL_GET_ATTACHED_SURFACE, GR_RESOLUTION_640x480,
                        "CreateRenderSurface failed"},
        OpenFailureCase{"DepthSurface", DD_CALL_CREATE_ZBUFFER, GR_RESOLUTION_640x480,
                        "AttachSurface(zbuffer) failed"},
        OpenFailureCase{"AttachDepth", DD_CALL_ADD_ATTACHED_SURFACE, GR_RESOLUTION_640x480,
                        "AddAttachedSurface failed"},
        OpenFailureCase{"Device", DD_CALL_CREATE_DEVICE, GR_RESOLUTION_640x480, "CreateDevice(3D3) failed"},
        OpenFailureCase{"Viewport", DD_CALL_CREATE_VIEWPORT, GR_RESOLUTION_640x480, "CreateDirect3DViewport failed"},
        OpenFailureCase{"AddViewport", DD_CALL_ADD_VIEWPORT, GR_RESOLUTION_640x480,
                        "AddDirect3DViewport (AddViewport) failed"},
        OpenFailureCase{"SetViewport", DD_CALL_SET_VIEWPORT, GR_RESOLUTION_640x480,
                        "AddDirect3DViewport (SetViewport2) failed"},
        OpenFailureCase{"WindowPrimary", DD_CALL_CREATE_PRIMARY, GR_RESOLUTION_NONE, "CreateDirectDrawSurface failed"},
        OpenFailureCase{"WindowRender", DD_CALL_CREATE_OFFSCREEN, GR_RESOLUTION_NONE,
                        "CreateDirectDrawSurface failed"},
        OpenFailureCase{"Clipper", DD_CALL_CREATE_CLIPPER, GR_RESOLUTION_NONE, "CreateClipper failed"},
        OpenFailureCase{"SetClipper", DD_CALL_SET_CLIPPER, GR_RESOLUTION_NONE, "SetClipper failed"}),
    [](const testing::TestParamInfo<OpenFailureCase>& info) { return std::string(info.param.name); });

// --- open while open, options, capability bits ------------------------------------------------

TEST(Direct3DOpen, OpeningAgainClosesFirst) {
  StartDirect3D();
  ASSERT_EQ(Open(GR_RESOLUTION_640x480), FXTRUE);
  // Taken with one window open, to be compared after the second open.
  const int32_t live = DDLiveObjects();
  CaptureTraces();
  ASSERT_EQ(Open(GR_RESOLUTION_800x600), FXTRUE);
  EXPECT_TRUE(Traced("WARNING: Hardware already allocated... freeing first"));
  EXPECT_EQ(D3DScreenWidth, 800);
  EXPECT_EQ(DDGetDisplayState().width, 800);
  // The same number as before: the first window's objects were released and not just overwritten.
  // The comparison works because both opens are double-buffered full-screen ones and hold the same
  // set of objects.
  EXPECT_EQ(DDLiveObjects(), live);
  GlideTable.grSstWinClose();
  ExpectClosed();
}

// Hands every queued window message to its window, as the game loop does.
void PumpWindowMessages() {
  // Runs until the queue is empty, then returns instead of waiting for more.
  WindowMessage message;
  while (GetWindowMessage(&message)) DispatchWindowMessage(&message);
}

TEST(Direct3DOpen, ANullWindowMeansTheActiveOne) {
  StartDirect3D();
  WindowHandle window = TestWindow();
  // Precondition: the new window has the focus, so it is the one a null handle stands for.
  ASSERT_EQ(GetActivePlatformWindow(), window);
  ASSERT_EQ(Open(GR_RESOLUTION_640x480, nullptr), FXTRUE);
  EXPECT_EQ(D3DWindow, window);
  // Shutting Glide down closes the open window as well; no separate close call is made.
  GlideTable.grGlideShutdown();
  ExpectClosed();
}

TEST(Direct3DOpen, ANullWindowWithoutTheFocusMeansTheMainWindow) {
  StartDirect3D();
  WindowHandle window = TestWindow();
  ScriptWindowEvent(0, WINDOW_EVENT_FOCUS_LOST);
  // The scripted event has to be fetched and dispatched before the platform stops reporting the
  // window as active.
  PumpWindowMessages();
  ASSERT_EQ(GetActivePlatformWindow(), nullptr);
  ASSERT_EQ(Open(GR_RESOLUTION_NONE, nullptr), FXTRUE);
  EXPECT_EQ(D3DWindow, window);
  // The client size of the main window, which the windowed open finds although the handle was null
  // and no window is active.
  EXPECT_EQ(D3DScreenWidth, 640);
  EXPECT_EQ(D3DScreenHeight, 480);
  GlideTable.grGlideShutdown();
  ExpectClosed();
}

// Without a main window there is no client area to render at: the windowed
// open fails, whatever window it was given.
TEST(Direct3DOpen, AWindowedOpenWithoutTheMainWindowFailsWithNothingHeld) {
  StartDirect3D();
  // TestWindow() has not been called yet in this test, so there is no main window.
  EXPECT_EQ(Open(GR_RESOLUTION_NONE, nullptr), FXFALSE);
  ExpectClosed();
  WindowHandle window = TestWindow();
  // Leaves the handle below pointing to a window that is gone.
  ASSERT_EQ(DestroyPlatformWindow(window), 1);
  EXPECT_EQ(Open(GR_RESOLUTION_NONE, window), FXFALSE);
  ExpectClosed();
}

TEST(Direct3DOpen, TheNoEightBitOptionForcesEmulation) {
  DDTestDevice d = DeviceNumbered(1);
  // A device that can do palettised textures, so any emulation below comes from the option alone.
  d.texture_formats = {PixelFormatA1R5G5B5(), PixelFormatPal8()};
  DDTestSetAdapters({AdapterWith({d})});
  StartDirect3D(16, 0);
  ASSERT_EQ(Open(GR_RESOLUTION_640x480), FXTRUE);
  EXPECT_EQ(EightBitEmulated, 0);
  GlideTable.grSstWinClose();
  // Set between two opens without selecting the device again: the option is read at each open, and
  // the second one goes from 0 to 1.
  NoEightBitOption = 1;
  CaptureTraces();
  ASSERT_EQ(Open(GR_RESOLUTION_640x480), FXTRUE);
  EXPECT_EQ(EightBitEmulated, 1);
  EXPECT_TRUE(Traced("User requested no 8bit support"));
  GlideTable.grSstWinClose();
}

struct CapsCase {
  // The first four are capability masks given to the test device; the last is the value
  // DeviceCapBits should get from them.
  uint32_t dest, src, tri_raster, line_raster, bits;
};

class CapBitsTest : public testing::TestWithParam<CapsCase> {};

// Each row changes only the blend and raster masks of the standard test device.
TEST_P(CapBitsTest, FollowTheTriangleCapabilities) {
  const CapsCase c = GetParam();
  DDTestDevice d = DeviceNumbered(1);
  d.hardware.dpcTriCaps.dwDestBlendCaps = c.dest;
  d.hardware.dpcTriCaps.dwSrcBlendCaps = c.src;
  d.hardware.dpcTriCaps.dwRasterCaps = c.tri_raster;
  d.hardware.dpcLineCaps.dwRasterCaps = c.line_raster;
  DDTestSetAdapters({AdapterWith({d})});
  StartDirect3D();
  ASSERT_EQ(Open(GR_RESOLUTION_640x480), FXTRUE);
  EXPECT_EQ(DeviceCapBits, c.bits);
  TextureFormatInfo info{};
  GetTextureFormatInfo(&info);
  // The texture code is told the same bits through its own query.
  EXPECT_EQ(info.capabilityBits, c.bits);
  GlideTable.grSstWinClose();
}

// 0x08 is there in every row, even with no capabilities. Destination blends add 0x01 for source
// alpha, 0x02 for inverse source colour and 0x04 for one; a source blend of destination colour
// adds 0x20. The W-buffer adds 0x10 only if triangles and lines both have it: 0x18 in one row,
// 0x08 in the next. In the last row the two blend masks are swapped and add nothing.
INSTANTIATE_TEST_SUITE_P(
    Caps, CapBitsTest,
    testing::Values(CapsCase{0, 0, 0, 0, 0x08}, CapsCase{D3DPBLENDCAPS_SRCALPHA, 0, 0, 0, 0x09},
                    CapsCase{D3DPBLENDCAPS_INVSRCCOLOR, 0, 0, 0, 0x0A}, CapsCase{D3DPBLENDCAPS_ONE, 0, 0, 0, 0x0C},
                    CapsCase{0, D3DPBLENDCAPS_DESTCOLOR, 0, 0, 0x28},
                    CapsCase{0, 0, D3DPRASTERCAPS_WBUFFER, D3DPRASTERCAPS_WBUFFER, 0x18},
                    CapsCase{0, 0, D3DPRASTERCAPS_WBUFFER, 0, 0x08},
                    CapsCase{D3DPBLENDCAPS_DESTCOLOR, D3DPBLENDCAPS_ONE, 0, 0, 0x08}),
    [](const testing::TestParamInfo<CapsCase>& info) {
      // The index keeps the names apart, as several rows expect the same bits.
      return "Case" + std::to_string(info.index) + "Bits" + std::to_string(info.param.bits);
    });

// --- lost surfaces ------------------------------------------------------------------------------------

TEST(LostSurfaces, AreRestored) {
  StartDirect3D();
  ASSERT_EQ(Open(GR_RESOLUTION_640x480), FXTRUE);
  // The second argument is the result that restoring will give; DD_OK lets it succeed.
  DDTestLoseSurfaces(DDSCAPS_PRIMARYSURFACE | DDSCAPS_BACKBUFFER | DDSCAPS_ZBUFFER, DD_OK);
  EXPECT_EQ(D3DPrimarySurface->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(D3DRenderSurface->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(D3DDepthSurface->IsLost(), DDERR_SURFACELOST);
  const uint32_t modes = DDGetStats().display_mode_sets;
  RestoreLostSurfaces();
  EXPECT_EQ(D3DPrimarySurface->IsLost(), DD_OK);
  EXPECT_EQ(D3DRenderSurface->IsLost(), DD_OK);
  EXPECT_EQ(D3DDepthSurface->IsLost(), DD_OK);
  // A restore that succeeds leaves the display mode alone.
  EXPECT_EQ(DDGetStats().display_mode_sets, modes);
  GlideTable.grSstWinClose();
  ExpectClosed();
}

TEST(LostSurfaces, AWrongModeSetsTheDisplayModeAgain) {
  StartDirect3D(32);
  ASSERT_EQ(Open(GR_RESOLUTION_800x600), FXTRUE);
  // Restoring the primary surface will be answered with a wrong-mode error, as when the display
  // was switched in the meantime.
  DDTestLoseSurfaces(DDSCAPS_PRIMARYSURFACE, DDERR_WRONGMODE);
  const uint32_t modes = DDGetStats().display_mode_sets;
  RestoreLostSurfaces();
  EXPECT_EQ(DDGetStats().display_mode_sets, modes + 1);
  EXPECT_EQ(DDGetDisplayState().width, 800);
  EXPECT_EQ(DDGetDisplayState().bits, 32);
  // The first recovery only sets the mode; the surface stays lost until the function is called
  // again.
  EXPECT_EQ(D3DPrimarySurface->IsLost(), DDERR_SURFACELOST);
  // With the mode back the next recovery succeeds.
  RestoreLostSurfaces();
  EXPECT_EQ(D3DPrimarySurface->IsLost(), DD_OK);
  GlideTable.grSstWinClose();
}

TEST(LostSurfaces, ASwapThatFindsThemLostRecovers) {
  StartDirect3D();
  ASSERT_EQ(Open(GR_RESOLUTION_640x480), FXTRUE);
  DDTestLoseSurfaces(DDSCAPS_PRIMARYSURFACE, DD_OK);
  const uint32_t flips = DDGetStats().flips;
  // The flip fails on the lost surface, and the swap restores it before returning. That frame is
  // dropped, not flipped again; the next swap counts as usual.
  GlideTable.grBufferSwap(0);
  EXPECT_EQ(DDGetStats().flips, flips);  // the flip itself failed
  EXPECT_EQ(D3DPrimarySurface->IsLost(), DD_OK);
  GlideTable.grBufferSwap(0);
  EXPECT_EQ(DDGetStats().flips, flips + 1);
  GlideTable.grSstWinClose();
}

TEST(LostSurfaces, WindowedRecoveryNeverSetsAMode) {
  StartDirect3D();
  ASSERT_EQ(Open(GR_RESOLUTION_NONE), FXTRUE);
  DDTestLoseSurfaces(DDSCAPS_PRIMARYSURFACE | DDSCAPS_OFFSCREENPLAIN, DDERR_WRONGMODE);
  RestoreLostSurfaces();
  // The count is absolute: the windowed open did not set a mode either.
  EXPECT_EQ(DDGetStats().display_mode_sets, 0u);
  // The surface stays lost, as the wrong mode can only be cured by the desktop. Closing must still
  // release everything.
  EXPECT_EQ(D3DRenderSurface->IsLost(), DDERR_SURFACELOST);
  GlideTable.grSstWinClose();
  ExpectClosed();
}

// --- the device-management Glide calls ----------------------------------------------------------------

TEST(DeviceGlideCalls, AnswerForOneVoodooBoard) {
  StartDirect3D();
  GrHwConfiguration config;
  // Filled with a pattern, so a field that is never written fails the test, including those
  // expected to be small or 0.
  std::memset(&config, 0x77, sizeof config);
  EXPECT_EQ(QueryGlideHardware(&config), 1);
  EXPECT_EQ(config.num_sst, 1);
  EXPECT_EQ(config.SSTs[0].type, GR_SSTTYPE_VOODOO);
  const GrVoodooConfig_t& board = config.SSTs[0].sstBoard.VoodooConfig;
  EXPECT_EQ(board.fbRam, 2);
  EXPECT_EQ(board.fbiRev, 2);
  EXPECT_EQ(board.nTexelfx, 1);
  EXPECT_EQ(board.sliDetect, 0);
  EXPECT_EQ(board.tmuConfig[0].tmuRev, 1);
  EXPECT_EQ(board.tmuConfig[0].tmuRam, 2);
  GrHwConfiguration boards{};
  // The table's board query must find the same single board as the wrapper.
  EXPECT_EQ(GlideTable.grSstQueryBoards(&boards), 1);
  EXPECT_EQ(boards.num_sst, 1);
  char version[80];
  // No terminating zero in the buffer beforehand, so the call has to write its own.
  std::memset(version, 'x', sizeof version);
  GlideTable.grGlideGetVersion(version);
  EXPECT_STREQ(version, "2.43 (D3D)");
  EXPECT_EQ(GlideTable.grTexMinAddress(0), 0u);
  // 0x1FFFF8 is 2 MB less 8 bytes (0x200000 - 8), in line with the 2 reported as texture memory
  // above. Unit 1 gives 0, as the board has one texture unit.
  EXPECT_EQ(GlideTable.grTexMaxAddress(0), 0x1FFFF8u);
  EXPECT_EQ(GlideTable.grTexMaxAddress(1), 0u);
  EXPECT_EQ(ControlGlideWindow(GR_CONTROL_MOVE), 1);
}

TEST(DeviceGlideCalls, GlideInitSetsAGreyPaletteAndNoDepthBias) {
  StartDirect3D();
  // Bias and palette are made dirty first, so the values below can only come from the init call.
  DepthBias = 12.0f;
  SharedPalette[7] = PALETTEENTRY{1, 2, 3, 4};
  GlideTable.grGlideInit();
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(SharedPalette[i].peRed, i);
    EXPECT_EQ(SharedPalette[i].peGreen, i);
    EXPECT_EQ(SharedPalette[i].peBlue, i);
    EXPECT_EQ(SharedPalette[i].peFlags, 2);
  }
  EXPECT_EQ(DepthBias, 0.0f);
}

TEST(DeviceGlideCalls, ClosingWithNothingOpenIsHarmless) {
  StartDirect3D();
  // Closing and stopping both have to cope with having no window to release.
  GlideTable.grSstWinClose();
  StopGlide();
  ExpectClosed();
}

TEST(DeviceGlideCalls, FreeingTheDevicesClosesAnOpenWindow) {
  StartDirect3D();
  // Opened through the wrapper this time, not straight through the table.
  ASSERT_EQ(OpenGlideWindow(TestWindow(), GR_RESOLUTION_640x480, 0, 0, 0, 2, 1), 1);
  Free3DDevices();
  ExpectClosed();
  // The wrapper refuses because no device is selected any more.
  EXPECT_EQ(OpenGlideWindow(TestWindow(), GR_RESOLUTION_640x480, 0, 0, 0, 2, 1), 0);
  // Straight through the table: the device list is gone, so nothing opens.
  EXPECT_EQ(Open(GR_RESOLUTION_640x480), FXFALSE);
  ExpectClosed();
}

TEST(D3DTraceHook, SeesEveryText) {
  CaptureTraces();
  D3DTrace("one");
  // A null text is dropped: it neither crashes nor adds an entry.
  D3DTrace(nullptr);
  D3DTrace("two");
  EXPECT_EQ(Traces(), (std::vector<std::string>{"one", "two"}));
}

TEST(D3DTraceLog, GoesToTheDebugLogOnlyWhenAskedFor) {
  // Has to be set before start-up, because the traces looked for are written during the device
  // selection.
  ASSERT_EQ(::setenv("TAVREN_D3D_TRACE", "1", 1), 0);
  StartDirect3D();
  const std::vector<uint8_t> bytes = testing_support::ReadFileBytes("debug.log");
  const std::string log(bytes.begin(), bytes.end());
  // The trace itself has no newline at its end, but in the log the text is followed by one.
  EXPECT_NE(log.find("Checking 3D device:\n"), std::string::npos);
  EXPECT_NE(log.find("3D device OK\n"), std::string::npos);
}

TEST(D3DTraceLog, StaysOutOfTheLogOtherwise) {
  // Removed explicitly, in case the test run inherited the variable.
  ASSERT_EQ(::unsetenv("TAVREN_D3D_TRACE"), 0);
  StartDirect3D();
  // A marker that proves the log is being written, so the missing trace below means it was held
  // back and not that nothing was logged.
  WriteDebugLog("after the device list");
  const std::vector<uint8_t> bytes = testing_support::ReadFileBytes("debug.log");
  const std::string log(bytes.begin(), bytes.end());
  EXPECT_NE(log.find("after the device list"), std::string::npos);
  EXPECT_EQ(log.find("Checking 3D device:"), std::string::npos);
}
