// The display layer itself: objects, surfaces, locks, blits, flips, clears.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/display/ddraw.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"
#include "platform/window/window.h"
#include "support/engine_fakes.h"

using namespace engine_test;

namespace {

// A DirectDraw object with its Direct3D interface, released at the end.
struct Display {
  // Three counted references to release: each QueryInterface adds its own, even though dd and dd4
  // turn out to be the same address.
  IDirectDraw* dd = nullptr;
  IDirectDraw4* dd4 = nullptr;
  IDirect3D3* d3d = nullptr;

  // Each interface is asked of the one before, so the order is fixed. EXPECT is used because
  // gtest's ASSERT macros return from the function, which a constructor does not allow.
  Display() {
    EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    EXPECT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
    EXPECT_EQ(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)), DD_OK);
  }
  // Gives back exactly one reference per pointer, newest first. Surfaces and devices a test made
  // must be released by the test itself; this does not look for them.
  ~Display() {
    d3d->Release();
    dd4->Release();
    dd->Release();
  }

  // Without a format the pixel format flag stays out of dwFlags and the surface takes the
  // display's own, 32 bits on the test desktop. The caller owns the one reference returned. A
  // failed creation is recorded but does not stop the test, so callers that depend on the pointer
  // check it themselves.
  IDirectDrawSurface4* Surface(uint32_t caps, int32_t w, int32_t h, const DDPIXELFORMAT* format = nullptr,
                               uint32_t caps2 = 0) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format != nullptr ? DDSD_PIXELFORMAT : 0u);
    desc.ddsCaps.dwCaps = caps;
    desc.ddsCaps.dwCaps2 = caps2;
    desc.dwWidth = static_cast<uint32_t>(w);
    desc.dwHeight = static_cast<uint32_t>(h);
    if (format != nullptr) desc.ddpfPixelFormat = *format;
    IDirectDrawSurface4* s = nullptr;
    EXPECT_EQ(dd4->CreateSurface(&desc, &s, nullptr), DD_OK);
    return s;
  }

  // No width or height is passed: the buffers take the size of the current display mode, so the
  // exclusive level and SetDisplayMode come first. The back buffers belong to the front, and
  // releasing the front frees the whole chain.
  IDirectDrawSurface4* FlipChain(uint32_t backs) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    desc.dwBackBufferCount = backs;
    IDirectDrawSurface4* s = nullptr;
    EXPECT_EQ(dd4->CreateSurface(&desc, &s, nullptr), DD_OK);
    return s;
  }
};

// Reads the surface's memory directly instead of locking it, so it does not disturb the lock state
// under test. Rows are pitch bytes apart, not width * 4, because padding may follow each row. The
// surface must be 32 bits deep and the point inside it; neither is checked.
uint32_t Pixel32(const IDirectDrawSurface4* s, int32_t x, int32_t y) {
  uint32_t v = 0;
  DDTestFinishDrawing();  // queued draws and clears land first
  std::memcpy(&v, Object(s)->memory.data() + static_cast<size_t>(y) * Object(s)->pitch + static_cast<size_t>(x) * 4, 4);
  return v;
}

// The same read for surfaces of 16 bits, with two bytes to the pixel.
uint16_t Pixel16(const IDirectDrawSurface4* s, int32_t x, int32_t y) {
  uint16_t v = 0;
  DDTestFinishDrawing();  // queued draws and clears land first
  std::memcpy(&v, Object(s)->memory.data() + static_cast<size_t>(y) * Object(s)->pitch + static_cast<size_t>(x) * 2, 2);
  return v;
}

// A null rectangle fills the whole surface. The colour is a raw pixel value in the surface's own
// format: 0xF800 is red on a 5-6-5 surface and would be a green shade on a 32-bit one.
void Fill(IDirectDrawSurface4* s, RECT* r, uint32_t colour) {
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = colour;
  EXPECT_EQ(s->Blt(r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
}

// The last presented frame has this size and starts with this pixel.
void ExpectPresented(int32_t width, int32_t height, uint32_t first) {
  std::vector<uint32_t> frame;
  int32_t w = 0, h = 0;
  // This ASSERT leaves only the helper, not the calling test, but it keeps frame[0] from being
  // read when no frame was presented.
  ASSERT_EQ(DDReadPresentedFrame(&frame, &w, &h), 1);
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
  EXPECT_EQ(frame[0], first);
}

}  // namespace

// The inner block makes the Display's destructor run before the final count, which must then be
// zero.
TEST(DisplayLayer, ObjectsLiveUntilTheirLastReference) {
  {
    Display d;
    EXPECT_EQ(static_cast<void*>(d.dd), static_cast<void*>(d.dd4));
    IDirect3D3* again = nullptr;
    ASSERT_EQ(d.dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&again)), DD_OK);
    EXPECT_EQ(again, d.d3d);
    again->Release();
    // Starts out non-null so that the check below proves a refused query clears the caller's
    // pointer.
    void* none = &d;
    EXPECT_EQ(d.dd4->QueryInterface(IID_IDirect3DTexture2, &none), DDERR_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    IDirectDrawSurface4* s = d.Surface(DDSCAPS_OFFSCREENPLAIN, 4, 4);
    s->AddRef();
    // Creation gives one reference and AddRef a second; Release returns what remains, so 1 here,
    // and the next call destroys the surface.
    EXPECT_EQ(s->Release(), 1u);
    s->Release();
  }
  EXPECT_EQ(DDLiveObjects(), 0);
}

// With only this adapter installed even a null GUID is refused, so DirectDrawCreate has no default
// to fall back on. The adapter is made with the number 3 and answers to GUID 1003, while 1009
// matches nothing. Only the last call hands out an object, hence the single Release.
TEST(DisplayLayer, ADirectDrawGuidMustNameAnAdapter) {
  DDTestSetAdapters({AdapterWith({DeviceNumbered(1)}, "Other", false, 3)});
  IDirectDraw* dd = nullptr;
  EXPECT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  GUID wrong = GuidNumbered(1009);
  EXPECT_EQ(DirectDrawCreate(&wrong, &dd, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  GUID right = GuidNumbered(1003);
  ASSERT_EQ(DirectDrawCreate(&right, &dd, nullptr), DD_OK);
  dd->Release();
}

// The steps go in the order the layer demands: a mode change before the exclusive level fails, and
// the exclusive level itself needs a window.
TEST(DisplayLayer, TheFullScreenModeNeedsTheExclusiveLevel) {
  Display d;
  EXPECT_EQ(d.dd4->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(d.dd4->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
  ASSERT_EQ(d.dd4->SetCooperativeLevel(TestWindow(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  // An unlisted size is refused rather than rounded to the nearest mode, and so is a depth of 24
  // bits.
  EXPECT_EQ(d.dd4->SetDisplayMode(640, 481, 16, 0, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(d.dd4->SetDisplayMode(640, 480, 24, 0, 0), DDERR_INVALIDMODE);
  ASSERT_EQ(d.dd4->SetDisplayMode(512, 384, 16, 0, 0), DD_OK);
  DDSURFACEDESC2 mode{};
  ASSERT_EQ(d.dd4->GetDisplayMode(&mode), DD_OK);
  EXPECT_EQ(mode.dwWidth, 512u);
  EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 16u);
  // Red in the top five bits of sixteen shows that the 16-bit mode is 5-6-5; a 1-5-5-5 layout
  // would give 0x7C00.
  EXPECT_EQ(mode.ddpfPixelFormat.dwRBitMask, 0xF800u);
  // Another object cannot take the display meanwhile.
  {
    Display other;
    EXPECT_EQ(other.dd4->SetCooperativeLevel(TestWindow(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE),
              DDERR_NOEXCLUSIVEMODE);
  }
  // Dropping to the normal level gives up the display and also undoes the mode change, without a
  // separate restoring call.
  ASSERT_EQ(d.dd4->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(DDGetDisplayState().exclusive, 0);
  ASSERT_EQ(d.dd4->GetDisplayMode(&mode), DD_OK);
  EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 32u);  // the desktop again
}

// The surface objects keep their places and only the memory behind them moves one step forward,
// the old front going to the end. Filled with 1, 2, 3 from front to back, the chain reads 2, 3, 1
// after one flip and 3, 1, 2 after two.
TEST(DisplayLayer, AFlipMovesTheMemoryAlongTheChainAndPresentsTheFront) {
  Display d;
  ASSERT_EQ(d.dd4->SetCooperativeLevel(TestWindow(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  ASSERT_EQ(d.dd4->SetDisplayMode(320, 240, 32, 0, 0), DD_OK);
  IDirectDrawSurface4* front = d.FlipChain(2);
  ASSERT_NE(front, nullptr);
  DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
  IDirectDrawSurface4* back = nullptr;
  // GetAttachedSurface adds a reference, which is why back is released below. The pointer taken
  // straight from chain[1] adds none and must not be released.
  ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
  ASSERT_EQ(Object(front)->chain.size(), 2u);
  IDirectDrawSurface4* third = Object(front)->chain[1];
  Fill(front, nullptr, 0x111111);
  Fill(back, nullptr, 0x222222);
  Fill(third, nullptr, 0x333333);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(Pixel32(front, 5, 5), 0x222222u);
  EXPECT_EQ(Pixel32(back, 5, 5), 0x333333u);
  EXPECT_EQ(Pixel32(third, 5, 5), 0x111111u);
  ExpectPresented(320, 240, 0x222222u);
  ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT | DDFLIP_NOVSYNC), DD_OK);
  EXPECT_EQ(Pixel32(front, 0, 0), 0x333333u);
  // Only the front of the chain can be flipped; a back buffer refuses even with nothing locked.
  EXPECT_EQ(back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  DDSURFACEDESC2 desc{};
  // A lock on any member matters, not just one on the front: moving the memory now would leave the
  // locker's pointer belonging to another surface.
  ASSERT_EQ(back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  back->Unlock(nullptr);
  back->Release();
  front->Release();
  EXPECT_EQ(DDLiveObjects(), 2);  // only the Display's objects are left
}

// With one back buffer the flip is a plain exchange: the red goes to the front and the front's
// untouched zeros come to the back.
TEST(DisplayLayer, ATwoBufferChainSwaps) {
  Display d;
  ASSERT_EQ(d.dd4->SetCooperativeLevel(TestWindow(), DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  ASSERT_EQ(d.dd4->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  IDirectDrawSurface4* front = d.FlipChain(1);
  IDirectDrawSurface4* back = Object(front)->chain[0];
  Fill(back, nullptr, 0xF800);
  front->Flip(nullptr, DDFLIP_WAIT);
  // The far corner is read so that a fill or flip that covered only part of the 640 by 480 buffer
  // would show.
  EXPECT_EQ(Pixel16(front, 639, 479), 0xF800);
  EXPECT_EQ(Pixel16(back, 0, 0), 0);
  std::vector<uint32_t> frame;
  ASSERT_EQ(DDReadPresentedFrame(&frame, nullptr, nullptr), 1);
  // The presented frame is always 32 bits: the five full red bits of 0xF800 widen to 0xFF.
  EXPECT_EQ(frame.back(), 0xFF0000u);
  front->Release();
  // A chain needs the exclusive level.
  d.dd4->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  DDSURFACEDESC2 desc{};
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  desc.dwBackBufferCount = 1;
  IDirectDrawSurface4* none = nullptr;
  EXPECT_EQ(d.dd4->CreateSurface(&desc, &none, nullptr), DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(none, nullptr);
}

TEST(DisplayLayer, LocksGiveTheMemoryWithItsPitch) {
  // Padding must be set before the surface is made, since the pitch is fixed with its memory. Ten
  // pixels of four bytes plus 12 give 52.
  DDTestSetPitchPadding(12);
  Display d;
  IDirectDrawSurface4* s = d.Surface(DDSCAPS_OFFSCREENPLAIN, 10, 6);
  EXPECT_EQ(Object(s)->pitch, 10 * 4 + 12);
  DDSURFACEDESC2 desc{};
  RECT r{2, 3, 5, 6};
  ASSERT_EQ(s->Lock(&r, &desc, DDLOCK_WAIT, nullptr), DD_OK);
  EXPECT_EQ(desc.lPitch, 52);
  // The description is of the whole surface, 10 wide, although the locked rectangle is only 3
  // wide. Only lpSurface depends on the rectangle: 3 rows of 52 plus 2 pixels of 4 is byte 164.
  EXPECT_EQ(desc.dwWidth, 10u);
  EXPECT_EQ(desc.lpSurface, Object(s)->memory.data() + 3 * 52 + 2 * 4);
  DDSURFACEDESC2 again{};
  EXPECT_EQ(s->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
  // The busy surface is reported although no DDBLTFX was passed, so this call never gets as far as
  // needing a colour.
  EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(s->Unlock(nullptr), DD_OK);
  EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
  // The right edge, 11, passes the width of 10. A lock is refused here where a colour fill would
  // be cut to fit, because the caller would write through the pointer unchecked.
  RECT outside{8, 0, 11, 2};
  EXPECT_EQ(s->Lock(&outside, &desc, DDLOCK_WAIT, nullptr), DDERR_INVALIDRECT);
  // Makes a Lock that would otherwise succeed fail, so callers' error paths can be exercised.
  DDTestFailCall(DD_CALL_LOCK);
  EXPECT_EQ(s->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_GENERIC);
  s->Release();
}

TEST(DisplayLayer, ColourFillsStayInsideTheSurface) {
  Display d;
  const DDPIXELFORMAT r565 = PixelFormatR5G6B5();
  IDirectDrawSurface4* s = d.Surface(DDSCAPS_OFFSCREENPLAIN, 8, 8, &r565);
  // Cut to the surface, this leaves x 0 to 2 and y 0 to 1, six pixels. The loop checks all 64, so
  // a row that wrapped round would be seen.
  RECT r{-3, -2, 3, 2};
  Fill(s, &r, 0x1234);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel16(s, x, y), x < 3 && y < 2 ? 0x1234 : 0) << x << "," << y;
  // A rectangle wholly outside is still a success that draws nothing, as Fill expects DD_OK. One
  // with no width, like the next, is an error instead.
  RECT far{20, 20, 30, 30};
  Fill(s, &far, 0xFFFF);
  RECT empty{4, 4, 4, 6};
  DDBLTFX fx{sizeof(DDBLTFX), 1};
  EXPECT_EQ(s->Blt(&empty, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDRECT);
  EXPECT_EQ(Pixel16(s, 7, 7), 0);
  s->Release();
}

TEST(DisplayLayer, CopyBlitsCopyAndScale) {
  Display d;
  IDirectDrawSurface4* src = d.Surface(DDSCAPS_OFFSCREENPLAIN, 4, 4);
  IDirectDrawSurface4* dst = d.Surface(DDSCAPS_OFFSCREENPLAIN, 8, 8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // The value spells its own position in hex, row then column: 0x21 is row 2, column 1. Every
      // expected value below can be read back to a source pixel.
      uint32_t v = static_cast<uint32_t>(y * 16 + x);
      std::memcpy(Object(src)->memory.data() + y * Object(src)->pitch + x * 4, &v, 4);
    }
  // Both are two by two, so this copy does not scale: (5,6) takes source (1,1) and (6,7) takes
  // (2,2). The pixel just left of the target must stay zero.
  RECT from{1, 1, 3, 3}, to{5, 6, 7, 8};
  ASSERT_EQ(dst->Blt(&to, src, &from, 0, nullptr), DD_OK);
  EXPECT_EQ(Pixel32(dst, 5, 6), 0x11u);
  EXPECT_EQ(Pixel32(dst, 6, 7), 0x22u);
  EXPECT_EQ(Pixel32(dst, 4, 6), 0u);
  // Twice the size: each source pixel covers two by two.
  RECT big{0, 0, 8, 8};
  ASSERT_EQ(dst->Blt(&big, src, nullptr, 0, nullptr), DD_OK);
  EXPECT_EQ(Pixel32(dst, 0, 0), 0x00u);
  EXPECT_EQ(Pixel32(dst, 1, 1), 0x00u);
  EXPECT_EQ(Pixel32(dst, 2, 0), 0x01u);
  EXPECT_EQ(Pixel32(dst, 7, 7), 0x33u);
  // A destination partly outside: cut, and the source follows.
  RECT off{-1, -1, 1, 1};
  // Only the target's lower right pixel is on the surface, and it corresponds to source (2,2), so
  // 0x22. Cutting the target without moving the source would give 0x11.
  ASSERT_EQ(dst->Blt(&off, src, &from, 0, nullptr), DD_OK);
  EXPECT_EQ(Pixel32(dst, 0, 0), 0x22u);
  // Unlike the target, a source rectangle that runs past its 4 by 4 surface is refused, not cut.
  RECT bad{3, 3, 5, 5};
  EXPECT_EQ(dst->Blt(nullptr, src, &bad, 0, nullptr), DDERR_INVALIDRECT);
  const DDPIXELFORMAT r565 = PixelFormatR5G6B5();
  IDirectDrawSurface4* other = d.Surface(DDSCAPS_OFFSCREENPLAIN, 4, 4, &r565);
  // Copies do not convert: the two surfaces must share a pixel format.
  EXPECT_EQ(dst->Blt(nullptr, other, nullptr, 0, nullptr), DDERR_UNSUPPORTED);
  other->Release();
  dst->Release();
  src->Release();
}

TEST(DisplayLayer, AWindowedPrimaryShowsTheClippersWindow) {
  // The window is placed away from the desktop's origin so that desktop and window coordinates
  // cannot be confused.
  ASSERT_EQ(MoveWindow(TestWindow(), 20, 10, 100, 50, 1), 1);
  Display d;
  ASSERT_EQ(d.dd4->SetCooperativeLevel(TestWindow(), DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 desc{};
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface4* primary = nullptr;
  ASSERT_EQ(d.dd4->CreateSurface(&desc, &primary, nullptr), DD_OK);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(d.dd4->CreateClipper(0, &clipper, nullptr), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  // The window is given after the clipper is attached, and the blits below still honour it.
  clipper->SetHWnd(0, TestWindow());
  IDirectDrawSurface4* render = d.Surface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 100, 50);
  Fill(render, nullptr, 0x00FF00);
  // The whole desktop as the target: only the window's part changes.
  ASSERT_EQ(primary->Blt(nullptr, render, nullptr, 0, nullptr), DD_OK);
  EXPECT_EQ(Pixel32(primary, 0, 0), 0u);
  // The window's rectangle in desktop coordinates: 20 + 100 and 10 + 50. Right and bottom are
  // exclusive, so (119,59) is the last pixel drawn and (120,59) stays clear.
  RECT on_screen{20, 10, 120, 60};
  ASSERT_EQ(primary->Blt(&on_screen, render, nullptr, 0, nullptr), DD_OK);
  EXPECT_EQ(Pixel32(primary, 20, 10), 0x00FF00u);
  EXPECT_EQ(Pixel32(primary, 119, 59), 0x00FF00u);
  EXPECT_EQ(Pixel32(primary, 120, 59), 0u);
  // What is presented is the window's 100 by 50 part, not the whole primary.
  ExpectPresented(100, 50, 0x00FF00u);
  render->Release();
  clipper->Release();
  primary->Release();
}

TEST(DisplayLayer, Clear2ClearsInsideTheViewport) {
  Display d;
  IDirectDrawSurface4* target = d.Surface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 8, 8);
  const DDPIXELFORMAT depth_format = PixelFormatFloatDepth();
  IDirectDrawSurface4* depth = d.Surface(DDSCAPS_ZBUFFER, 8, 8, &depth_format);
  // The depth surface is attached before the device is created, and the device then starts with
  // its depth test on.
  ASSERT_EQ(target->AddAttachedSurface(depth), DD_OK);
  EXPECT_EQ(target->AddAttachedSurface(depth), DDERR_CANNOTATTACHSURFACE);
  IDirect3DDevice3* device = nullptr;
  ASSERT_EQ(d.d3d->CreateDevice(IID_SoftwareRasterDevice, target, &device, nullptr), DD_OK);
  EXPECT_EQ(Object(device)->render_state[D3DRENDERSTATE_ZENABLE], static_cast<uint32_t>(D3DZB_TRUE));
  IDirect3DViewport3* viewport = nullptr;
  ASSERT_EQ(d.d3d->CreateViewport(&viewport, nullptr), DD_OK);
  D3DRECT all{0, 0, 8, 8};
  // A viewport clears through its device, so until it is added to one there is no target to clear.
  EXPECT_EQ(viewport->Clear2(1, &all, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_VIEWPORTHASNODEVICE);
  ASSERT_EQ(device->AddViewport(viewport), DD_OK);
  // The viewport covers x 2 to 5 and y 1 to 5. The clear rectangle covers the whole target, so
  // whatever stays untouched was kept out by the viewport alone.
  D3DVIEWPORT2 data{};
  data.dwX = 2;
  data.dwY = 1;
  data.dwWidth = 4;
  data.dwHeight = 5;
  ASSERT_EQ(viewport->SetViewport2(&data), DD_OK);
  ASSERT_EQ(viewport->Clear2(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00u, 0.25f, 0), D3D_OK);
  DDTestFinishDrawing();  // the clear is queued with the device's draws
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 2 && x < 6 && y >= 1 && y < 6;
      // The clear colour's top byte is dropped, as the target has no alpha: 0xFF00FF00 is stored
      // as 0x00FF00.
      EXPECT_EQ(Pixel32(target, x, y), inside ? 0x00FF00u : 0u);
      // A start value that neither case expects, so a copy that did nothing could not pass.
      float z = -1;
      std::memcpy(&z, Object(depth)->memory.data() + y * Object(depth)->pitch + x * 4, 4);
      EXPECT_EQ(z, inside ? 0.25f : 0.0f);
    }
  // Colour and depth cleared in one call count once, and the refused call before it does not
  // count.
  EXPECT_EQ(DDGetStats().clears, 1u);
  viewport->Release();
  device->Release();
  depth->Release();
  target->Release();
}

TEST(DisplayLayer, TheDeviceRecordsItsStates) {
  Display d;
  IDirectDrawSurface4* target = d.Surface(DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE, 4, 4);
  IDirect3DDevice3* device = nullptr;
  ASSERT_EQ(d.d3d->CreateDevice(IID_SoftwareRasterDevice, target, &device, nullptr), DD_OK);
  // The old filter states are the first stage's.
  device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
  device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR);
  uint32_t v = 0;
  device->GetTextureStageState(0, D3DTSS_MAGFILTER, &v);
  // Magnifying and minifying filters have separate enumerations, so each old state has to be
  // translated to its own.
  EXPECT_EQ(v, static_cast<uint32_t>(D3DTFG_LINEAR));
  device->GetTextureStageState(0, D3DTSS_MINFILTER, &v);
  EXPECT_EQ(v, static_cast<uint32_t>(D3DTFN_LINEAR));
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, static_cast<uint32_t>(D3DTOP_DISABLE));
  EXPECT_EQ(device->SetTextureStageState(2, D3DTSS_COLOROP, 0), DDERR_INVALIDPARAMS);
  D3DTLVERTEX tri[3] = {};
  // Drawing outside a scene is refused and leaves the statistics alone: of the three draws here
  // only two are counted.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, tri, 3, 0), D3DERR_INVALIDCALL);
  // Begun twice and ended twice: the draws between succeed, and the device is out of the scene at
  // the end.
  device->BeginScene();
  device->BeginScene();
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, tri, 3, 0), D3D_OK);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_LINELIST, D3DFVF_TLVERTEX, tri, 2, 0), D3D_OK);
  EXPECT_EQ(DDGetStats().draw_primitive_calls, 2u);
  EXPECT_EQ(DDGetStats().triangles, 1u);
  EXPECT_EQ(DDGetStats().lines, 1u);
  device->EndScene();
  device->EndScene();
  EXPECT_EQ(Object(device)->in_scene, 0);
  device->Release();
  target->Release();
}

TEST(DisplayLayer, TexturesComeOnlyInOfferedFormats) {
  Display d;
  const DDPIXELFORMAT a1555 = PixelFormatA1R5G5B5(), r565 = PixelFormatR5G6B5(), pal8 = PixelFormatPal8();
  IDirectDrawSurface4* tex = d.Surface(DDSCAPS_TEXTURE, 256, 256, &a1555, DDSCAPS2_TEXTUREMANAGE);
  ASSERT_NE(tex, nullptr);
  // 256 pixels of two bytes, with no padding asked for.
  EXPECT_EQ(Object(tex)->pitch, 512);
  IDirectDrawSurface4* unmanaged = d.Surface(DDSCAPS_TEXTURE, 64, 64, &a1555);
  DDSURFACEDESC2 desc{};
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  desc.dwWidth = desc.dwHeight = 256;
  IDirectDrawSurface4* none = nullptr;
  // The same format serves for plain surfaces elsewhere; for a texture it must be one the device
  // lists.
  desc.ddpfPixelFormat = r565;
  EXPECT_EQ(d.dd4->CreateSurface(&desc, &none, nullptr), DDERR_INVALIDPIXELFORMAT);
  desc.ddpfPixelFormat = pal8;
  EXPECT_EQ(d.dd4->CreateSurface(&desc, &none, nullptr), DDERR_INVALIDPIXELFORMAT);
  IDirectDrawPalette* palette = nullptr;
  EXPECT_EQ(d.dd4->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, nullptr, &palette, nullptr), DDERR_UNSUPPORTED);
  IDirect3DTexture2* texture = nullptr;
  // The texture interface is an object of its own that holds a reference to the surface.
  ASSERT_EQ(tex->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK);
  EXPECT_EQ(Object(texture)->surface, tex);
  EXPECT_EQ(texture->PaletteChanged(0, 256), DDERR_NOPALETTEATTACHED);
  // Managed textures are never lost.
  DDTestLoseSurfaces(DDSCAPS_TEXTURE, DD_OK);
  EXPECT_EQ(tex->IsLost(), DD_OK);
  EXPECT_EQ(unmanaged->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(unmanaged->Restore(), DD_OK);
  EXPECT_EQ(unmanaged->IsLost(), DD_OK);
  unmanaged->Release();
  tex->Release();
  // Reading the surface here is valid only because of that reference; releasing the texture then
  // frees both, which the count of 2 confirms.
  EXPECT_EQ(Object(texture)->surface->refs, 1u);  // the texture interface keeps its surface
  texture->Release();
  EXPECT_EQ(DDLiveObjects(), 2);
}

TEST(DisplayLayer, PalettisedTexturesWhereADeviceOffersThem) {
  DDTestDevice device = DeviceNumbered(1);
  device.texture_formats.push_back(PixelFormatPal8());
  // The adapters are replaced before the Display is made, so that its DirectDraw object is created
  // on the one offering palettes.
  DDTestSetAdapters({AdapterWith({device})});
  Display d;
  const DDPIXELFORMAT pal8 = PixelFormatPal8();
  IDirectDrawSurface4* tex = d.Surface(DDSCAPS_TEXTURE, 256, 256, &pal8);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(Object(tex)->pitch, 256);
  PALETTEENTRY grey[256];
  // Only red varies, so entry 200 can be recognised by its red value of 200.
  for (int i = 0; i < 256; ++i) grey[i] = PALETTEENTRY{static_cast<uint8_t>(i), 0, 0, 2};
  IDirectDrawPalette* palette = nullptr;
  ASSERT_EQ(d.dd4->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, grey, &palette, nullptr), DD_OK);
  EXPECT_EQ(Object(palette)->entries[200].peRed, 200);
  ASSERT_EQ(tex->SetPalette(palette), DD_OK);
  PALETTEENTRY red{255, 0, 0, 2};
  // Entry 255 is the last, so a count of 1 fits and a count of 2 would run past the table; it is
  // refused whole.
  EXPECT_EQ(palette->SetEntries(0, 255, 1, &red), DD_OK);
  EXPECT_EQ(palette->SetEntries(0, 255, 2, &red), DDERR_INVALIDPARAMS);
  IDirect3DTexture2* texture = nullptr;
  ASSERT_EQ(tex->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&texture)), DD_OK);
  // Accepted now that a palette is attached; the same call on a surface without one gives
  // DDERR_NOPALETTEATTACHED.
  EXPECT_EQ(texture->PaletteChanged(0, 256), D3D_OK);
  EXPECT_EQ(Object(texture)->palette_changes, 1u);
  texture->Release();
  palette->Release();
  tex->Release();
}

// Narrow channels must reach the full range, so white stays 0xFFFFFF and not 0xF8FCF8. Blue 16 of
// 31 shows the low bits being filled from the high ones: 16 << 3 is 0x80, plus 16 >> 2, which is
// 4, gives 0x84.
TEST(DisplayLayer, PixelsWidenToEightBitsPerChannel) {
  const DDPIXELFORMAT r565 = PixelFormatR5G6B5(), x888 = PixelFormatX8R8G8B8(), a1555 = PixelFormatA1R5G5B5();
  EXPECT_EQ(DDPixelToRgb(0xFFFF, r565), 0xFFFFFFu);
  EXPECT_EQ(DDPixelToRgb(0xF800, r565), 0xFF0000u);
  EXPECT_EQ(DDPixelToRgb(0x07E0, r565), 0x00FF00u);
  EXPECT_EQ(DDPixelToRgb(0x0010, r565), 0x000084u);
  // The top byte is not a colour channel and is dropped.
  EXPECT_EQ(DDPixelToRgb(0xFF123456, x888), 0x123456u);
  EXPECT_EQ(DDPixelToRgb(0x7C00, a1555), 0xFF0000u);
}
