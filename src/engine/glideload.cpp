#include "engine/glideload.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "core/debuglog.h"
#include "engine/backend3d.h"
#include "engine/glide.h"

GlideLibrary GlideLibraryHandle = nullptr;
int32_t GlideLibraryLoaded = 0;

namespace {

struct GlideExport {
  const char* name;
  int32_t bytes;   // size of the arguments, for the decorated name
  int32_t called;  // 1: the game makes this call, so a library must have it
  size_t offset;   // of the entry in GlideCallTable
};

#define GLIDE_EXPORT_ROW(name, bytes, called) {#name, bytes, called, offsetof(GlideCallTable, name)},
constexpr GlideExport kExports[] = {GLIDE_LIBRARY_CALL_LIST(GLIDE_EXPORT_ROW)};
#undef GLIDE_EXPORT_ROW
static_assert(sizeof kExports / sizeof kExports[0] == GLIDE_LIBRARY_CALLS);

#define GLIDE_VARIANT_ROW(name) {#name, 0, 0, offsetof(GlideCallTable, name)},
constexpr GlideExport kVariants[] = {GLIDE_DEPTH_VARIANT_LIST(GLIDE_VARIANT_ROW)};
#undef GLIDE_VARIANT_ROW
static_assert(sizeof kVariants / sizeof kVariants[0] == GLIDE_TABLE_SIZE - GLIDE_LIBRARY_CALLS);

constexpr bool InTableOrder() {
  for (int i = 0; i < GLIDE_LIBRARY_CALLS; ++i)
    if (kExports[i].offset != static_cast<size_t>(i) * sizeof(void (*)())) return false;
  for (int i = 0; i < GLIDE_TABLE_SIZE - GLIDE_LIBRARY_CALLS; ++i)
    if (kVariants[i].offset != static_cast<size_t>(GLIDE_LIBRARY_CALLS + i) * sizeof(void (*)())) return false;
  return true;
}
static_assert(InTableOrder(), "the export list must follow the table");

// The entry's address: by its plain name, as Linux libraries export it, else
// by the decorated name.
void* FindExport(GlideLibrary library, int32_t index) {
  void* address = FindGlideExport(library, kExports[index].name);
  char decorated[64];
  if (address == nullptr && GlideDecoratedName(index, decorated, sizeof decorated))
    address = FindGlideExport(library, decorated);
  return address;
}

void SetEntry(size_t offset, void* address) {
  std::memcpy(reinterpret_cast<unsigned char*>(&GlideTable) + offset, &address, sizeof address);
}

}  // namespace

const char* GlideCallName(int32_t index) {
  if (index >= 0 && index < GLIDE_LIBRARY_CALLS) return kExports[index].name;
  if (index >= GLIDE_LIBRARY_CALLS && index < GLIDE_TABLE_SIZE) return kVariants[index - GLIDE_LIBRARY_CALLS].name;
  return nullptr;
}

bool GlideDecoratedName(int32_t index, char* buffer, int32_t size) {
  if (index < 0 || index >= GLIDE_LIBRARY_CALLS || buffer == nullptr || size <= 0) return false;
  int n = std::snprintf(buffer, static_cast<size_t>(size), "_%s@%d", kExports[index].name, kExports[index].bytes);
  return n > 0 && n < size;
}

int32_t LoadGlideLibrary() {
  const char* name = GlideLibraryName();
  GlideLibrary library = OpenGlideLibrary(name);
  if (library == nullptr) {
    // No library is no message; one that is there and refused says why in the log.
    if (const char* problem = GlideLibraryProblem()) WriteDebugLogF("Glide library refused: %s", problem);
    return 0;
  }
  // A missing call the game makes would be a null call later on: such a
  // library is not offered at all.
  for (int32_t i = 0; i < GLIDE_LIBRARY_CALLS; ++i) {
    if (kExports[i].called && FindExport(library, i) == nullptr) {
      WriteDebugLogF("Glide library %s lacks %s", name, kExports[i].name);
      CloseGlideLibrary(library);
      return 0;
    }
  }
  GlideLibraryHandle = library;
  return 1;
}

int32_t AddGlideDevice() {
  if (Device3DCount >= MAX_3D_DEVICES) return GlideLibraryLoaded;
  if (!GlideLibraryLoaded) GlideLibraryLoaded = LoadGlideLibrary();
  if (!GlideLibraryLoaded) return 0;
  Device3D& entry = Device3DList[Device3DCount];
  entry = Device3D{};
  std::snprintf(entry.adapterName, sizeof entry.adapterName, "%s", "3Dfx");
  std::snprintf(entry.deviceName, sizeof entry.deviceName, "%s", "Glide 2.x");
  entry.kind = DEVICE3D_GLIDE;
  entry.eightBitTextures = 0;
  entry.info = nullptr;
  Device3DCount += 1;
  return 1;
}

int32_t LoadGlideFunctions() {
  if (!GlideLibraryLoaded || GlideLibraryHandle == nullptr) return 0;
  for (int32_t i = 0; i < GLIDE_LIBRARY_CALLS; ++i) SetEntry(kExports[i].offset, FindExport(GlideLibraryHandle, i));
  for (const GlideExport& v : kVariants) SetEntry(v.offset, nullptr);
  return 1;
}

void FreeGlideLibrary() {
  if (GlideLibraryHandle == nullptr) return;
  CloseGlideLibrary(GlideLibraryHandle);
  GlideLibraryHandle = nullptr;
  // The table's entries pointed into the library just unloaded: a draw
  // through them now would jump into nothing.
  ResetGlideTable();
}
