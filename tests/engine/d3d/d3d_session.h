// A Direct3D back end with an open 3D window for the tests of the state calls,
// the batching and the texture memory, and a record of what reached the device.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/glide.h"
#include "platform/display/ddraw.h"
#include "platform/display/ddraw_testing.h"

namespace d3d_test {

// Selects the Direct3D back end on `device` (the layer's own by default) and
// opens a full-screen window at `resolution` with `depth`-bit pixels.
void OpenWindow(GrScreenResolution_t resolution = GR_RESOLUTION_640x480, int32_t depth = 16);
void OpenWindowOn(const DDTestDevice& device, GrScreenResolution_t resolution = GR_RESOLUTION_640x480,
                  int32_t depth = 16);
// Closes the window and opens it again as it was.
void ReopenWindow();

// The layer's device with real palettised textures beside the 1-5-5-5 ones.
DDTestDevice PalettisedDevice();
// The layer's device whose only texture format is `format`.
DDTestDevice DeviceWithTextureFormat(const DDPIXELFORMAT& format);
DDPIXELFORMAT RgbFormat(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha);

// One primitive as the device got it, with what was bound at that moment.
struct DrawRecord {
  D3DPRIMITIVETYPE type;
  std::vector<D3DTLVERTEX> vertices;
  IDirect3DTexture2* texture;
  uint32_t colour_op;
  uint32_t render_state[D3D_RENDER_STATE_COUNT];
};
// Records every primitive from now on.
void RecordDraws();
std::vector<DrawRecord>& Draws();

// A vertex at (x, y) with 1/w `oow`, colour (r, g, b) and texel (s, t) of the page.
GrVertex Vertex(float x, float y, float r = 255.0f, float g = 255.0f, float b = 255.0f, float s = 0.0f,
                float t = 0.0f, float oow = 1.0f / 64.0f);
// One small triangle with its first vertex at x (so tests can tell triangles apart).
void DrawTriangleAt(float x);
// The texture description of a 256 x 256 page.
GrTexInfo PageInfo(GrTextureFormat_t format, void* texels);
// Downloads `texels` (1-5-5-5) into the 16-bit page of `address` and selects it.
void DownloadSixteenBitPage(FxU32 address, std::vector<uint16_t>* texels);

// The texels of a page's surface, read through a lock (rows packed).
std::vector<uint16_t> SurfaceTexels16(IDirectDrawSurface4* surface);
std::vector<uint8_t> SurfaceTexels8(IDirectDrawSurface4* surface);

// A value no state of the device starts with.
constexpr uint32_t kUnset = 0xEEEE;
// Sets every render state and stage-0 state of the device to kUnset.
void PoisonStates();

// Triangles the device drew (all primitive calls) since the last reset.
uint32_t DrawCalls();

}  // namespace d3d_test
