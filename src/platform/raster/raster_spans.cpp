// The span shaders built for SSE2, the instruction set every x86-64 processor has.
#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/display/ddraw_objects.h"
#include "platform/raster/raster_internal.h"

#define RASTER_FIND_SHADER FindShaderSse2
#include "platform/raster/raster_shade.h"
