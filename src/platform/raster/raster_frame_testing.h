// Test hooks of the rasterizer: its thread count, tile size and instruction
// set, and a binning made to run out of memory.
#pragma once

#include <cstdint>

struct DDDevice;

// Threads for devices created from now on (0: TAVREN_RASTER_THREADS or the machine's cores).
void RasterTestSetThreads(int32_t threads);
// The tile size of the next flushes in pixels (0: the default, 128; 512 on the game thread alone).
void RasterTestSetTileSize(int32_t pixels);
// 1: AVX2 shaders where the processor has them (the default); 0: SSE2 only;
// -1: back to the default. Applies to draws queued from now on.
void RasterTestSetInstructionSet(int32_t avx2);
// 1 when the processor runs AVX2.
int32_t RasterTestHasAvx2();
// 1: every chunk's binning fails as if memory ran out; 0: as normal.
void RasterTestFailBinning(int32_t on);
// The next `attempts` draws queued run out of memory on the game thread, as
// if the frame's copy of their vertices could not grow.
void RasterTestFailQueueing(int32_t attempts);
// The threads the device draws with (1 once it fell back to the game thread).
int32_t RasterTestThreads(const DDDevice* device);
