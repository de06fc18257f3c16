// The display device: a DirectDraw 4 / Direct3D 3-shaped layer of our own.
//
// Only the objects, methods and fields the game's Direct3D back end uses exist.
// Surfaces are plain memory (zero-filled when made); the software rasterizer
// draws triangles and lines into them; Flip rotates the memory of a flip chain
// and presents the front buffer, a blit into a windowed primary presents the
// window's part of it. The sdl back end shows presented frames in the main
// window, the headless back end keeps the last one for tests to read.
//
// Objects are reference counted: every method that hands out an object adds a
// reference, Release drops one, and the object goes when the last one is gone.
// Attached surfaces (a flip chain's back buffers, a z-buffer attached to a
// render surface) are held by the surface they hang from; a device holds its
// render surface, a texture interface its surface.
//
// One adapter with one device stands behind the layer unless a test replaces
// them (DDTestSetAdapters, ddraw_testing.h): a hardware RGB device that passes
// the game's device checks, with A1R5G5B5 as its only texture format, one float
// depth format, and render targets in R5G6B5 (16-bit modes) or X8R8G8B8 (32-bit).
// The objects' state is the layer's own (ddraw_objects.h); what the rasterizer
// draws, raster/raster.h says.
//
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/window/window.h"

// --- results ------------------------------------------------------------------

using HRESULT = int32_t;
enum : HRESULT {
  DD_OK = 0,
  D3D_OK = 0,
  DDERR_GENERIC = -1,
  DDERR_INVALIDPARAMS = -2,
  DDERR_OUTOFMEMORY = -3,
  DDERR_UNSUPPORTED = -4,
  DDERR_NOINTERFACE = -5,
  DDERR_SURFACELOST = -6,
  DDERR_WRONGMODE = -7,
  DDERR_SURFACEBUSY = -8,
  DDERR_NOTLOCKED = -9,
  DDERR_NOEXCLUSIVEMODE = -10,
  DDERR_INVALIDMODE = -11,
  DDERR_INVALIDPIXELFORMAT = -12,
  DDERR_INVALIDRECT = -13,
  DDERR_NOTFOUND = -14,
  DDERR_NOTFLIPPABLE = -15,
  DDERR_CANNOTATTACHSURFACE = -16,
  DDERR_INVALIDDIRECTDRAWGUID = -17,
  DDERR_NOPALETTEATTACHED = -18,
  D3DERR_VIEWPORTHASNODEVICE = -19,
  D3DERR_INVALIDCALL = -20,
};
inline bool Succeeded(HRESULT r) { return r >= 0; }

// Enumeration callbacks return one of these.
enum : HRESULT { DDENUMRET_CANCEL = 0, DDENUMRET_OK = 1, D3DENUMRET_CANCEL = 0, D3DENUMRET_OK = 1 };

// --- identifiers --------------------------------------------------------------

struct GUID {
  uint32_t Data1;
  uint16_t Data2, Data3;
  uint8_t Data4[8];
};
bool operator==(const GUID& a, const GUID& b);
using REFIID = const GUID&;

extern const GUID IID_IDirectDraw4;
extern const GUID IID_IDirect3D3;
extern const GUID IID_IDirect3DTexture2;
// The GUID of the layer's own Direct3D device.
extern const GUID IID_SoftwareRasterDevice;

struct RECT {
  int32_t left, top, right, bottom;
};
struct POINT {
  int32_t x, y;
};

// --- pixel formats and surface descriptions -------------------------------------

enum : uint32_t {
  DDPF_ALPHAPIXELS = 0x00000001,
  DDPF_PALETTEINDEXED8 = 0x00000020,
  DDPF_RGB = 0x00000040,
  DDPF_ZBUFFER = 0x00000400,
};

struct DDPIXELFORMAT {
  uint32_t dwSize;
  uint32_t dwFlags;  // DDPF_*
  uint32_t dwFourCC;
  union {
    uint32_t dwRGBBitCount;
    uint32_t dwZBufferBitDepth;
  };
  union {
    uint32_t dwRBitMask;
    uint32_t dwZBitMask;
  };
  uint32_t dwGBitMask;
  uint32_t dwBBitMask;
  uint32_t dwRGBAlphaBitMask;
};
static_assert(sizeof(DDPIXELFORMAT) == 32);

// The formats the layer knows (masks in the usual places).
DDPIXELFORMAT PixelFormatR5G6B5();
DDPIXELFORMAT PixelFormatX8R8G8B8();
DDPIXELFORMAT PixelFormatA1R5G5B5();
DDPIXELFORMAT PixelFormatPal8();
DDPIXELFORMAT PixelFormatFloatDepth();  // flags exactly DDPF_ZBUFFER, 32 bits

enum : uint32_t {
  DDSCAPS_BACKBUFFER = 0x00000004,
  DDSCAPS_COMPLEX = 0x00000008,
  DDSCAPS_FLIP = 0x00000010,
  DDSCAPS_FRONTBUFFER = 0x00000020,
  DDSCAPS_OFFSCREENPLAIN = 0x00000040,
  DDSCAPS_PRIMARYSURFACE = 0x00000200,
  DDSCAPS_SYSTEMMEMORY = 0x00000800,
  DDSCAPS_TEXTURE = 0x00001000,
  DDSCAPS_3DDEVICE = 0x00002000,
  DDSCAPS_VIDEOMEMORY = 0x00004000,
  DDSCAPS_ZBUFFER = 0x00020000,
};
enum : uint32_t { DDSCAPS2_TEXTUREMANAGE = 0x00000010 };

struct DDSCAPS2 {
  uint32_t dwCaps;   // DDSCAPS_*
  uint32_t dwCaps2;  // DDSCAPS2_*
  uint32_t dwCaps3;
  uint32_t dwCaps4;
};

enum : uint32_t {
  DDSD_CAPS = 0x00000001,
  DDSD_HEIGHT = 0x00000002,
  DDSD_WIDTH = 0x00000004,
  DDSD_PITCH = 0x00000008,
  DDSD_BACKBUFFERCOUNT = 0x00000020,
  DDSD_LPSURFACE = 0x00000800,
  DDSD_PIXELFORMAT = 0x00001000,
};

struct DDSURFACEDESC2 {
  uint32_t dwSize;
  uint32_t dwFlags;  // DDSD_*: which fields are valid
  uint32_t dwHeight;
  uint32_t dwWidth;
  int32_t lPitch;    // bytes per row (Lock, GetSurfaceDesc)
  uint32_t dwBackBufferCount;
  uint32_t dwRefreshRate;
  void* lpSurface;   // the memory (Lock)
  DDPIXELFORMAT ddpfPixelFormat;
  DDSCAPS2 ddsCaps;
};

// --- DirectDraw capabilities --------------------------------------------------------

enum : uint32_t { DDCAPS_3D = 0x00000001, DDCAPS_BLT = 0x00000040, DDCAPS_BLTCOLORFILL = 0x04000000 };
enum : uint32_t { DDCAPS2_NO2DDURING3DSCENE = 0x00000002 };

struct DDCAPS {
  uint32_t dwSize;   // 380
  uint32_t dwCaps;   // DDCAPS_*
  uint32_t dwCaps2;  // DDCAPS2_*
  uint32_t dwVidMemTotal;
  uint32_t dwVidMemFree;
  uint8_t reserved[360];
};
static_assert(sizeof(DDCAPS) == 380);

// --- Direct3D device descriptions ---------------------------------------------------

enum : uint32_t { D3DDD_COLORMODEL = 0x00000001, D3DDD_DEVCAPS = 0x00000002, D3DDD_TRICAPS = 0x00000040 };
enum : uint32_t { D3DCOLOR_MONO = 1, D3DCOLOR_RGB = 2 };
enum : uint32_t {
  D3DDEVCAPS_FLOATTLVERTEX = 0x00000001,
  D3DDEVCAPS_DRAWPRIMTLVERTEX = 0x00000400,
  D3DDEVCAPS_HWRASTERIZATION = 0x00080000,
};
enum : uint32_t {
  D3DPBLENDCAPS_ZERO = 0x00000001,
  D3DPBLENDCAPS_ONE = 0x00000002,
  D3DPBLENDCAPS_SRCCOLOR = 0x00000004,
  D3DPBLENDCAPS_INVSRCCOLOR = 0x00000008,
  D3DPBLENDCAPS_SRCALPHA = 0x00000010,
  D3DPBLENDCAPS_INVSRCALPHA = 0x00000020,
  D3DPBLENDCAPS_DESTALPHA = 0x00000040,
  D3DPBLENDCAPS_INVDESTALPHA = 0x00000080,
  D3DPBLENDCAPS_DESTCOLOR = 0x00000100,
  D3DPBLENDCAPS_INVDESTCOLOR = 0x00000200,
};
enum : uint32_t {
  D3DPRASTERCAPS_DITHER = 0x00000001,
  D3DPRASTERCAPS_SUBPIXEL = 0x00000020,
  D3DPRASTERCAPS_ZTEST = 0x00000010,
  D3DPRASTERCAPS_WBUFFER = 0x00040000,
};

struct D3DPRIMCAPS {
  uint32_t dwSize;
  uint32_t dwMiscCaps;
  uint32_t dwRasterCaps;  // D3DPRASTERCAPS_*
  uint32_t dwZCmpCaps;
  uint32_t dwSrcBlendCaps;   // D3DPBLENDCAPS_*
  uint32_t dwDestBlendCaps;  // D3DPBLENDCAPS_*
  uint32_t dwAlphaCmpCaps;
  uint32_t dwShadeCaps;
  uint32_t dwTextureCaps;
  uint32_t dwTextureFilterCaps;
  uint32_t dwTextureBlendCaps;
  uint32_t dwTextureAddressCaps;
  uint32_t dwStippleWidth;
  uint32_t dwStippleHeight;
};

struct D3DDEVICEDESC {
  uint32_t dwSize;
  uint32_t dwFlags;        // D3DDD_*: which fields are valid
  uint32_t dcmColorModel;  // D3DCOLOR_*; 0: not offered (no hardware)
  uint32_t dwDevCaps;      // D3DDEVCAPS_*
  D3DPRIMCAPS dpcLineCaps;
  D3DPRIMCAPS dpcTriCaps;
  uint32_t dwDeviceRenderBitDepth;
  uint32_t dwDeviceZBufferBitDepth;
  uint32_t dwMaxBufferSize;
  uint32_t dwMaxVertexCount;
  uint32_t dwMinTextureWidth, dwMinTextureHeight;
  uint32_t dwMaxTextureWidth, dwMaxTextureHeight;
};

// --- viewports, vertices, states ------------------------------------------------

struct D3DVIEWPORT2 {
  uint32_t dwSize;
  uint32_t dwX, dwY;           // the viewport rectangle in pixels: the scissor of TL vertices
  uint32_t dwWidth, dwHeight;
  float dvClipX, dvClipY;      // recorded; TL vertices ignore them
  float dvClipWidth, dvClipHeight;
  float dvMinZ, dvMaxZ;
};

struct D3DRECT {
  int32_t x1, y1, x2, y2;
};

enum : uint32_t { D3DCLEAR_TARGET = 0x00000001, D3DCLEAR_ZBUFFER = 0x00000002 };

// A transformed-and-lit vertex: 32 bytes.
struct D3DTLVERTEX {
  float sx, sy;     // pixels; centres at integer coordinates
  float sz;         // depth, 0 near .. 1 far
  float rhw;        // 1/w
  uint32_t color;   // 0xAARRGGBB
  uint32_t specular;
  float tu, tv;     // 0..1 across the texture
};
static_assert(sizeof(D3DTLVERTEX) == 32);

enum : uint32_t { D3DFVF_TLVERTEX = 0x000001C4 };
enum D3DPRIMITIVETYPE : uint32_t { D3DPT_LINELIST = 2, D3DPT_TRIANGLELIST = 4 };
enum : uint32_t { D3DDP_DONOTUPDATEEXTENTS = 0x00000001, D3DDP_DONOTLIGHT = 0x00000010 };

enum D3DRENDERSTATETYPE : uint32_t {
  D3DRENDERSTATE_ANTIALIAS = 2,
  D3DRENDERSTATE_ZENABLE = 7,
  D3DRENDERSTATE_FILLMODE = 8,
  D3DRENDERSTATE_SHADEMODE = 9,
  D3DRENDERSTATE_ZWRITEENABLE = 14,
  D3DRENDERSTATE_ALPHATESTENABLE = 15,
  D3DRENDERSTATE_TEXTUREMAG = 17,  // legacy: the stage-0 MAGFILTER
  D3DRENDERSTATE_TEXTUREMIN = 18,  // legacy: the stage-0 MINFILTER
  D3DRENDERSTATE_SRCBLEND = 19,
  D3DRENDERSTATE_DESTBLEND = 20,
  D3DRENDERSTATE_CULLMODE = 22,
  D3DRENDERSTATE_ZFUNC = 23,
  D3DRENDERSTATE_ALPHAREF = 24,
  D3DRENDERSTATE_ALPHAFUNC = 25,
  D3DRENDERSTATE_DITHERENABLE = 26,
  D3DRENDERSTATE_ALPHABLENDENABLE = 27,
  D3DRENDERSTATE_SPECULARENABLE = 29,
  D3DRENDERSTATE_SUBPIXEL = 31,
  D3DRENDERSTATE_FLUSHBATCH = 50,
  D3DRENDERSTATE_TEXTUREFACTOR = 60,
};
constexpr uint32_t D3D_RENDER_STATE_COUNT = 64;

enum : uint32_t { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum : uint32_t { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum : uint32_t { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
enum : uint32_t { D3DANTIALIAS_NONE = 0 };
enum : uint32_t { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum : uint32_t { D3DFILTER_NEAREST = 1, D3DFILTER_LINEAR = 2 };
enum : uint32_t {
  D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5, D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7, D3DCMP_ALWAYS = 8,
};
enum : uint32_t {
  D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCCOLOR = 3, D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6, D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8, D3DBLEND_DESTCOLOR = 9, D3DBLEND_INVDESTCOLOR = 10,
};

enum D3DTEXTURESTAGESTATETYPE : uint32_t {
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_ADDRESS = 12,
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
};
constexpr uint32_t D3D_STAGE_STATE_COUNT = 24;
constexpr uint32_t D3D_STAGE_COUNT = 2;

enum : uint32_t { D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4 };
enum : uint32_t { D3DTA_DIFFUSE = 0, D3DTA_CURRENT = 1, D3DTA_TEXTURE = 2, D3DTA_TFACTOR = 3 };
enum : uint32_t { D3DTADDRESS_WRAP = 1, D3DTADDRESS_CLAMP = 3 };
enum : uint32_t { D3DTFG_POINT = 1, D3DTFG_LINEAR = 2 };  // MAGFILTER
enum : uint32_t { D3DTFN_POINT = 1, D3DTFN_LINEAR = 2 };  // MINFILTER

// --- flags of the DirectDraw calls -----------------------------------------------

enum : uint32_t { DDSCL_FULLSCREEN = 0x00000001, DDSCL_NORMAL = 0x00000008, DDSCL_EXCLUSIVE = 0x00000010 };
enum : uint32_t { DDLOCK_WAIT = 0x00000001 };
enum : uint32_t { DDBLT_COLORFILL = 0x00000400, DDBLT_WAIT = 0x01000000 };
enum : uint32_t { DDFLIP_WAIT = 0x00000001, DDFLIP_NOVSYNC = 0x00000008 };
enum : uint32_t { DDPCAPS_8BIT = 0x00000004, DDPCAPS_ALLOW256 = 0x00000040 };

struct DDBLTFX {
  uint32_t dwSize;
  uint32_t dwFillColor;  // DDBLT_COLORFILL: the pixel value in the surface's format
};

struct PALETTEENTRY {
  uint8_t peRed, peGreen, peBlue, peFlags;
};

// --- the objects ---------------------------------------------------------------------

struct IDirectDraw4;
using IDirectDraw = IDirectDraw4;  // one object serves both interfaces
struct IDirectDrawSurface4;
struct IDirectDrawClipper;
struct IDirectDrawPalette;
struct IDirect3D3;
struct IDirect3DDevice3;
struct IDirect3DViewport3;
struct IDirect3DTexture2;

using LPDDENUMCALLBACKA = int32_t (*)(GUID* guid, char* description, char* module, void* context);
using LPD3DENUMDEVICESCALLBACK = HRESULT (*)(GUID* guid, char* description, char* name,
                                             D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation,
                                             void* context);
using LPD3DENUMPIXELFORMATSCALLBACK = HRESULT (*)(DDPIXELFORMAT* format, void* context);

// Calls `callback` for each display adapter (null GUID for the default one)
// until it returns DDENUMRET_CANCEL.
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context);

// A DirectDraw object for the adapter (null: the default adapter).
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, void* outer);

struct IDirectDraw4 {
  // IID_IDirectDraw4: this object again; IID_IDirect3D3: its Direct3D interface.
  HRESULT QueryInterface(REFIID iid, void** out);
  uint32_t AddRef();
  uint32_t Release();
  // Null window with DDSCL_NORMAL, or a window with DDSCL_NORMAL or
  // DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE (the full-screen presentation).
  HRESULT SetCooperativeLevel(WindowHandle window, uint32_t flags);
  HRESULT GetCaps(DDCAPS* hardware, DDCAPS* emulation);
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc);
  // Exclusive mode only: 320x240 .. 1600x1200 at 16 or 32 bits.
  HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bits, uint32_t refresh, uint32_t flags);
  HRESULT RestoreDisplayMode();
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, void* outer);
  HRESULT CreateClipper(uint32_t flags, IDirectDrawClipper** out, void* outer);
  // Only where a device offers palettised textures.
  HRESULT CreatePalette(uint32_t flags, PALETTEENTRY* entries, IDirectDrawPalette** out, void* outer);

 protected:
  IDirectDraw4() = default;
  ~IDirectDraw4() = default;
};

struct IDirectDrawSurface4 {
  uint32_t AddRef();
  uint32_t Release();
  // IID_IDirect3DTexture2 on a texture surface.
  HRESULT QueryInterface(REFIID iid, void** out);
  // Null rectangle: the whole surface. Fills lpSurface, lPitch, the size and the format.
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, uint32_t flags, void* event);
  HRESULT Unlock(RECT* rect);
  HRESULT GetPixelFormat(DDPIXELFORMAT* format);
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc);
  // DDSCAPS_BACKBUFFER on a flip chain: the next buffer; DDSCAPS_ZBUFFER: the attached depth.
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** out);
  HRESULT AddAttachedSurface(IDirectDrawSurface4* surface);  // a z-buffer of the same size
  // DDBLT_COLORFILL: fills `dst` (null: all) with fx->dwFillColor. Otherwise copies
  // `src_rect` of `src` (null: all) into `dst`, scaling when the sizes differ.
  // Rectangles are cut to the surfaces and, on a primary with a clipper, to the
  // clipper's window. A blit into a primary presents it.
  HRESULT Blt(RECT* dst, IDirectDrawSurface4* src, RECT* src_rect, uint32_t flags, DDBLTFX* fx);
  // On the front buffer of a flip chain: the buffers' memory moves one place
  // (the back buffer becomes the front), then the front buffer is presented.
  HRESULT Flip(IDirectDrawSurface4* target, uint32_t flags);
  HRESULT SetClipper(IDirectDrawClipper* clipper);
  HRESULT SetPalette(IDirectDrawPalette* palette);
  HRESULT IsLost();   // DD_OK or DDERR_SURFACELOST
  HRESULT Restore();

 protected:
  IDirectDrawSurface4() = default;
  ~IDirectDrawSurface4() = default;
};

struct IDirectDrawClipper {
  uint32_t AddRef();
  uint32_t Release();
  HRESULT SetHWnd(uint32_t flags, WindowHandle window);

 protected:
  IDirectDrawClipper() = default;
  ~IDirectDrawClipper() = default;
};

struct IDirectDrawPalette {
  uint32_t AddRef();
  uint32_t Release();
  HRESULT SetEntries(uint32_t flags, uint32_t start, uint32_t count, const PALETTEENTRY* entries);
  HRESULT GetEntries(uint32_t flags, uint32_t start, uint32_t count, PALETTEENTRY* entries);

 protected:
  IDirectDrawPalette() = default;
  ~IDirectDrawPalette() = default;
};

struct IDirect3D3 {
  uint32_t AddRef();
  uint32_t Release();
  HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context);
  HRESULT EnumZBufferFormats(REFIID device, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context);
  // A device drawing into `target` (a 3D-device surface in R5G6B5 or X8R8G8B8).
  HRESULT CreateDevice(REFIID device, IDirectDrawSurface4* target, IDirect3DDevice3** out, void* outer);
  HRESULT CreateViewport(IDirect3DViewport3** out, void* outer);

 protected:
  IDirect3D3() = default;
  ~IDirect3D3() = default;
};

struct IDirect3DDevice3 {
  uint32_t AddRef();
  uint32_t Release();
  HRESULT EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context);
  HRESULT AddViewport(IDirect3DViewport3* viewport);
  HRESULT DeleteViewport(IDirect3DViewport3* viewport);
  HRESULT SetCurrentViewport(IDirect3DViewport3* viewport);
  // Opening an open scene, or closing a closed one, is harmless.
  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, uint32_t value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value);
  HRESULT SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value);
  HRESULT GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t* value);
  HRESULT SetTexture(uint32_t stage, IDirect3DTexture2* texture);  // null: no texture
  // D3DPT_TRIANGLELIST or D3DPT_LINELIST of D3DFVF_TLVERTEX vertices into the render target.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, void* vertices, uint32_t count, uint32_t flags);

 protected:
  IDirect3DDevice3() = default;
  ~IDirect3DDevice3() = default;
};

struct IDirect3DViewport3 {
  uint32_t AddRef();
  uint32_t Release();
  HRESULT SetViewport2(D3DVIEWPORT2* data);
  HRESULT GetViewport2(D3DVIEWPORT2* data);
  // Clears the rectangles (cut to the viewport and the surface) of the device's
  // render target (D3DCLEAR_TARGET, `colour` 0xAARRGGBB) and of its z-buffer
  // (D3DCLEAR_ZBUFFER, to `z`).
  HRESULT Clear2(uint32_t count, D3DRECT* rects, uint32_t flags, uint32_t colour, float z, uint32_t stencil);

 protected:
  IDirect3DViewport3() = default;
  ~IDirect3DViewport3() = default;
};

struct IDirect3DTexture2 {
  uint32_t AddRef();
  uint32_t Release();
  HRESULT PaletteChanged(uint32_t start, uint32_t count);

 protected:
  IDirect3DTexture2() = default;
  ~IDirect3DTexture2() = default;
};

// --- window glue the device needs --------------------------------------------------

// The window's client size (left and top 0); 0 when `window` is not the open main window.
int DDGetClientRect(WindowHandle window, RECT* rect);
// A client position in screen coordinates; 0 (the point untouched) without the window.
int DDClientToScreen(WindowHandle window, POINT* point);
// What a null window argument stands for: the window that has the focus, else
// the open main window (null when there is none).
WindowHandle DDGetActiveWindow();
// Shows the window maximised, covering the desktop (full screen presentation
// comes with the exclusive mode).
void DDShowWindowMaximised(WindowHandle window);
