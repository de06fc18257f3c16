// The span shaders built for AVX2, chosen at start-up on processors that have
// it. The system and library headers come first, built for the baseline, so
// that nothing they define can be shared with the SSE2 build in AVX2 form;
// only the shaders below the pragma are built for AVX2. No fused
// multiply-add is enabled: each pixel sees the same roundings as under SSE2.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/display/ddraw_objects.h"
#include "platform/raster/raster_internal.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define RASTER_AVX2 1
#define RASTER_FIND_SHADER FindShaderAvx2
#include "platform/raster/raster_shade.h"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
