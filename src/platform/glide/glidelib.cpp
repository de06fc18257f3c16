#include "platform/glide/glidelib.h"
#include "platform/glide/glidelib_testing.h"

#include <dlfcn.h>

#include "platform/env/switches.h"


static const GlideLibraryLoader* g_loader = nullptr;

const char* GlideLibraryName() {
  const char* name = SwitchText("TAVREN_GLIDE_LIBRARY");
  return name != nullptr ? name : "libglide2x.so";
}

GlideLibrary OpenGlideLibrary(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  if (g_loader != nullptr) return g_loader->open(name);
  // Local symbols: the library's names must not stand in for ours, nor ours for its.
  return static_cast<GlideLibrary>(dlopen(name, RTLD_NOW | RTLD_LOCAL));
}

void* FindGlideExport(GlideLibrary library, const char* name) {
  if (library == nullptr || name == nullptr) return nullptr;
  if (g_loader != nullptr) return g_loader->find(library, name);
  return dlsym(static_cast<void*>(library), name);
}

void CloseGlideLibrary(GlideLibrary library) {
  if (library == nullptr) return;
  if (g_loader != nullptr) g_loader->close(library);
  else dlclose(static_cast<void*>(library));
}

void SetGlideLibraryLoader(const GlideLibraryLoader* loader) { g_loader = loader; }
