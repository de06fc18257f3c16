// Models by name, render classes and the per-model switches.
#include <gtest/gtest.h>

#include <cstring>

#include "level_fixture.h"
#include "world/daynight.h"
#include "world/models.h"

namespace {

using namespace world_test;

// --- render classes -----------------------------------------------------------------------

struct ClassCase {
  uint16_t draw;
  uint32_t kind;
  int32_t night;
  uint8_t render_class;
};

TEST(RenderClass, TheFirstMatchingFlagDecidesAndNightOnlyDependsOnTheLoad) {
  const ClassCase cases[] = {
      {0x0000, 0x0000, 0, RENDER_AT_ONCE},
      {0x0800, 0x0000, 0, RENDER_SHADOW},
      {0x0008, 0x0000, 0, RENDER_BLEND_LATE},
      {0x1000, 0x0000, 0, RENDER_BLEND},
      {0x0080, 0x0000, 0, RENDER_WATER},
      {0x0040, 0x0000, 0, RENDER_WATER_DETAIL},
      {0x0000, 0x0002, 0, RENDER_PALETTE19},
      {0x0000, 0x0800, 0, RENDER_NEVER},
      {0x0000, 0x0800, 1, RENDER_AT_ONCE},
      // Precedence, one pair at a time down the list.
      {0x0808, 0x0000, 0, RENDER_SHADOW},
      {0x1008, 0x0000, 0, RENDER_BLEND_LATE},
      {0x1080, 0x0000, 0, RENDER_BLEND},
      {0x00C0, 0x0000, 0, RENDER_WATER},
      {0x0040, 0x0002, 0, RENDER_WATER_DETAIL},
      {0x0000, 0x0802, 0, RENDER_PALETTE19},
      {0x1840, 0x0802, 0, RENDER_SHADOW},
      // Flags that choose no pass.
      {0x2404, 0x4100, 0, RENDER_AT_ONCE},
  };
  for (const ClassCase& c : cases) {
    NightActive = c.night;
    EXPECT_EQ(ChooseRenderClass(c.draw, c.kind), c.render_class)
        << std::hex << "draw " << c.draw << " kind " << c.kind << " night " << c.night;
  }
  NightActive = 0;
}

TEST(ModelSwitches, SetModelEnabledReturnsThePreviousValue) {
  ModelEnabled[5] = 1;
  EXPECT_EQ(SetModelEnabled(5, 0), 1);
  EXPECT_EQ(ModelEnabled[5], 0);
  EXPECT_EQ(SetModelEnabled(5, 7), 0);
  EXPECT_EQ(SetModelEnabled(5, 1), 7);
  EXPECT_EQ(SetModelEnabled(MODEL_TABLE_SIZE - 1, 1), 0);
  // Outside the table nothing is stored (a name not found gives -1).
  EXPECT_EQ(SetModelEnabled(-1, 1), 0);
  EXPECT_EQ(SetModelEnabled(MODEL_TABLE_SIZE, 1), 0);
}

}  // namespace
