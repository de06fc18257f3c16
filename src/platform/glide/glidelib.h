// Dynamic loading of a Glide library.
#pragma once

using GlideLibrary = struct GlideLibraryObject*;  // null: none

// The library to load: TAVREN_GLIDE_LIBRARY, or "libglide2x.so". A name
// without a slash is found by the system's library search, which does not
// include the working directory.
const char* GlideLibraryName();

// Loads the library; null when it cannot be loaded.
GlideLibrary OpenGlideLibrary(const char* name);

// The address of an export, or null when the library has none of that name.
void* FindGlideExport(GlideLibrary library, const char* name);

// Unloads the library (null does nothing).
void CloseGlideLibrary(GlideLibrary library);
