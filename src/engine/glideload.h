// The Glide library: loaded while the device list is built, offered as one
// entry of Device3DList, and the source of GlideTable when that entry is chosen.
#pragma once

#include <cstdint>

#include "platform/glide/glidelib.h"

extern GlideLibrary GlideLibraryHandle;  // null when not loaded
extern int32_t GlideLibraryLoaded;       // 1 once LoadGlideLibrary succeeded (stays 1 after the free)

// Loads the library and checks that it has every Glide call the game makes;
// 1 when it did, else 0 (and nothing stays loaded).
int32_t LoadGlideLibrary();

// Appends the Glide entry to Device3DList, loading the library first when
// needed; returns GlideLibraryLoaded. With 4 entries already listed nothing is
// loaded and nothing added.
int32_t AddGlideDevice();

// Fills entries 0..118 of GlideTable from the library and empties 119..122;
// 1, or 0 (table untouched) when the library is not loaded.
int32_t LoadGlideFunctions();

// Unloads the library and puts every entry of GlideTable back to doing
// nothing; nothing at all when the library is not loaded.
void FreeGlideLibrary();

// The export name under which entry `index` is looked up as a second choice:
// "_" name "@" the argument bytes. False for an index outside 0..118 or a small buffer.
bool GlideDecoratedName(int32_t index, char* buffer, int32_t size);
// The plain name of entry `index` (0..122); null outside.
const char* GlideCallName(int32_t index);
