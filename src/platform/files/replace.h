// Replacing a file whole, so that a crash or a power cut at any moment leaves
// either the old file or the new one, never a part of either. Every save of the
// game (settings, careers, high scores, replays) goes through this one helper.
#pragma once

#include <cstddef>

// Writes the data to a temporary file beside `path` ("path.tmp"), flushes it to
// the disk, renames it over `path` and flushes the folder, so that the rename
// itself survives a power cut. 1 when all of it was done. A failure before the
// rename leaves the old file byte for byte and no temporary file; a failure of
// the folder's flush, the last step, leaves the new file in place but returns 0
// (it may not survive a power cut).
int ReplaceFileDurably(const char* path, const void* data, size_t length);
