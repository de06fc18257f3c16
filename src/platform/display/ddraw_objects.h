// Inside the display layer: the objects behind the interfaces of ddraw.h, with
// the state the layer keeps for each. The rasterizer reads them as well (the
// render target's memory, the device's states, the textures' converted copies).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "platform/display/ddraw.h"

// Spare bytes after the last row of every surface's memory.
constexpr size_t kRasterSlack = 16;

// Surface memory starts on a 64-byte cache line: with the pitches of the
// game's display sizes (multiples of 64 bytes) no two tiles of the
// rasterizer, drawn by different threads, then share a line.
template <typename T>
struct LineAligned {
  using value_type = T;
  static constexpr std::align_val_t kAlignment{64};
  LineAligned() = default;
  template <typename U>
  LineAligned(const LineAligned<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
  void deallocate(T* p, size_t) { ::operator delete(p, kAlignment); }
  template <typename U>
  bool operator==(const LineAligned<U>&) const { return true; }
};
using SurfaceBytes = std::vector<uint8_t, LineAligned<uint8_t>>;

struct DDDirectDraw;
struct DDSurface;
struct DDClipper;
struct DDPalette;
struct DDDirect3D;
struct DDDevice;
struct DDViewport;
struct DDTexture;
struct RasterFrame;  // the rasterizer's queue of a device (raster/raster.cpp)

struct DDDirectDraw final : IDirectDraw4 {
  // The calls of the interface, as ddraw.h gives them.
  HRESULT QueryInterface(REFIID iid, void** out);
  uint32_t AddRef();
  uint32_t Release();
  HRESULT SetCooperativeLevel(WindowHandle window, uint32_t flags);
  HRESULT GetCaps(DDCAPS* hardware, DDCAPS* emulation);
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc);
  HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bits, uint32_t refresh, uint32_t flags);
  HRESULT RestoreDisplayMode();
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, void* outer);
  HRESULT CreateClipper(uint32_t flags, IDirectDrawClipper** out, void* outer);
  HRESULT CreatePalette(uint32_t flags, PALETTEENTRY* entries, IDirectDrawPalette** out, void* outer);

  // The state.
  uint32_t refs = 1;
  int32_t adapter = 0;  // index into the adapter table
  WindowHandle window = nullptr;
  uint32_t cooperative = 0;
  DDDirect3D* d3d = nullptr;  // the Direct3D interface once asked for (weak)
};

struct DDSurface final : IDirectDrawSurface4 {
  // The calls of the interface, as ddraw.h gives them.
  uint32_t AddRef();
  uint32_t Release();
  HRESULT QueryInterface(REFIID iid, void** out);
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, uint32_t flags, void* event);
  HRESULT Unlock(RECT* rect);
  HRESULT GetPixelFormat(DDPIXELFORMAT* format);
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc);
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** out);
  HRESULT AddAttachedSurface(DDSurface* surface);  // a z-buffer of the same size
  HRESULT Blt(RECT* dst, DDSurface* src, RECT* src_rect, uint32_t flags, DDBLTFX* fx);
  HRESULT Flip(DDSurface* target, uint32_t flags);
  HRESULT SetClipper(DDClipper* clipper);
  HRESULT SetPalette(DDPalette* palette);
  HRESULT IsLost();   // DD_OK or DDERR_SURFACELOST
  HRESULT Restore();

  // The state.
  uint32_t refs = 1;
  uint32_t caps = 0, caps2 = 0;
  int32_t width = 0, height = 0, pitch = 0, bytes_per_pixel = 0;
  DDPIXELFORMAT format{};
  SurfaceBytes memory;                  // rows `pitch` bytes apart (depth: floats), then kRasterSlack spare bytes
  uint32_t version = 0;                 // bumped whenever the memory may have changed
  // The rasterizer's converted copy of a texture, shared with the queued draws that read it.
  std::shared_ptr<std::vector<uint32_t>> raster_texels;
  uint32_t raster_version = 0;          // `version` (+1) the copy was made from; 0: none
  const DDPalette* raster_palette = nullptr;
  uint32_t raster_palette_version = 0;
  std::vector<DDSurface*> chain;  // a front buffer's back buffers, in flip order (held)
  DDSurface* depth = nullptr; // the attached z-buffer (held)
  DDClipper* clipper = nullptr;
  DDPalette* palette = nullptr;
  DDTexture* texture = nullptr;  // its texture interface once asked for (weak)
  int32_t lost = 0;
  int32_t locked = 0;
  DDDevice* raster_device = nullptr;  // the device with draws queued on this surface, if any
};

struct DDClipper final : IDirectDrawClipper {
  // The calls of the interface, as ddraw.h gives them.
  uint32_t AddRef();
  uint32_t Release();
  HRESULT SetHWnd(uint32_t flags, WindowHandle window);

  // The state.
  uint32_t refs = 1;
  WindowHandle window = nullptr;
};

struct DDPalette final : IDirectDrawPalette {
  // The calls of the interface, as ddraw.h gives them.
  uint32_t AddRef();
  uint32_t Release();
  HRESULT SetEntries(uint32_t flags, uint32_t start, uint32_t count, const PALETTEENTRY* entries);
  HRESULT GetEntries(uint32_t flags, uint32_t start, uint32_t count, PALETTEENTRY* entries);

  // The state.
  uint32_t refs = 1;
  uint32_t version = 0;  // bumped by SetEntries
  PALETTEENTRY entries[256] = {};
};

struct DDDirect3D final : IDirect3D3 {
  // The calls of the interface, as ddraw.h gives them.
  uint32_t AddRef();
  uint32_t Release();
  HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context);
  HRESULT EnumZBufferFormats(REFIID device, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context);
  HRESULT CreateDevice(REFIID device, DDSurface* target, IDirect3DDevice3** out, void* outer);
  HRESULT CreateViewport(IDirect3DViewport3** out, void* outer);

  // The state.
  uint32_t refs = 1;
  DDDirectDraw* ddraw = nullptr;  // held
};

struct DDDevice final : IDirect3DDevice3 {
  // The calls of the interface, as ddraw.h gives them.
  uint32_t AddRef();
  uint32_t Release();
  HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context);
  HRESULT AddViewport(DDViewport* viewport);
  HRESULT DeleteViewport(DDViewport* viewport);
  HRESULT SetCurrentViewport(DDViewport* viewport);
  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value);
  HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value);
  HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t* value);
  HRESULT SetTexture(uint32_t stage, DDTexture* texture);  // null: no texture
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, void* vertices, uint32_t count, uint32_t flags);

  // The state.
  uint32_t refs = 1;
  int32_t adapter = 0, device = 0;
  DDDirect3D* d3d = nullptr;                 // held
  DDSurface* target = nullptr;     // held
  std::vector<DDViewport*> viewports;  // held
  DDViewport* viewport = nullptr;    // the current one (among `viewports`)
  DDTexture* textures[D3D_STAGE_COUNT] = {};  // held
  uint32_t render_state[D3D_RENDER_STATE_COUNT] = {};
  uint32_t stage_state[D3D_STAGE_COUNT][D3D_STAGE_STATE_COUNT] = {};
  int32_t in_scene = 0;
  RasterFrame* raster = nullptr;  // its queue and workers (owned by the rasterizer)
};

struct DDViewport final : IDirect3DViewport3 {
  // The calls of the interface, as ddraw.h gives them.
  uint32_t AddRef();
  uint32_t Release();
  HRESULT SetViewport2(D3DVIEWPORT2* data);
  HRESULT GetViewport2(D3DVIEWPORT2* data);
  HRESULT Clear2(uint32_t count, D3DRECT* rects, uint32_t flags, uint32_t colour, float z, uint32_t stencil);

  // The state.
  uint32_t refs = 1;
  DDDevice* device = nullptr;  // the device it was added to (weak)
  D3DVIEWPORT2 data{};
  int32_t data_set = 0;
};

struct DDTexture final : IDirect3DTexture2 {
  // The calls of the interface, as ddraw.h gives them.
  uint32_t AddRef();
  uint32_t Release();
  HRESULT PaletteChanged(uint32_t start, uint32_t count);

  // The state.
  uint32_t refs = 1;
  DDSurface* surface = nullptr;  // held
  uint32_t palette_changes = 0;
};

// The object behind an interface: every interface the layer hands out is one of its objects.
inline DDDirectDraw* Object(IDirectDraw4* p) { return static_cast<DDDirectDraw*>(p); }
inline const DDDirectDraw* Object(const IDirectDraw4* p) { return static_cast<const DDDirectDraw*>(p); }
inline DDSurface* Object(IDirectDrawSurface4* p) { return static_cast<DDSurface*>(p); }
inline const DDSurface* Object(const IDirectDrawSurface4* p) { return static_cast<const DDSurface*>(p); }
inline DDClipper* Object(IDirectDrawClipper* p) { return static_cast<DDClipper*>(p); }
inline const DDClipper* Object(const IDirectDrawClipper* p) { return static_cast<const DDClipper*>(p); }
inline DDPalette* Object(IDirectDrawPalette* p) { return static_cast<DDPalette*>(p); }
inline const DDPalette* Object(const IDirectDrawPalette* p) { return static_cast<const DDPalette*>(p); }
inline DDDirect3D* Object(IDirect3D3* p) { return static_cast<DDDirect3D*>(p); }
inline const DDDirect3D* Object(const IDirect3D3* p) { return static_cast<const DDDirect3D*>(p); }
inline DDDevice* Object(IDirect3DDevice3* p) { return static_cast<DDDevice*>(p); }
inline const DDDevice* Object(const IDirect3DDevice3* p) { return static_cast<const DDDevice*>(p); }
inline DDViewport* Object(IDirect3DViewport3* p) { return static_cast<DDViewport*>(p); }
inline const DDViewport* Object(const IDirect3DViewport3* p) { return static_cast<const DDViewport*>(p); }
inline DDTexture* Object(IDirect3DTexture2* p) { return static_cast<DDTexture*>(p); }
inline const DDTexture* Object(const IDirect3DTexture2* p) { return static_cast<const DDTexture*>(p); }

// One pixel of an RGB format as 0x00RRGGBB (channels widened to 8 bits).
uint32_t DDPixelToRgb(uint32_t pixel, const DDPIXELFORMAT& format);

// Where a viewport lets its device draw and clear: its rectangle cut to
// `surface` (the whole surface for a null viewport or one never set). The
// corners are worked out in 64 bits, so a rectangle whose right or bottom
// edge lies past 2^32 stays past the surface instead of wrapping round to
// its left. 0 when nothing is left.
int DDViewportArea(const DDViewport* viewport, const DDSurface* surface, RECT* area);
