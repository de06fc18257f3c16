// Test hook of the Glide library loading: a loader of the test's own.
#pragma once

#include "platform/glide/glidelib.h"

// A loader that stands in for the system's (null: the system's again).
struct GlideLibraryLoader {
  GlideLibrary (*open)(const char* name);
  void* (*find)(GlideLibrary library, const char* name);
  void (*close)(GlideLibrary library);
};
void SetGlideLibraryLoader(const GlideLibraryLoader* loader);
