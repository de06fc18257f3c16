/*
 * Lets engine tests run against a Glide library, trace hook and message box listener that live in
 * the test process. UseFakeGlideLibrary installs a loader whose lookups end in FakeGlideAddress,
 * which matches a name to a call index and hands out the recorder's entry at that index. Captured
 * texts and the fake's settings are held in static storage, so they last from one test to the next
 * until something resets them. The window and device helpers build on the platform layer's own
 * test types.
 */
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
#include "support/glide_recorder.h"

namespace engine_test {

namespace {

std::vector<std::string> g_traces;
std::vector<std::string> g_boxes;

void OnTrace(const char* text) { g_traces.emplace_back(text); }
void OnBox(const char* caption, const char* text, uint32_t) { g_boxes.push_back(std::string(caption) + "|" + text); }

// UseFakeGlideLibrary does not reset this object: `present`, `missing` and the counters keep their
// values until a test assigns them.
FakeGlideLibrary& Fake() {
  static FakeGlideLibrary fake;
  return fake;
}

// Entry `index` of a call table as an address.
void* EntryOf(const GlideCallTable& table, int index) {
  // Reads the table as a row of pointers, so entry 3 lies 3 * sizeof(void*) bytes in. The index is
  // not checked and must lie inside the table. Copying the bytes avoids reading a function pointer
  // through an object pointer type.
  void* p = nullptr;
  std::memcpy(&p, reinterpret_cast<const unsigned char*>(&table) + index * sizeof(void*), sizeof p);
  return p;
}

// Every export the recorder does not fill: never called by the tests, and seen if one is.
void FakeUnused() { glide_recorder::Recorder().calls.push_back({"unused", {}, {}, nullptr}); }

// The recorder's entries, as the library's exports.
const GlideCallTable& RecorderExports() {
  // Entries the recorder does not fill stay null here, which is how FakeGlideAddress recognises
  // them.
  static const GlideCallTable table = [] {
    GlideCallTable t{};
    glide_recorder::FillRecorderEntries(&t);
    return t;
  }();
  return table;
}

// Only its address matters, as a handle that is not null.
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
  // Counts whole texts that are equal, not texts that contain the argument.
  return static_cast<int>(std::count(g_traces.begin(), g_traces.end(), text));
}

void CaptureMessageBoxes() {
  g_boxes.clear();
  SetMessageBoxListener(OnBox);
}
const std::vector<std::string>& MessageBoxes() { return g_boxes; }

FakeGlideLibrary& FakeGlide() { return Fake(); }

void UseFakeGlideLibrary() {
  glide_recorder::Recorder() = glide_recorder::GlideRecorder{};
  // The stride is far larger than the memory: row 1 would start at byte 2048, so only the first 64
  // bytes of row 0 may be touched.
  glide_recorder::Recorder().lock_memory.assign(64, 0);
  glide_recorder::Recorder().lock_stride = 2048;
  SetGlideLibraryLoader(&kFakeLoader);
}

void* FakeGlideAddress(const std::string& name) {
  for (int32_t i = 0; i < GLIDE_LIBRARY_CALLS; ++i) {
    const std::string plain = GlideCallName(i);
    char decorated[64];
    GlideDecoratedName(i, decorated, sizeof decorated);
    const std::string wanted = Fake().decorated ? decorated : plain;
    if (name != wanted) continue;
    // `missing` holds plain names even when the exports are decorated.
    if (Fake().missing.count(plain) != 0) return nullptr;
    void* entry = EntryOf(RecorderExports(), i);
    // Returning an address rather than null keeps the export present, and a call through it shows
    // up as "unused".
    return entry != nullptr ? entry : reinterpret_cast<void*>(&FakeUnused);
  }
  return nullptr;
}

void* TableEntry(int index) { return EntryOf(GlideTable, index); }

WindowHandle TestWindow() {
  static WindowHandle window = nullptr;
  // The size query doubles as a check that the window still exists; if it was closed, a new one is
  // made.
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
  // The offset keeps adapters apart from devices numbered below 1000: guid_number 0 gives a first
  // field of 0x510003E8.
  a.guid = GuidNumbered(1000 + guid_number);
  return a;
}

}  // namespace engine_test
