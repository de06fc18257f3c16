// The fonts tests' texture areas, injected as a level would leave them.
#pragma once

#include <vector>

#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "frontend/frontend.h"
#include "support/glide_recorder.h"
#include "world/textures.h"

namespace fonts_test {

using glide_recorder::MakeArea;

// FONT65 'A' 10 x 16 and FONT66 'B' 12 x 14 on page 2, FONT67 'C' 0 x 0 (read
// as 255) on page 4; BIG digits 4 and 2 and BIG65 on page 5; F1_65 on page 6.
// FONT650 (no character has that code) must not pass for FONT65.
inline std::vector<TextureArea>& Areas() {
  static std::vector<TextureArea> areas = {
      MakeArea("FONT650", 9, 200, 200, 3, 3),   MakeArea("FONT65", 2, 0, 0, 10, 16),
      MakeArea("FONT66", 2, 10, 0, 12, 14),     MakeArea("FONT67", 4, 30, 40, 0, 0),
      MakeArea("BIG4", 5, 0, 100, 20, 24),      MakeArea("BIG2", 5, 40, 100, 18, 24),
      MakeArea("BIG65", 5, 80, 100, 16, 24),    MakeArea("F1_65", 6, 1, 2, 7, 9),
  };
  return areas;
}

inline void InjectAreas() {
  TextureAreas = Areas().data();
  TextureAreaCount = static_cast<int32_t>(Areas().size());
}

// A 640 x 480 screen on the Glide library with the recorder, out of the front
// end's 2D mode, the areas injected.
inline void StartFonts3D() {
  glide_recorder::UseRecordedScreen(1, 640, 480);
  FrontEnd2DActive = 0;
  InjectAreas();
  for (TexturePage& page : TexturePages) page.slot = 0;  // every page resident
}

}  // namespace fonts_test
