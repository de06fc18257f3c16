// The one recording Glide table of the tests: every Glide call the game makes
// is kept in order with its arguments, its vertices and the pointer it was
// handed, and the calls that answer (the hardware query, the window, the lock,
// the texture memory bounds) answer what the test sets. It fills GlideTable
// directly, stands behind the Glide back end as if a library were loaded, or
// serves as the exports of the fake Glide library (engine_fakes.h).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/glide.h"
#include "world/textures.h"

namespace glide_recorder {

using Args = std::vector<double>;

struct GlideCall {
  std::string name;
  Args args;                       // the numeric arguments, in order
  std::vector<GrVertex> vertices;  // the vertices handed over
  const void* data = nullptr;      // the pointer handed over: texels, a table, a texture description
  // "name(a,b,...)", each argument as %.9g.
  std::string Text() const;
};

struct GlideRecorder {
  std::vector<GlideCall> calls;
  // What the answering calls answer.
  FxBool open_result = FXTRUE;   // grSstWinOpen
  FxBool query_result = FXTRUE;  // grSstQueryHardware (one board when it succeeds)
  FxU32 max_address = 0x3FFFF8;  // grTexMaxAddress of unit 0
  // What grLfbLock hands out, unless lock_fails.
  std::vector<uint8_t> lock_memory;
  uint32_t lock_stride = 0;
  bool lock_fails = false;
  int locks = 0, unlocks = 0;
  // Kept apart from `calls`, which TakeCalls empties: the texture downloads and
  // the palette tables in order, and the last line's two vertices.
  struct Download {
    FxU32 start;
    GrTextureFormat_t format;
    const void* data;
  };
  std::vector<Download> downloads;
  std::vector<const void*> downloaded_palettes;
  GrVertex line[2] = {};
};

GlideRecorder& Recorder();

// Fills `table` with the recorder's entries (the others are left as they are).
void FillRecorderEntries(GlideCallTable* table);
// GlideTable back to idle, then the recorder's entries; the record emptied and
// the shared state caches set to "send everything", as the 3D screen leaves
// them when it opens.
void InstallGlideRecorder();
// As InstallGlideRecorder, with the Glide back end marked active, as if the
// recorder were the loaded library: the wrappers call through it.
void RecordGlideBackEnd();
// The recorder on a screen of w x h at full view size: on the Glide back end
// (glide 1) or the Direct3D one (0, no back end active).
void UseRecordedScreen(int32_t glide, int32_t w, int32_t h);

// The calls so far as texts, and empties the record.
std::vector<std::string> TakeCalls();
// A call as the record writes it: Call("grClipWindow", {0, 0, 640, 480}).
std::string Call(const char* name, std::initializer_list<double> args = {});
std::vector<std::string> CallNames();
std::vector<GlideCall> CallsNamed(const std::string& name);
void ClearCalls();

// A texture area as the level file holds it.
TextureArea MakeArea(const char* name, uint8_t page, uint8_t x, uint8_t y, uint8_t w, uint8_t h);

}  // namespace glide_recorder
