#include "support/engine_fakes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/d3d/device.h"
#include "engine/glideload.h"
#include "platform/display/ddraw_testing.h"
#include "platform/glide/glidelib.h"
#include "platform/glide/glidelib_testing.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"

namespace engine_test {

namespace {

std::vector<std::string> g_traces;
std::vector<std::string> g_boxes;

void OnTrace(const char* text) { g_traces.emplace_back(text); }
void OnBox(const char* caption, const char* text, uint32_t) { g_boxes.push_back(std::string(caption) + "|" + text); }

FakeGlideLibrary& Fake() {
  static FakeGlideLibrary fake;
  return fake;
}

void Record(const char* name) { Fake().calls.emplace_back(name); }

// The calls the tests make through a Glide-filled table, with their real signatures.
void FakeGlideInit() { Record("grGlideInit"); }
void FakeGlideShutdown() { Record("grGlideShutdown"); }
FxBool FakeQueryHardware(GrHwConfiguration* config) {
  Record("grSstQueryHardware");
  if (config != nullptr) config->num_sst = 1;
  return FXTRUE;
}
FxBool FakeWinOpen(WindowHandle, GrScreenResolution_t resolution, GrScreenRefresh_t, GrColorFormat_t,
                   GrOriginLocation_t origin, int, int) {
  Record("grSstWinOpen");
  Fake().open_resolution = resolution;
  Fake().open_origin = origin;
  return FXTRUE;
}
void FakeWinClose() { Record("grSstWinClose"); }
FxBool FakeControl(FxU32 code) {
  Record("grSstControl");
  Fake().control_code = code;
  return FXTRUE;
}
FxBool FakeLfbLock(GrLock_t type, GrBuffer_t buffer, GrLfbWriteMode_t mode, GrOriginLocation_t origin, FxBool,
                   GrLfbInfo_t* info) {
  Record("grLfbLock");
  FakeGlideLibrary& f = Fake();
  f.lock_type = type;
  f.lock_buffer = buffer;
  f.lock_mode = mode;
  f.lock_origin = origin;
  info->lfbPtr = f.lock_memory;
  info->strideInBytes = 2048;
  info->writeMode = mode;
  info->origin = origin;
  return FXTRUE;
}
FxBool FakeLfbUnlock(GrLock_t, GrBuffer_t) {
  Record("grLfbUnlock");
  return FXTRUE;
}
void FakeDownloadMipMap(GrChipID_t, FxU32, FxU32, GrTexInfo*) { Record("grTexDownloadMipMap"); }
void FakeDownloadTable(GrChipID_t, GrTexTable_t, void* data) {
  Record("grTexDownloadTable");
  Fake().table_data = data;
}
FxU32 FakeTexMaxAddress(GrChipID_t) { return 0x3FFFF8; }
// Every other export: never called by the tests.
void FakeUnused() { Record("unused"); }

struct NamedAddress {
  const char* name;
  void* address;
};

void* Address(const std::string& name) {
  static const NamedAddress kCalls[] = {
      {"grGlideInit", reinterpret_cast<void*>(&FakeGlideInit)},
      {"grGlideShutdown", reinterpret_cast<void*>(&FakeGlideShutdown)},
      {"grSstQueryHardware", reinterpret_cast<void*>(&FakeQueryHardware)},
      {"grSstWinOpen", reinterpret_cast<void*>(&FakeWinOpen)},
      {"grSstWinClose", reinterpret_cast<void*>(&FakeWinClose)},
      {"grSstControl", reinterpret_cast<void*>(&FakeControl)},
      {"grLfbLock", reinterpret_cast<void*>(&FakeLfbLock)},
      {"grLfbUnlock", reinterpret_cast<void*>(&FakeLfbUnlock)},
      {"grTexDownloadMipMap", reinterpret_cast<void*>(&FakeDownloadMipMap)},
      {"grTexDownloadTable", reinterpret_cast<void*>(&FakeDownloadTable)},
      {"grTexMaxAddress", reinterpret_cast<void*>(&FakeTexMaxAddress)},
  };
  for (const NamedAddress& c : kCalls)
    if (name == c.name) return c.address;
  return reinterpret_cast<void*>(&FakeUnused);
}

int g_handle_storage = 0;

GlideLibrary FakeOpen(const char*) {
  ++Fake().opens;
  return Fake().present ? reinterpret_cast<GlideLibrary>(&g_handle_storage) : nullptr;
}

void* FakeFind(GlideLibrary, const char* name) { return FakeGlideAddress(name); }

void FakeClose(GlideLibrary) { ++Fake().closes; }

const GlideLibraryLoader kFakeLoader = {FakeOpen, FakeFind, FakeClose};

}  // namespace

void CaptureTraces() {
  g_traces.clear();
  SetD3DTraceHook(OnTrace);
}
const std::vector<std::string>& Traces() { return g_traces; }
bool Traced(const std::string& text) { return TraceCount(text) > 0; }
int TraceCount(const std::string& text) {
  return static_cast<int>(std::count(g_traces.begin(), g_traces.end(), text));
}

void CaptureMessageBoxes() {
  g_boxes.clear();
  SetMessageBoxListener(OnBox);
}
const std::vector<std::string>& MessageBoxes() { return g_boxes; }

FakeGlideLibrary& FakeGlide() { return Fake(); }

void UseFakeGlideLibrary() { SetGlideLibraryLoader(&kFakeLoader); }

void* FakeGlideAddress(const std::string& name) {
  for (int32_t i = 0; i < GLIDE_LIBRARY_CALLS; ++i) {
    const std::string plain = GlideCallName(i);
    char decorated[64];
    GlideDecoratedName(i, decorated, sizeof decorated);
    const std::string wanted = Fake().decorated ? decorated : plain;
    if (name != wanted) continue;
    return Fake().missing.count(plain) != 0 ? nullptr : Address(plain);
  }
  return nullptr;
}

void* TableEntry(int index) {
  void* p = nullptr;
  std::memcpy(&p, reinterpret_cast<const unsigned char*>(&GlideTable) + index * sizeof(void*), sizeof p);
  return p;
}

WindowHandle TestWindow() {
  static WindowHandle window = nullptr;
  if (window != nullptr && GetWindowClientSize(window, nullptr, nullptr)) return window;
  WindowClassInfo info = {};
  info.procedure = DefaultWindowProc;
  info.class_name = "EngineTest";
  RegisterWindowClass(info);  // already there when the window is opened again
  window = CreatePopupWindow("EngineTest", "engine", 0, 0, 640, 480, GetProgramInstance());
  return window;
}

GUID GuidNumbered(uint32_t n) { return GUID{0x51000000u + n, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}}; }

DDTestDevice DeviceNumbered(uint32_t n) {
  DDTestDevice d = DDStandardDevice();
  d.guid = GuidNumbered(n);
  d.name = "Device " + std::to_string(n);
  d.description = "Test device " + std::to_string(n);
  return d;
}

DDTestAdapter AdapterWith(std::vector<DDTestDevice> devices, const char* description, bool is_default,
                          uint32_t guid_number) {
  DDTestAdapter a = DDStandardAdapter();
  a.devices = std::move(devices);
  a.description = description;
  a.is_default = is_default ? 1 : 0;
  a.guid = GuidNumbered(1000 + guid_number);
  return a;
}

}  // namespace engine_test
