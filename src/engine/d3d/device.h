// The Direct3D back end's device side: finding and checking the devices,
// opening and closing the one 3D window (surfaces, device, viewport, initial
// states), recovering lost surfaces, and the trace every step reports to.
#pragma once

#include <cstdint>

#include "engine/backend3d.h"
#include "engine/glide.h"
#include "platform/display/ddraw.h"

// --- enumeration records (alive only while EnumerateD3DDevices runs) -----------------

struct D3DDeviceNode {
  char name[32];  // the device's name (not its description), at most 31 characters
  GUID guid;
  D3DDEVICEDESC hardwareDesc;
  D3DDEVICEDESC emulationDesc;
  D3DDeviceNode* next;
  D3DDeviceNode* prev;
};

struct D3DAdapterNode {
  char name[32];  // the adapter's description, at most 31 characters
  GUID guid;      // zero for the default adapter
  int32_t isDefault;
  D3DDeviceNode* firstDevice;
  D3DDeviceNode* lastDevice;
  D3DAdapterNode* next;
  D3DAdapterNode* prev;
};

// foundFormats bits.
enum : uint32_t {
  FORMAT_FOUND_8BIT = 0x01,
  FORMAT_FOUND_16BIT = 0x02,
  FORMAT_FOUND_DEPTH = 0x04,
  FORMAT_TAKEN_8BIT = 0x10,
  FORMAT_FOUND_1555 = 0x20,  // no later RGB format replaces format16
  FORMAT_TAKEN_DEPTH = 0x40,
};

// One accepted Direct3D entry of Device3DList.
struct D3DDeviceInfo {
  GUID* adapterGuidPtr;  // null for the default adapter, else &adapterGuid
  GUID adapterGuid;
  GUID* deviceGuidPtr;   // &deviceGuid
  GUID deviceGuid;
  DDCAPS hardwareCaps;
  DDCAPS emulationCaps;
  D3DDEVICEDESC hardwareDesc;
  D3DDEVICEDESC emulationDesc;
  int32_t usesHardwareDesc;  // 1: checked on hardwareDesc (surfaces in video memory)
  uint32_t textureCaps;      // DDSCAPS_TEXTURE
  uint32_t textureCaps2;     // DDSCAPS2_TEXTUREMANAGE
  DDPIXELFORMAT format16;    // the 16-bit RGB texture format
  DDPIXELFORMAT format8;     // the 8-bit palettised one; format16 again when emulated
  DDPIXELFORMAT formatDepth;
  int32_t eightBitEmulated;
  uint32_t foundFormats;     // FORMAT_* bits
};

// --- the open window ---------------------------------------------------------------------

extern int32_t D3DWindowOpen;
extern int32_t D3DFullScreen;
extern WindowHandle D3DWindow;
extern int32_t D3DScreenWidth, D3DScreenHeight;  // the render surface
extern int32_t D3DClipRect[4];                   // x, y, width, height
extern D3DDeviceInfo* D3DInfo;                   // the device info in use
extern IDirectDraw* D3DDirectDraw;
extern IDirectDraw4* D3DDirectDraw4;
extern IDirect3D3* D3DDirect3D;
extern IDirect3DDevice3* D3DDevice;
extern IDirect3DViewport3* D3DViewport;
extern IDirectDrawSurface4* D3DPrimarySurface;
extern IDirectDrawSurface4* D3DRenderSurface;
extern IDirectDrawSurface4* D3DDepthSurface;
extern IDirectDrawClipper* D3DClipper;
extern uint32_t DeviceCapBits;   // DEVICE_CAP_* of the open device
extern int32_t EightBitEmulated; // 1 while 8-bit textures are emulated
extern int32_t DisplayDepth;     // bits of the full-screen mode; 16 at load

enum : uint32_t {
  DEVICE_CAP_DEST_SRCALPHA = 0x01,
  DEVICE_CAP_DEST_INVSRCCOLOR = 0x02,
  DEVICE_CAP_DEST_ONE = 0x04,
  DEVICE_CAP_ALWAYS = 0x08,
  DEVICE_CAP_WBUFFER = 0x10,
  DEVICE_CAP_SRC_DESTCOLOR = 0x20,
};

// --- device discovery and checking --------------------------------------------------------

// DirectDrawEnumerateA callback: records the adapter and its devices; always goes on.
int32_t EnumDisplayAdapter(GUID* guid, char* description, char* module, void* context);
// IDirect3D3::EnumDevices callback (context: the adapter node); always goes on.
HRESULT EnumD3DDevice(GUID* guid, char* description, char* name, D3DDEVICEDESC* hardware,
                      D3DDEVICEDESC* emulation, void* context);
// Fills Device3DList from the enumeration records (checking each device) and frees them.
void BuildD3DDeviceList();
// The device check of an entry whose info is set; 1 accepted, 0 rejected.
int32_t Check3DDevice(Device3D* entry);
// EnumTextureFormats / EnumZBufferFormats callback (context: the D3DDeviceInfo).
HRESULT EnumPixelFormat(DDPIXELFORMAT* format, void* context);
// Test-creates the 256 x 256 textures; 1 or 0.
int32_t CanDeviceTexture(D3DDeviceInfo* info, IDirectDraw4* dd4);

// --- object creators (each traces its name, and its failure) ---------------------------------

IDirectDraw* GetDirectDrawInterface(GUID* adapter, int32_t full_screen);
IDirectDraw4* GetDirectDraw4Interface(IDirectDraw* dd);
IDirect3D3* GetDirect3D3Interface(IDirectDraw4* dd4);
IDirect3DDevice3* GetDirect3DDevice3Interface(IDirect3D3* d3d, GUID* device, IDirectDrawSurface4* target);
IDirect3DViewport3* CreateDirect3DViewport(IDirect3D3* d3d);
int32_t AddDirect3DViewport(IDirect3DDevice3* device, IDirect3DViewport3* viewport, int32_t width, int32_t height);
IDirectDrawSurface4* CreateDirectDrawSurface(IDirectDraw4* dd4, DDSURFACEDESC2* desc);
int32_t SetDirectDrawDisplayMode(IDirectDraw4* dd4, int32_t width, int32_t height);
IDirectDrawClipper* CreateDirectDrawClipper(IDirectDraw4* dd4);
int32_t AddDirectDrawClipper(IDirectDrawSurface4* surface, IDirectDrawClipper* clipper);
int32_t CreateZSurface(IDirectDrawSurface4* render, int32_t width, int32_t height);
int32_t AttachDirectDrawSurface(IDirectDrawSurface4* surface, IDirectDrawSurface4* attached);

// --- surface sets, recovery, the scene ----------------------------------------------------

int32_t CreateFlipSurfaces(int32_t width, int32_t height);
int32_t CreateWindowSurfaces(int32_t width, int32_t height);
// For the primary, render and depth surfaces that report lost: Restore, and
// on DDERR_WRONGMODE set the display mode again.
void RestoreLostSurfaces();
void ResetDisplayMode();
void SetDefaultRenderStates();
void BeginD3DScene();  // only while the window is open
void EndD3DScene();

// The back end's progress and failure texts: into the debug log when
// TAVREN_D3D_TRACE=1, else nowhere; and to the hook when one is set (tests).
void D3DTrace(const char* text);
void SetD3DTraceHook(void (*hook)(const char* text));
