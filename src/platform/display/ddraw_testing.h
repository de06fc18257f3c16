// Test hooks of the display layer: its counters and live objects, the last
// presented frame, the display's state, and the test configuration (adapters and
// devices of a test's own, calls made to fail, lost surfaces, padded rows,
// dither and the rasterizer's small-triangle lanes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/ddraw.h"

// --- what the layer was asked to do ------------------------------------------------

// Counters of what the device was asked to do since the last reset.
struct DDStats {
  uint32_t draw_primitive_calls;
  uint32_t triangles;        // submitted in triangle lists
  uint32_t lines;            // submitted in line lists
  uint32_t pixels;           // written by the rasterizer
  uint32_t render_state_changes;
  uint32_t stage_state_changes;
  uint32_t set_texture_calls;
  uint32_t colour_fills;     // colour-fill blits
  uint32_t copy_blits;
  uint32_t clears;           // Clear2 calls
  uint32_t flips;
  uint32_t presents;
  uint32_t display_mode_sets;
  uint32_t restores;         // Restore calls
};
DDStats& DDGetStats();
void DDResetStats();

// Objects of the layer alive now (0 once everything was released).
int32_t DDLiveObjects();

// The last presented frame, one 0x00RRGGBB value per pixel, row by row; 0 when none yet.
int DDReadPresentedFrame(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height);

// The current display: the mode set by an exclusive owner, else the desktop.
struct DDDisplayState {
  int32_t width, height, bits;
  int32_t exclusive;         // 1 while a DirectDraw object holds the full-screen mode
  WindowHandle window;       // the window of the exclusive owner
};
DDDisplayState DDGetDisplayState();

// --- test configuration ------------------------------------------------------------------

struct DDTestDevice {
  GUID guid{};
  int32_t null_guid = 0;  // 1: enumerated with a null GUID
  std::string name;
  std::string description;
  D3DDEVICEDESC hardware{};
  D3DDEVICEDESC emulation{};
  std::vector<DDPIXELFORMAT> texture_formats;
  std::vector<DDPIXELFORMAT> zbuffer_formats;
};

struct DDTestAdapter {
  int32_t is_default = 1;  // 1: enumerated with a null GUID
  GUID guid{};
  std::string description;
  uint32_t hardware_caps2 = 0;   // DDCAPS2_* of GetCaps
  uint32_t emulation_caps2 = 0;
  DDPIXELFORMAT desktop_format{};  // the format GetDisplayMode reports before any mode is set
  int32_t desktop_width = 0, desktop_height = 0;  // 0: the presenter's desktop
  std::vector<DDTestDevice> devices;
};

// The layer's own adapter and device.
DDTestAdapter DDStandardAdapter();
DDTestDevice DDStandardDevice();

// Replaces the adapter table (tests); an empty table leaves no adapter.
void DDTestSetAdapters(const std::vector<DDTestAdapter>& adapters);

// Calls that can be made to fail.
enum DDCall : int32_t {
  DD_CALL_ENUMERATE,           // DirectDrawEnumerateA
  DD_CALL_CREATE,              // DirectDrawCreate
  DD_CALL_QUERY_DIRECTDRAW4,
  DD_CALL_QUERY_DIRECT3D3,
  DD_CALL_QUERY_TEXTURE,
  DD_CALL_SET_COOPERATIVE_LEVEL,
  DD_CALL_GET_CAPS,
  DD_CALL_GET_DISPLAY_MODE,
  DD_CALL_SET_DISPLAY_MODE,
  DD_CALL_CREATE_PRIMARY,      // CreateSurface of a plain primary
  DD_CALL_CREATE_FLIP_CHAIN,   // CreateSurface of a complex flipping primary
  DD_CALL_CREATE_OFFSCREEN,
  DD_CALL_CREATE_ZBUFFER,
  DD_CALL_CREATE_TEXTURE,
  DD_CALL_GET_ATTACHED_SURFACE,
  DD_CALL_ADD_ATTACHED_SURFACE,
  DD_CALL_GET_SURFACE_DESC,
  DD_CALL_GET_PIXEL_FORMAT,
  DD_CALL_CREATE_CLIPPER,
  DD_CALL_SET_CLIPPER,
  DD_CALL_CREATE_PALETTE,
  DD_CALL_SET_PALETTE,
  DD_CALL_SET_ENTRIES,
  DD_CALL_ENUM_DEVICES,
  DD_CALL_ENUM_TEXTURE_FORMATS,
  DD_CALL_ENUM_ZBUFFER_FORMATS,
  DD_CALL_CREATE_DEVICE,
  DD_CALL_CREATE_VIEWPORT,
  DD_CALL_ADD_VIEWPORT,
  DD_CALL_SET_VIEWPORT,
  DD_CALL_LOCK,
  DD_CALL_BLT,
  DD_CALL_FLIP,
  DD_CALL_COUNT
};
// From now on `call` fails (DDERR_GENERIC) after `successes` more calls
// succeed: every time, or with `failures` above 0 that many times, and then it
// succeeds again.
void DDTestFailCall(DDCall call, int32_t successes = 0, int32_t failures = 0);
void DDTestClearFailures();
// How often `call` was made since the last reset of the counters.
int32_t DDTestCallCount(DDCall call);

// Marks every live surface whose caps meet `caps_mask` lost (managed textures
// never are). Restore answers `restore_result`; DD_OK also ends the loss.
void DDTestLoseSurfaces(uint32_t caps_mask, HRESULT restore_result);

// Extra bytes at the end of every row of new surfaces (0 by default), to catch
// code that ignores the pitch.
void DDTestSetPitchPadding(int32_t bytes);
// 1 (the default): DITHERENABLE dithers 16-bit targets; 0: never, so drawn
// pixels can be compared exactly.
void DDTestSetDither(int32_t enabled);
// 1 (the default): the rasterizer shades small triangles pixel list by pixel
// list; 0: row by row like the others. Both give the same pixels, up to the
// last bit of an interpolated colour or depth; tests run both.
void DDTestSetSmallTriangleLanes(int32_t enabled);
// Draws every device's queued triangles now, for tests that read a surface's
// memory straight from its object instead of through Lock.
void DDTestFinishDrawing();
