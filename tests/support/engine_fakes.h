// Shared helpers of the engine tests: a capture of the Direct3D trace, an
// in-process Glide library, device descriptions for the display layer.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/glide.h"
#include "platform/display/ddraw.h"
#include "platform/display/ddraw_testing.h"

namespace engine_test {

// Every D3DTrace text from now on.
void CaptureTraces();
const std::vector<std::string>& Traces();
bool Traced(const std::string& text);
int TraceCount(const std::string& text);

// Message boxes shown from now on, as "caption|text".
void CaptureMessageBoxes();
const std::vector<std::string>& MessageBoxes();

// A Glide library that lives in the test process. It opens under any name
// unless `present` is false; it exports every Glide call by its plain name
// (or, with `decorated`, by "_name@bytes" only) except those in `missing`.
struct FakeGlideLibrary {
  bool present = true;
  bool decorated = false;
  std::set<std::string> missing;
  int opens = 0;   // successful and failed attempts
  int closes = 0;
  std::vector<std::string> calls;  // the calls made to it, in order
  // Arguments of the last calls that have some.
  int32_t lock_type = -1, lock_buffer = -1, lock_mode = -1, lock_origin = -1;
  int32_t open_resolution = -1, open_origin = -1;
  uint32_t control_code = 0;
  const void* table_data = nullptr;
  uint8_t lock_memory[64] = {};
};
FakeGlideLibrary& FakeGlide();
// Puts the fake in place of the system's loader.
void UseFakeGlideLibrary();
// What the fake exports under `name` (null when nothing).
void* FakeGlideAddress(const std::string& name);

// Entry `index` of GlideTable as an address.
void* TableEntry(int index);

// The main window, opened on first use with a 640 x 480 client area at the
// desktop's top-left (and the focus); the same window on every later call.
WindowHandle TestWindow();

// The layer's standard device with its own GUID and name.
DDTestDevice DeviceNumbered(uint32_t n);
GUID GuidNumbered(uint32_t n);
// An adapter holding `devices` (default: the primary display).
DDTestAdapter AdapterWith(std::vector<DDTestDevice> devices, const char* description = "Test adapter",
                          bool is_default = true, uint32_t guid_number = 0);

}  // namespace engine_test
