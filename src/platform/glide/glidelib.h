// Dynamic loading of a Glide library.
#pragma once

using GlideLibrary = struct GlideLibraryObject*;  // null: none

// The library to load: TAVREN_GLIDE_LIBRARY, or "libglide2x.so". A name
// without a slash is found by the system's library search, which does not
// include the working directory.
const char* GlideLibraryName();

// Loads the library; null when it cannot be loaded. A name without a slash is
// searched for as the system's loader would (LD_LIBRARY_PATH, the loader's
// configured folders, the standard ones) and loaded by the path found. Before
// the system's loader maps the file, the file is checked: an ELF shared object
// of this machine whose segments lie inside the file; a file that is not is
// refused (a library cut short would crash the loader).
GlideLibrary OpenGlideLibrary(const char* name);

// Why the last OpenGlideLibrary gave null for a library that is there (refused
// or failing to load); null when it was simply not found, or loaded.
const char* GlideLibraryProblem();

// The address of an export, or null when the library has none of that name.
void* FindGlideExport(GlideLibrary library, const char* name);

// Unloads the library (null does nothing).
void CloseGlideLibrary(GlideLibrary library);
