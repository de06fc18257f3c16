// A Glide library stand-in for the screen tests: GlideTable filled with
// recorders of the calls the frame layer and the texture cache make, as if the
// Glide back end ran.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/glide.h"

namespace screen_test {

struct RecordingGlide {
  std::vector<std::string> calls;  // "name(arg,arg,...)" in order
  FxBool open_result = FXTRUE;     // what grSstWinOpen answers
  FxBool query_result = FXTRUE;    // what grSstQueryHardware answers
  FxU32 max_address = 0x3FFFF8;    // what grTexMaxAddress answers for unit 0
  GrVertex line[2] = {};           // the last line's vertices
  std::vector<const void*> downloaded_palettes;  // grTexDownloadTable's data, in order
  struct Download {
    FxU32 start;
    GrTextureFormat_t format;
    const void* data;
  };
  std::vector<Download> downloads;  // grTexDownloadMipMap, in order
};

// Installs the recorders (every other entry does nothing) with the Glide back
// end marked active; returns the recording, emptied.
RecordingGlide& InstallRecordingGlide();
RecordingGlide& Recording();
// The calls recorded so far, and empties the record.
std::vector<std::string> TakeCalls();
// A call as the recording writes it: Call("grClipWindow", {0, 0, 640, 480}).
std::string Call(const char* name, std::initializer_list<double> args = {});

}  // namespace screen_test
