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
// Its exports are the Glide recorder's (glide_recorder.h): what the game calls
// through a table filled from it is in Recorder().calls, and a call the
// recorder does not know is recorded as "unused".
struct FakeGlideLibrary {
  bool present = true;
  bool decorated = false;
  std::set<std::string> missing;
  int opens = 0;   // successful and failed attempts
  int closes = 0;
};
FakeGlideLibrary& FakeGlide();
// Puts the fake in place of the system's loader, with an empty record and a
// lock of 64 bytes, 2048 bytes a row.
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
