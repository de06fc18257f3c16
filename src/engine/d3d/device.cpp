/*
 * Finds the Direct3D devices that can run the game, and opens and closes the display on the
 * selected one. EnumDisplayAdapter and EnumD3DDevice gather adapters and devices in a temporary
 * linked list; BuildD3DDeviceList moves those that pass Check3DDevice into Device3DList and frees
 * the rest. grSstWinOpen then builds DirectDraw, the surfaces, the depth buffer, the device, the
 * viewport and the texture pages in that order, keeping the interfaces in globals. grSstWinClose
 * releases whichever of those globals are set, so a failed open, a reopen and the shutdown all go
 * through it.
 */
#include "engine/d3d/device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/debuglog.h"
#include "engine/backend3d.h"
#include "engine/d3d/batching.h"
#include "engine/d3d/d3dglide.h"
#include "engine/d3d/renderstate.h"
#include "engine/d3d/texmem.h"
#include "engine/glidewrap.h"
#include "frontend/config.h"
#include "platform/display/pixelformat.h"
#include "platform/env/switches.h"
#include "platform/raster/raster.h"

// Set as one of the last steps of a successful open and cleared near the end of a close; drawing
// and scene calls do nothing while it is 0.
int32_t D3DWindowOpen = 0;
int32_t D3DFullScreen = 0;
WindowHandle D3DWindow = nullptr;
int32_t D3DScreenWidth = 0, D3DScreenHeight = 0;
int32_t D3DClipRect[4] = {};
D3DDeviceInfo* D3DInfo = nullptr;
IDirectDraw* D3DDirectDraw = nullptr;
IDirectDraw4* D3DDirectDraw4 = nullptr;
IDirect3D3* D3DDirect3D = nullptr;
IDirect3DDevice3* D3DDevice = nullptr;
IDirect3DViewport3* D3DViewport = nullptr;
IDirectDrawSurface4* D3DPrimarySurface = nullptr;
IDirectDrawSurface4* D3DRenderSurface = nullptr;
IDirectDrawSurface4* D3DDepthSurface = nullptr;
IDirectDrawClipper* D3DClipper = nullptr;
uint32_t DeviceCapBits = 0;
int32_t EightBitEmulated = 0;
// Overwritten from ScreenDepth at each open, then used as the depth of the full-screen mode.
int32_t DisplayDepth = 16;

namespace {

// These nodes live only from the enumeration until BuildD3DDeviceList, which deletes them and sets
// both ends back to null.
D3DAdapterNode* g_first_adapter = nullptr;
D3DAdapterNode* g_last_adapter = nullptr;
void (*g_trace_hook)(const char*) = nullptr;

// Takes the pointer by reference and nulls it, so a second release of the same variable does
// nothing. The cleanup paths rely on this to run over objects that were never created.
template <typename T>
void ReleaseInterface(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// Frees the devices but not the adapter, which the caller deletes. The next pointer is read before
// its node goes.
void FreeDevices(D3DAdapterNode* adapter) {
  for (D3DDeviceNode* d = adapter->firstDevice; d != nullptr;) {
    D3DDeviceNode* next = d->next;
    delete d;
    d = next;
  }
  adapter->firstDevice = adapter->lastDevice = nullptr;
}

// DirectDraw refuses a descriptor whose dwSize is not set. The flags tell it which other fields
// count, so the caller must fill in each field it names, such as width and height.
DDSURFACEDESC2 SurfaceDesc(uint32_t flags, uint32_t caps) {
  DDSURFACEDESC2 desc{};
  desc.dwSize = sizeof desc;
  desc.dwFlags = flags;
  desc.ddsCaps.dwCaps = caps;
  return desc;
}

void ShowSorryBox() {
  ShowMessageBox(D3DWindow, "To run, please switch to a\n16/32bit display mode.", "Sorry!", MB_ICONERROR);
}

// Used for both the windowed render surface and the depth surface, so that the two end up in the
// same kind of memory. The choice rests on the flag Check3DDevice stored.
uint32_t SurfaceMemory() {
  return D3DInfo != nullptr && D3DInfo->usesHardwareDesc ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;
}

// A window open that failed part way: everything it holds goes as a close would free it.
FxBool FailOpen() {
  d3d::grSstWinClose();
  return FXFALSE;
}

// A code that is not in the table returns false and leaves both sizes as they were; the open then
// fails before any mode change.
bool FullScreenSize(GrScreenResolution_t code, int32_t* w, int32_t* h) {
  struct Size {
    GrScreenResolution_t code;
    int32_t w, h;
  };
  static constexpr Size kSizes[] = {{GR_RESOLUTION_320x240, 320, 240},   {GR_RESOLUTION_512x384, 512, 384},
                                    {GR_RESOLUTION_640x480, 640, 480},   {GR_RESOLUTION_800x600, 800, 600},
                                    {GR_RESOLUTION_1024x768, 1024, 768}, {GR_RESOLUTION_1280x1024, 1280, 1024},
                                    {GR_RESOLUTION_1600x1200, 1600, 1200}};
  for (const Size& s : kSizes) {
    if (s.code == code) {
      *w = s.w;
      *h = s.h;
      return true;
    }
  }
  return false;
}

}  // namespace

// --- the trace ------------------------------------------------------------------------

void D3DTrace(const char* text) {
  // The switch is read once, at the first trace; changing it later has no effect on this run.
  static const bool to_log = SwitchOn("TAVREN_D3D_TRACE");
  // Null is a valid argument: Check3DDevice rejects with null text when the reason has already
  // been traced.
  if (text == nullptr) return;
  if (g_trace_hook != nullptr) g_trace_hook(text);
  if (to_log) WriteDebugLog(text);
}

void SetD3DTraceHook(void (*hook)(const char* text)) { g_trace_hook = hook; }

// --- device discovery ------------------------------------------------------------------

int32_t EnumDisplayAdapter(GUID* guid, char* description, char*, void*) {
  // Every path returns DDENUMRET_OK, so an adapter that fails is dropped while the enumeration
  // goes on to the next one.
  auto* node = new (std::nothrow) D3DAdapterNode{};
  if (node == nullptr) return DDENUMRET_OK;
  std::snprintf(node->name, sizeof node->name, "%s", description != nullptr ? description : "");
  IDirectDraw* dd = nullptr;
  IDirectDraw4* dd4 = nullptr;
  IDirect3D3* d3d3 = nullptr;
  // The chain stops at the first failure, so no step uses an interface that was not obtained.
  // EnumDevices calls EnumD3DDevice with this node as context, and that fills the node's device
  // list before the call returns.
  bool usable = Succeeded(DirectDrawCreate(guid, &dd, nullptr)) &&
                Succeeded(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4))) &&
                Succeeded(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d3))) &&
                Succeeded(d3d3->EnumDevices(EnumD3DDevice, node));
  ReleaseInterface(d3d3);
  ReleaseInterface(dd4);
  ReleaseInterface(dd);
  if (!usable) {
    // A failed enumeration may already have added devices, so they are freed before the node.
    FreeDevices(node);
    delete node;
    return DDENUMRET_OK;
  }
  // A null GUID stands for the primary display. Otherwise the GUID itself is copied, because the
  // pointer is only lent for the length of the callback.
  if (guid != nullptr) {
    node->guid = *guid;
    node->isDefault = 0;
  } else {
    node->isDefault = 1;
  }
  // Adding at the tail keeps the adapters, and so the final device list, in the order DirectDraw
  // reported them.
  node->prev = g_last_adapter;
  if (g_last_adapter != nullptr) g_last_adapter->next = node;
  else g_first_adapter = node;
  g_last_adapter = node;
  return DDENUMRET_OK;
}

HRESULT EnumD3DDevice(GUID* guid, char*, char* name, D3DDEVICEDESC* hardware, D3DDEVICEDESC* emulation,
                      void* context) {
  // A device with no hardware colour model is skipped here, so purely emulated ones never reach
  // Check3DDevice by this route. Skipping still returns D3DENUMRET_OK, so the remaining devices
  // are seen.
  auto* adapter = static_cast<D3DAdapterNode*>(context);
  if (guid == nullptr || hardware == nullptr || hardware->dcmColorModel == 0 || adapter == nullptr)
    return D3DENUMRET_OK;
  auto* node = new (std::nothrow) D3DDeviceNode{};
  if (node == nullptr) return D3DENUMRET_OK;
  std::snprintf(node->name, sizeof node->name, "%s", name != nullptr ? name : "");
  node->guid = *guid;
  node->hardwareDesc = *hardware;
  if (emulation != nullptr) node->emulationDesc = *emulation;
  node->prev = adapter->lastDevice;
  if (adapter->lastDevice != nullptr) adapter->lastDevice->next = node;
  else adapter->firstDevice = node;
  adapter->lastDevice = node;
  return D3DENUMRET_OK;
}

// Uses up the temporary list: afterwards it is empty, and another call adds nothing until adapters
// are enumerated again. New entries go after those already in Device3DList.
void BuildD3DDeviceList() {
  for (D3DAdapterNode* adapter = g_first_adapter; adapter != nullptr;) {
    for (D3DDeviceNode* device = adapter->firstDevice; device != nullptr; device = device->next) {
      if (Device3DCount >= MAX_3D_DEVICES) continue;  // only freed
      // The entry is filled in place but counts only once Device3DCount goes up. A rejected device
      // therefore leaves the same slot to the next: if the first of three fails, the other two
      // take slots 0 and 1 of an empty list.
      Device3D& entry = Device3DList[Device3DCount];
      entry = Device3D{};
      std::snprintf(entry.adapterName, sizeof entry.adapterName, "%s", adapter->name);
      std::snprintf(entry.deviceName, sizeof entry.deviceName, "%s", device->name);
      entry.kind = DEVICE3D_DIRECT3D;
      auto* info = new (std::nothrow) D3DDeviceInfo{};
      if (info == nullptr) {
        entry = Device3D{};
        continue;
      }
      // The list entry owns info once the device is accepted; on rejection it is deleted below and
      // the entry is cleared, so no dangling pointer stays in the slot.
      entry.info = info;
      info->hardwareDesc = device->hardwareDesc;
      info->emulationDesc = device->emulationDesc;
      // Both GUID pointers point into the info object itself, so it must stay at its heap address;
      // a copy would still point at the original. The default adapter has no GUID to store.
      if (!adapter->isDefault) {
        info->adapterGuid = adapter->guid;
        info->adapterGuidPtr = &info->adapterGuid;
      }
      info->deviceGuid = device->guid;
      info->deviceGuidPtr = &info->deviceGuid;
      if (Check3DDevice(&entry)) {
        entry.eightBitTextures = info->eightBitEmulated ? 0 : 1;
        Device3DCount += 1;
      } else {
        delete info;
        entry = Device3D{};
      }
    }
    // The devices go first, and next is read before the adapter that holds it is deleted.
    FreeDevices(adapter);
    D3DAdapterNode* next = adapter->next;
    delete adapter;
    adapter = next;
  }
  g_first_adapter = g_last_adapter = nullptr;
}

// One callback serves both the texture and the depth enumeration; foundFormats carries what has
// been settled from one call to the next. It always asks for more, so the whole list is seen.
HRESULT EnumPixelFormat(DDPIXELFORMAT* format, void* context) {
  auto* info = static_cast<D3DDeviceInfo*>(context);
  if (info == nullptr || format == nullptr) return D3DENUMRET_OK;
  if ((format->dwFlags & DDPF_RGB) != 0 && (info->foundFormats & FORMAT_FOUND_1555) == 0) {
    if (format->dwRGBBitCount != 16) return D3DENUMRET_OK;
    // Each 16-bit RGB format replaces the one before until a 1555 format turns up, which then
    // stays. The order 565, 1555, 4444 ends with 1555; without any 1555 the last one wins.
    info->format16 = *format;
    info->foundFormats |= FORMAT_FOUND_16BIT;
    // The channel widths belong to this one format: a format without an alpha
    // mask has no alpha bits, whatever came before it.
    const int32_t red = 8 - ChannelLoss(format->dwRBitMask);
    // The loss is what a channel lacks of eight bits, so a loss of 3 means 5 bits. In a 565 format
    // green loses only 2, which makes 6 bits, and the 1555 test fails.
    const int32_t green = 8 - ChannelLoss(format->dwGBitMask);
    const int32_t blue = 8 - ChannelLoss(format->dwBBitMask);
    const int32_t alpha = format->dwRGBAlphaBitMask != 0 ? 8 - ChannelLoss(format->dwRGBAlphaBitMask) : 0;
    if (red == 5 && green == 5 && blue == 5 && alpha == 1) info->foundFormats |= FORMAT_FOUND_1555;
    return D3DENUMRET_OK;
  }
  if ((format->dwFlags & DDPF_PALETTEINDEXED8) != 0) {
    if ((info->foundFormats & FORMAT_TAKEN_8BIT) == 0) {
      info->format8 = *format;
      info->foundFormats |= FORMAT_FOUND_8BIT | FORMAT_TAKEN_8BIT;
    }
  } else if (format->dwFlags == DDPF_ZBUFFER && (info->foundFormats & FORMAT_TAKEN_DEPTH) == 0) {
    // The flags must equal DDPF_ZBUFFER exactly, so a format that also carries a stencil flag is
    // passed over. The first match is kept.
    info->formatDepth = *format;
    info->foundFormats |= FORMAT_FOUND_DEPTH | FORMAT_TAKEN_DEPTH;
  }
  return D3DENUMRET_OK;
}

// Proves the formats by creating a real 256x256 surface in each and letting it go at once. The
// texture caps, the formats and eightBitEmulated must be filled in beforehand, as Check3DDevice
// does.
int32_t CanDeviceTexture(D3DDeviceInfo* info, IDirectDraw4* dd4) {
  if (info == nullptr || dd4 == nullptr) return 0;
  DDSURFACEDESC2 desc = SurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT, info->textureCaps);
  desc.ddsCaps.dwCaps2 = info->textureCaps2;
  desc.dwWidth = desc.dwHeight = 256;
  desc.ddpfPixelFormat = info->format16;
  IDirectDrawSurface4* surface = nullptr;
  if (!Succeeded(dd4->CreateSurface(&desc, &surface, nullptr))) {
    D3DTrace("CanDeviceTexture failed - Device can't create 256x256 16bit texture");
    return 0;
  }
  ReleaseInterface(surface);
  // With emulation, format8 is a copy of format16, which has just been tested, so a second surface
  // would prove nothing.
  if (info->eightBitEmulated) return 1;
  desc.ddpfPixelFormat = info->format8;
  if (!Succeeded(dd4->CreateSurface(&desc, &surface, nullptr))) {
    D3DTrace("CanDeviceTexture failed - Device can't create 256x256 8bit texture");
    return 0;
  }
  ReleaseInterface(surface);
  return 1;
}

// Runs the cheap tests on the device description first, then creates real DirectDraw and Direct3D
// objects to test the rest. What it learns (caps, formats, the emulation flag) stays in info for
// grSstWinOpen, while the test objects are released on either outcome. After a rejection info may
// be half filled, and BuildD3DDeviceList deletes it.
int32_t Check3DDevice(Device3D* entry) {
  if (entry == nullptr || entry->info == nullptr) return 0;
  D3DTrace("Checking 3D device:");
  D3DTrace(entry->adapterName);
  D3DDeviceInfo* info = entry->info;
  info->usesHardwareDesc = info->hardwareDesc.dcmColorModel != 0 ? 1 : 0;
  const D3DDEVICEDESC& desc = info->usesHardwareDesc ? info->hardwareDesc : info->emulationDesc;

  // What the test objects of the check hold; every rejection lets go of them.
  IDirectDraw* dd = nullptr;
  IDirectDraw4* dd4 = nullptr;
  IDirect3D3* d3d3 = nullptr;
  IDirectDrawSurface4* primary = nullptr;
  IDirect3DDevice3* device = nullptr;
  // Captures the pointers by reference, so it releases exactly what exists at the moment of the
  // failure, the device before the surface and interfaces it was made from. It returns 0 so that a
  // test can reject and return in one statement.
  auto reject = [&](const char* text) {
    D3DTrace(text);
    ReleaseInterface(device);
    ReleaseInterface(primary);
    ReleaseInterface(d3d3);
    ReleaseInterface(dd4);
    ReleaseInterface(dd);
    return 0;
  };

  if ((desc.dwFlags & (D3DDD_COLORMODEL | D3DDD_DEVCAPS)) != (D3DDD_COLORMODEL | D3DDD_DEVCAPS))
    return reject("ERROR: Get device info failed");
  if (desc.dcmColorModel != D3DCOLOR_RGB) return reject("ERROR: Device is software renderer");
  if ((desc.dwDevCaps & D3DDEVCAPS_FLOATTLVERTEX) == 0) return reject("ERROR: TLVERTEX not supported");
  if ((desc.dwDevCaps & D3DDEVCAPS_DRAWPRIMTLVERTEX) == 0) return reject("ERROR: DrawPrimitive not supported");
  // The size 256 has to lie within the device's range on both axes: a maximum of 128 fails, and so
  // would a minimum of 512.
  if (desc.dwMinTextureWidth > 256 || desc.dwMinTextureHeight > 256 || desc.dwMaxTextureWidth < 256 ||
      desc.dwMaxTextureHeight < 256)
    return reject("ERROR: Can't do 256x256 textures");
  info->textureCaps = DDSCAPS_TEXTURE;
  info->textureCaps2 = DDSCAPS2_TEXTUREMANAGE;
  if (!Succeeded(DirectDrawCreate(info->adapterGuidPtr, &dd, nullptr))) return reject("ERROR: Failed to create (lpDD)");
  if (!Succeeded(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4))))
    return reject("ERROR: Failed to create (lpDD4)");
  // DirectDraw creates no surface before a cooperative level is set. The normal level needs no
  // window, so the check can run before there is one.
  if (!Succeeded(dd4->SetCooperativeLevel(nullptr, DDSCL_NORMAL))) return reject("ERROR: SetcooperativeLevel failed");
  info->hardwareCaps = DDCAPS{};
  info->emulationCaps = DDCAPS{};
  info->hardwareCaps.dwSize = info->emulationCaps.dwSize = sizeof(DDCAPS);
  if (!Succeeded(dd4->GetCaps(&info->hardwareCaps, &info->emulationCaps))) return reject("ERROR: GetCaps failed");
  // The scene stays open between frames' draw calls, and a device with this bit bars 2D work such
  // as texture uploads while a scene is open.
  if (((info->hardwareCaps.dwCaps2 | info->emulationCaps.dwCaps2) & DDCAPS2_NO2DDURING3DSCENE) != 0)
    return reject("ERROR: Can't load textures during rendering");
  if (!Succeeded(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d3))))
    return reject("ERROR: Failed to create (lpD3D3)");
  // CreateDevice needs a render target; the visible primary surface serves, as nothing is drawn to
  // it here.
  DDSURFACEDESC2 primary_desc = SurfaceDesc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE | DDSCAPS_3DDEVICE);
  if (!Succeeded(dd4->CreateSurface(&primary_desc, &primary, nullptr)))
    return reject("ERROR: Failed to create (lpPrimary)");
  if (!Succeeded(d3d3->CreateDevice(*info->deviceGuidPtr, primary, &device, nullptr)))
    return reject("ERROR: Failed to create (lpD3DDev3)");
  // Texture formats are asked of the device, depth formats of the Direct3D object, and both lists
  // arrive in EnumPixelFormat.
  if (!Succeeded(device->EnumTextureFormats(EnumPixelFormat, info))) return reject("ERROR: Enum textures failed");
  if (!Succeeded(d3d3->EnumZBufferFormats(*info->deviceGuidPtr, EnumPixelFormat, info)))
    return reject("ERROR: Enum zbuffer failed");
  // Without a depth format every open would fail on the depth surface.
  if ((info->foundFormats & FORMAT_FOUND_DEPTH) == 0) return reject("ERROR: No zbuffer format");
  if ((info->foundFormats & (FORMAT_FOUND_8BIT | FORMAT_FOUND_16BIT)) == (FORMAT_FOUND_8BIT | FORMAT_FOUND_16BIT)) {
    info->eightBitEmulated = 0;
    D3DTrace("Card OK.");
  } else {
    D3DTrace("WARNING: No 8bit texture support!!!!!!!");
    info->eightBitEmulated = 1;
    // From here on whoever reads format8 gets a 16-bit format, which is why eightBitEmulated has
    // to be looked at along with it.
    info->format8 = info->format16;
  }
  if (!CanDeviceTexture(info, dd4)) return reject(nullptr);  // it traced why
  ReleaseInterface(device);
  ReleaseInterface(primary);
  ReleaseInterface(d3d3);
  ReleaseInterface(dd4);
  ReleaseInterface(dd);
  D3DTrace("3D device OK\n");
  return 1;
}

// --- object creators -----------------------------------------------------------------------

IDirectDraw* GetDirectDrawInterface(GUID* adapter, int32_t) {
  D3DTrace("GetDirectDrawInterface()");
  IDirectDraw* dd = nullptr;
  if (!Succeeded(DirectDrawCreate(adapter, &dd, nullptr))) {
    D3DTrace("DirectDrawCreate failed");
    return nullptr;
  }
  // Kept whatever the display says: the window close lets go of it.
  D3DDirectDraw = dd;
  DDSURFACEDESC2 mode{};
  mode.dwSize = sizeof mode;
  if (!Succeeded(dd->GetDisplayMode(&mode))) {
    D3DTrace("GetDisplayMode failed");
    return nullptr;
  }
  if ((mode.ddpfPixelFormat.dwFlags & DDPF_RGB) == 0) {
    ShowSorryBox();
    return nullptr;
  }
  // The depth comes from ScreenDepth, not from the mode queried above. A depth such as 8 or 24
  // brings up the message box and fails the open.
  DisplayDepth = ScreenDepth;
  if (DisplayDepth != 16 && DisplayDepth != 32) {
    ShowSorryBox();
    return nullptr;
  }
  return dd;
}

// Another interface of `from` (null gives null), tracing `name` and, on failure, `failure`.
template <typename T>
static T* QueryFace(IDirectDraw4* from, REFIID iid, const char* name, const char* failure) {
  // Null in gives null out, so grSstWinOpen can chain the two queries and test only the last
  // result: without a DirectDraw object both later interfaces are null too.
  D3DTrace(name);
  if (from == nullptr) return nullptr;
  T* face = nullptr;
  if (!Succeeded(from->QueryInterface(iid, reinterpret_cast<void**>(&face)))) {
    D3DTrace(failure);
    return nullptr;
  }
  return face;
}

IDirectDraw4* GetDirectDraw4Interface(IDirectDraw* dd) {
  return QueryFace<IDirectDraw4>(dd, IID_IDirectDraw4, "GetDirectDraw4Interface()",
                                 "QueryInterface(IID_IDirectDraw4) failed");
}

IDirect3D3* GetDirect3D3Interface(IDirectDraw4* dd4) {
  return QueryFace<IDirect3D3>(dd4, IID_IDirect3D3, "GetDirect3D3Interface()", "QueryInterface(IID_IDirect3D2) failed");
}

IDirect3DDevice3* GetDirect3DDevice3Interface(IDirect3D3* d3d3, GUID* device, IDirectDrawSurface4* target) {
  D3DTrace("GetDirect3DDevice3Interface()");
  if (d3d3 == nullptr) return nullptr;
  // What the software device's rasterizer has to say (its workers, their failures) goes to the game's log.
  RasterSetLogSink(WriteDebugLog);
  IDirect3DDevice3* out = nullptr;
  // A missing device GUID counts as a failed creation. The test comes first because the GUID is
  // dereferenced for the call.
  if (device == nullptr || !Succeeded(d3d3->CreateDevice(*device, target, &out, nullptr))) {
    D3DTrace("CreateDevice(3D3) failed");
    return nullptr;
  }
  return out;
}

IDirect3DViewport3* CreateDirect3DViewport(IDirect3D3* d3d3) {
  D3DTrace("CreateDirect3DViewport()");
  if (d3d3 == nullptr) return nullptr;
  IDirect3DViewport3* viewport = nullptr;
  if (!Succeeded(d3d3->CreateViewport(&viewport, nullptr))) {
    D3DTrace("CreateDirect3DViewport failed");
    return nullptr;
  }
  return viewport;
}

int32_t AddDirect3DViewport(IDirect3DDevice3* device, IDirect3DViewport3* viewport, int32_t width, int32_t height) {
  D3DTrace("AddDirect3DViewport()");
  if (device == nullptr || viewport == nullptr) return 0;
  // The viewport has to belong to a device before SetViewport2 will accept its data, so the order
  // of these two calls matters.
  if (!Succeeded(device->AddViewport(viewport))) {
    D3DTrace("AddDirect3DViewport (AddViewport) failed");
    return 0;
  }
  D3DVIEWPORT2 data{};
  data.dwSize = sizeof data;
  data.dwX = 0;
  data.dwY = 0;
  data.dwWidth = static_cast<uint32_t>(width);
  data.dwHeight = static_cast<uint32_t>(height);
  // The clip rectangle uses the same pixel sizes as the viewport, and depth runs from 0 to 1, the
  // range the converted sz values are meant for.
  data.dvClipX = 0.0f;
  data.dvClipY = 0.0f;
  data.dvClipWidth = static_cast<float>(width);
  data.dvClipHeight = static_cast<float>(height);
  data.dvMinZ = 0.0f;
  data.dvMaxZ = 1.0f;
  if (!Succeeded(viewport->SetViewport2(&data))) {
    D3DTrace("AddDirect3DViewport (SetViewport2) failed");
    return 0;
  }
  return 1;
}

IDirectDrawSurface4* CreateDirectDrawSurface(IDirectDraw4* dd4, DDSURFACEDESC2* desc) {
  D3DTrace("CreateDirectDrawSurface()");
  IDirectDrawSurface4* surface = nullptr;
  if (dd4 == nullptr || !Succeeded(dd4->CreateSurface(desc, &surface, nullptr))) {
    D3DTrace("CreateDirectDrawSurface failed");
    return nullptr;
  }
  return surface;
}

int32_t SetDirectDrawDisplayMode(IDirectDraw4* dd4, int32_t width, int32_t height) {
  D3DTrace("SetDirectDrawDisplayMode()");
  // The two zeros leave the refresh rate to the driver and ask for no special mode flags.
  if (dd4 == nullptr || !Succeeded(dd4->SetDisplayMode(static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                                       static_cast<uint32_t>(DisplayDepth), 0, 0))) {
    D3DTrace("SetDisplayMode failed");
    return 0;
  }
  return 1;
}

IDirectDrawClipper* CreateDirectDrawClipper(IDirectDraw4* dd4) {
  D3DTrace("CreateDirectDrawClipper()");
  IDirectDrawClipper* clipper = nullptr;
  if (dd4 == nullptr || !Succeeded(dd4->CreateClipper(0, &clipper, nullptr))) {
    D3DTrace("CreateClipper failed");
    return nullptr;
  }
  return clipper;
}

int32_t AddDirectDrawClipper(IDirectDrawSurface4* surface, IDirectDrawClipper* clipper) {
  D3DTrace("AddDirectDrawClipper()");
  if (surface == nullptr || !Succeeded(surface->SetClipper(clipper))) {
    D3DTrace("SetClipper failed");
    return 0;
  }
  return 1;
}

int32_t AttachDirectDrawSurface(IDirectDrawSurface4* surface, IDirectDrawSurface4* attached) {
  D3DTrace("AttachDirectDrawSurface()");
  if (surface == nullptr || !Succeeded(surface->AddAttachedSurface(attached))) {
    D3DTrace("AddAttachedSurface failed");
    return 0;
  }
  return 1;
}

int32_t CreateZSurface(IDirectDrawSurface4* render, int32_t, int32_t) {
  D3DTrace("CreateZSurface()");
  // The depth surface takes its size from the render surface itself, not from the unnamed
  // parameters, because Direct3D needs the two to match.
  DDSURFACEDESC2 render_desc{};
  render_desc.dwSize = sizeof render_desc;
  if (render == nullptr || D3DInfo == nullptr || !Succeeded(render->GetSurfaceDesc(&render_desc))) {
    D3DTrace("AttachSurface(zbuffer) failed");
    return 0;
  }
  DDSURFACEDESC2 desc =
      SurfaceDesc(DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT, DDSCAPS_ZBUFFER | SurfaceMemory());
  desc.dwWidth = render_desc.dwWidth;
  desc.dwHeight = render_desc.dwHeight;
  desc.ddpfPixelFormat = D3DInfo->formatDepth;
  // Stored in the global before it is attached, so if attaching fails the window close still
  // releases it.
  D3DDepthSurface = CreateDirectDrawSurface(D3DDirectDraw4, &desc);
  if (D3DDepthSurface == nullptr || !AttachDirectDrawSurface(render, D3DDepthSurface)) {
    D3DTrace("AttachSurface(zbuffer) failed");
    return 0;
  }
  return 1;
}

// --- surface sets, recovery, the scene ----------------------------------------------------------

int32_t CreateFlipSurfaces(int32_t, int32_t) {
  // No size is given: a flip chain takes that of the current display mode, so the mode must be set
  // first. The parameters are not used.
  DDSURFACEDESC2 desc = SurfaceDesc(DDSD_CAPS | DDSD_BACKBUFFERCOUNT, DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP |
                                                                          DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE);
  // Back buffers are counted without the front one, so 2 means three buffers in all.
  desc.dwBackBufferCount = TripleBufferOption ? 2 : 1;
  D3DPrimarySurface = CreateDirectDrawSurface(D3DDirectDraw4, &desc);
  if (D3DPrimarySurface == nullptr) {
    D3DTrace("CreatePrimarySurface failed");
    return 0;
  }
  DDSCAPS2 back{DDSCAPS_BACKBUFFER, 0, 0, 0};
  // GetAttachedSurface adds a reference to the back buffer, so D3DRenderSurface is released on its
  // own, separately from the primary surface.
  if (!Succeeded(D3DPrimarySurface->GetAttachedSurface(&back, &D3DRenderSurface))) {
    D3DTrace("CreateRenderSurface failed");
    ReleaseInterface(D3DPrimarySurface);
    return 0;
  }
  return 1;
}

int32_t CreateWindowSurfaces(int32_t width, int32_t height) {
  // In a window the game renders to an offscreen surface of the client size, and the clipper on
  // the primary confines copies to the screen. A failure part way leaves the finished objects in
  // their globals for grSstWinClose.
  DDSURFACEDESC2 primary = SurfaceDesc(DDSD_CAPS, DDSCAPS_PRIMARYSURFACE);
  D3DPrimarySurface = CreateDirectDrawSurface(D3DDirectDraw4, &primary);
  if (D3DPrimarySurface == nullptr) return 0;
  DDSURFACEDESC2 render =
      SurfaceDesc(DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | SurfaceMemory());
  render.dwWidth = static_cast<uint32_t>(width);
  render.dwHeight = static_cast<uint32_t>(height);
  D3DRenderSurface = CreateDirectDrawSurface(D3DDirectDraw4, &render);
  if (D3DRenderSurface == nullptr) return 0;
  D3DClipper = CreateDirectDrawClipper(D3DDirectDraw4);
  if (D3DClipper == nullptr) return 0;
  return AddDirectDrawClipper(D3DPrimarySurface, D3DClipper);
}

void RestoreLostSurfaces() {
  IDirectDrawSurface4* const surfaces[] = {D3DPrimarySurface, D3DRenderSurface, D3DDepthSurface};
  for (IDirectDrawSurface4* s : surfaces) {
    if (s == nullptr || s->IsLost() != DDERR_SURFACELOST) continue;
    // A surface that cannot come back because the display mode changed only triggers the mode
    // reset; it is not tried again in this pass and waits for the next call.
    if (s->Restore() == DDERR_WRONGMODE) ResetDisplayMode();
  }
}

void ResetDisplayMode() {
  // In a window the desktop owns the mode, so nothing is changed. In full screen the size comes
  // from D3DScreenWidth and D3DScreenHeight, which are filled in only once an open has got
  // through.
  if (!D3DFullScreen) return;
  DDShowWindowMaximised(D3DWindow);
  SetDirectDrawDisplayMode(D3DDirectDraw4, D3DScreenWidth, D3DScreenHeight);
}

void SetDefaultRenderStates() {
  if (D3DDevice == nullptr) return;
  // The device draws only through a current viewport, so this comes before any drawing, and the
  // viewport must already have been added to the device.
  D3DDevice->SetCurrentViewport(D3DViewport);
  struct State {
    D3DRENDERSTATETYPE state;
    uint32_t value;
  };
  static constexpr State kStates[] = {
      {D3DRENDERSTATE_ZENABLE, D3DZB_TRUE},         {D3DRENDERSTATE_ZWRITEENABLE, 1},
      {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL},     {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST}, {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST},
      {D3DRENDERSTATE_ALPHABLENDENABLE, 0},         {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID},
      {D3DRENDERSTATE_DITHERENABLE, 1},             {D3DRENDERSTATE_SPECULARENABLE, 0},
      {D3DRENDERSTATE_ANTIALIAS, D3DANTIALIAS_NONE}, {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
      {D3DRENDERSTATE_ALPHAREF, 0},                 {D3DRENDERSTATE_SUBPIXEL, 1},
  };
  for (const State& s : kStates) D3DDevice->SetRenderState(s.state, s.value);
  // The colour is the texel times the vertex colour, which is also the op the triangle flush saves
  // and restores around its untextured bucket.
  D3DDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  D3DDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  D3DDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // Alpha comes from the texture alone. The vertex converters write alpha 0, so modulating with it
  // would make every textured pixel's alpha 0.
  D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  D3DDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  // A disabled stage ends the chain, so only stage 0 takes part.
  D3DDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void BeginD3DScene() {
  // Does nothing until D3DWindowOpen is set, so grSstWinOpen must raise that flag before anything
  // it calls can start a scene.
  if (D3DWindowOpen && D3DDevice != nullptr) D3DDevice->BeginScene();
}

void EndD3DScene() {
  if (D3DWindowOpen && D3DDevice != nullptr) D3DDevice->EndScene();
}

// --- the Glide calls of the device side ----------------------------------------------------------

namespace d3d {

void grGlideInit() {
  // Fills the shared palette with a grey ramp, so index 100 is the grey 100, 100, 100 until a
  // palette is loaded over it.
  for (int i = 0; i < 256; ++i) {
    const uint8_t v = static_cast<uint8_t>(i);
    SharedPalette[i] = PALETTEENTRY{v, v, v, 2};
  }
  DepthBias = 0.0f;
}

void grGlideShutdown() { grSstWinClose(); }

FxBool grSstQueryHardware(GrHwConfiguration* config) {
  // The answer is a fixed board description that does not depend on the selected device. A null
  // pointer is accepted and still reports success.
  if (config != nullptr) {
    *config = GrHwConfiguration{};
    config->num_sst = 1;
    config->SSTs[0].type = GR_SSTTYPE_VOODOO;
    GrVoodooConfig_t& board = config->SSTs[0].sstBoard.VoodooConfig;
    board.fbRam = 2;
    board.fbiRev = 2;
    board.nTexelfx = 1;
    board.sliDetect = FXFALSE;
    board.tmuConfig[0].tmuRev = 1;
    board.tmuConfig[0].tmuRam = 2;
  }
  return FXTRUE;
}

FxBool grSstQueryBoards(GrHwConfiguration* config) { return QueryGlideHardware(config); }

// Both sizes are 0 while no window is open.
FxU32 grSstScreenWidth() { return static_cast<FxU32>(D3DScreenWidth); }
FxU32 grSstScreenHeight() { return static_cast<FxU32>(D3DScreenHeight); }

void grGlideGetVersion(char version[80]) {
  if (version != nullptr) std::snprintf(version, 80, "%s", "2.43 (D3D)");
}

FxBool grSstWinOpen(WindowHandle window, GrScreenResolution_t resolution, GrScreenRefresh_t, GrColorFormat_t,
                    GrOriginLocation_t, int, int) {
  // A second open would overwrite the interface globals and lose the references they hold, so the
  // old set is released first.
  if (D3DWindowOpen) {
    D3DTrace("WARNING: Hardware already allocated... freeing first");
    grSstWinClose();
  }
  D3DWindow = window != nullptr ? window : DDGetActiveWindow();
  if (resolution == GR_RESOLUTION_NONE) {
    D3DFullScreen = 0;
  } else {
    DDShowWindowMaximised(D3DWindow);
    D3DFullScreen = 1;
  }
  // After Free3DDevices the list is gone: nothing can open.
  if (SelectedD3DDevice < 0 || SelectedD3DDevice >= Device3DCount) return FailOpen();
  // Only borrowed: the info belongs to Device3DList, and the window close does not free it.
  D3DInfo = Device3DList[SelectedD3DDevice].info;
  if (D3DInfo == nullptr) return FailOpen();

  // A refused display (the "Sorry!" box) gives no DirectDraw object, and so no interfaces.
  IDirectDraw* dd = GetDirectDrawInterface(D3DInfo->adapterGuidPtr, D3DFullScreen);
  D3DDirectDraw4 = GetDirectDraw4Interface(dd);
  D3DDirect3D = GetDirect3D3Interface(D3DDirectDraw4);
  if (D3DDirect3D == nullptr) return FailOpen();

  int32_t width = 0, height = 0;
  if (D3DFullScreen) {
    // DirectDraw allows the mode change and the flip chain only at the exclusive level, so level,
    // mode and surfaces follow in this order.
    if (!Succeeded(D3DDirectDraw4->SetCooperativeLevel(D3DWindow, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)))
      return FailOpen();
    if (!FullScreenSize(resolution, &width, &height)) return FailOpen();
    if (!SetDirectDrawDisplayMode(D3DDirectDraw4, width, height)) return FailOpen();
    if (!CreateFlipSurfaces(width, height)) return FailOpen();
  } else {
    if (!Succeeded(D3DDirectDraw4->SetCooperativeLevel(D3DWindow, DDSCL_NORMAL))) return FailOpen();
    RECT client{};
    // A client rectangle starts at 0, 0, so right and bottom are the width and height. A minimised
    // window has an empty one, which fails the open.
    if (!DDGetClientRect(D3DWindow, &client) || client.right <= 0 || client.bottom <= 0) return FailOpen();
    width = client.right;
    height = client.bottom;
    if (!CreateWindowSurfaces(width, height)) return FailOpen();
  }
  // The depth surface must hang on the render surface before the device is created on it, or the
  // device would start without a depth buffer.
  if (!CreateZSurface(D3DRenderSurface, width, height)) return FailOpen();
  D3DDevice = GetDirect3DDevice3Interface(D3DDirect3D, D3DInfo->deviceGuidPtr, D3DRenderSurface);
  if (D3DDevice == nullptr) return FailOpen();

  const D3DPRIMCAPS& tri = D3DInfo->hardwareDesc.dpcTriCaps;
  const D3DPRIMCAPS& line = D3DInfo->hardwareDesc.dpcLineCaps;
  DeviceCapBits = DEVICE_CAP_ALWAYS;
  if (tri.dwDestBlendCaps & D3DPBLENDCAPS_SRCALPHA) DeviceCapBits |= DEVICE_CAP_DEST_SRCALPHA;
  if (tri.dwDestBlendCaps & D3DPBLENDCAPS_INVSRCCOLOR) DeviceCapBits |= DEVICE_CAP_DEST_INVSRCCOLOR;
  if (tri.dwDestBlendCaps & D3DPBLENDCAPS_ONE) DeviceCapBits |= DEVICE_CAP_DEST_ONE;
  // Needs the capability for triangles and lines alike, because both are drawn with the same depth
  // setting; the blend bits look at triangles only.
  if ((tri.dwRasterCaps & D3DPRASTERCAPS_WBUFFER) && (line.dwRasterCaps & D3DPRASTERCAPS_WBUFFER))
    DeviceCapBits |= DEVICE_CAP_WBUFFER;
  if (tri.dwSrcBlendCaps & D3DPBLENDCAPS_DESTCOLOR) DeviceCapBits |= DEVICE_CAP_SRC_DESTCOLOR;

  D3DViewport = CreateDirect3DViewport(D3DDirect3D);
  if (D3DViewport == nullptr || !AddDirect3DViewport(D3DDevice, D3DViewport, width, height)) return FailOpen();
  // The user's option outranks what the check found, but only for this window: the device's own
  // record is not changed. It is settled before CreateTexturePages runs.
  if (NoEightBitOption) {
    EightBitEmulated = 1;
    D3DTrace("User requested no 8bit support");
  } else {
    EightBitEmulated = D3DInfo->eightBitEmulated;
  }
  if (!CreateTexturePages()) return FailOpen();
  SetDefaultRenderStates();
  ResetRenderStateRecords();

  D3DClipRect[0] = 0;
  D3DClipRect[1] = 0;
  D3DClipRect[2] = width;
  D3DClipRect[3] = height;
  D3DScreenWidth = width;
  D3DScreenHeight = height;
  // The flag goes up only when everything exists, and before the clears and swaps below, since
  // scene calls are ignored while it is 0.
  D3DWindowOpen = 1;
  // Both buffers start cleared, and a scene is open.
  for (int pass = 0; pass < 2; ++pass) {
    GlideTable.grBufferClear(0, 0, 0xFFFF);
    GlideTable.grBufferSwap(0);
  }
  return FXTRUE;
}

void grSstWinClose() {
  // Triangles still batched belong to the device that goes.
  DiscardTriangleBatches();
  // Needs both the device and the open flag, so it runs before the releases and before the flag is
  // cleared; later it would do nothing and leave the scene open.
  EndD3DScene();
  // Objects go in the reverse of their dependence: textures, viewport and device first, then the
  // surfaces, then the interfaces that made them. ReleaseInterface skips the null ones, so this
  // also works after an open that stopped half way.
  ReleaseTexturePages();
  ReleaseInterface(D3DViewport);
  ReleaseInterface(D3DDevice);
  ReleaseInterface(D3DClipper);
  ReleaseInterface(D3DDepthSurface);
  ReleaseInterface(D3DRenderSurface);
  ReleaseInterface(D3DPrimarySurface);
  ReleaseInterface(D3DDirect3D);
  // Leaving exclusive mode gives the desktop its display mode back. It needs the interface, the
  // window handle and the full-screen flag, so all three are cleared only afterwards.
  if (D3DDirectDraw4 != nullptr && D3DFullScreen) D3DDirectDraw4->SetCooperativeLevel(D3DWindow, DDSCL_NORMAL);
  ReleaseInterface(D3DDirectDraw4);
  ReleaseInterface(D3DDirectDraw);
  D3DScreenWidth = 0;
  D3DScreenHeight = 0;
  for (int32_t& v : D3DClipRect) v = 0;
  D3DWindow = nullptr;
  D3DWindowOpen = 0;
  D3DFullScreen = 0;
}

}  // namespace d3d
