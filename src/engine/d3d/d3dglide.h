// The Direct3D back end's answer to every Glide call: one function of the same
// name and signature for each GlideTable entry (see engine/glide.h for the
// arguments). InstallGlideEmulation puts them into the table.
//
// device.cpp: grGlideInit, grGlideShutdown, grSstQueryHardware, grSstQueryBoards,
//   grSstWinOpen, grSstWinClose, grSstScreenWidth, grSstScreenHeight, grGlideGetVersion.
// texmem.cpp: grTexMinAddress, grTexMaxAddress, grTexSource, grTexDownloadMipMap,
//   grTexDownloadTable.
// batching.cpp: the draw calls, grDepthBiasLevel and the four depth variants.
// renderstate.cpp: every other call (states, clear, swap, frame-buffer lock, empty calls).
#pragma once

#include <type_traits>

#include "engine/glide.h"

namespace d3d {

#define DECLARE_D3D_GLIDE_CALL(name, ...) std::remove_pointer_t<decltype(GlideCallTable::name)> name;
GLIDE_LIBRARY_CALL_LIST(DECLARE_D3D_GLIDE_CALL)
GLIDE_DEPTH_VARIANT_LIST(DECLARE_D3D_GLIDE_CALL)
#undef DECLARE_D3D_GLIDE_CALL

}  // namespace d3d
