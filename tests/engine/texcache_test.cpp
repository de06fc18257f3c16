// The texture cache: slots cut from texture memory, the pages a region needs
// made resident, pinned pages kept, refreshes, and binding from the records.
// After every update no two resident pages claim one slot and every resident
// page's slot names that page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/screen3d.h"
#include "engine/texcache.h"
#include "support/glide_recorder.h"
#include "world/map.h"

namespace {

using glide_recorder::Call;
using glide_recorder::RecordGlideBackEnd;
using glide_recorder::Recorder;
using glide_recorder::TakeCalls;
using glide_recorder::GlideRecorder;

constexpr FxU32 kDirect3DMaxAddress = 0x1FFFF8;  // 2 MB of texture memory
constexpr uint8_t kEnd = 255;

// Texels a page keeps in main memory (their contents do not matter here).
uint8_t g_texels[TEXTURE_PAGE_COUNT][4];

class TextureCache : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordGlideBackEnd();
    Recorder().max_address = kDirect3DMaxAddress;
    InitTextureCache();
    for (int p = 0; p < TEXTURE_PAGE_COUNT; p++) TexturePages[p].data = g_texels[p];
    std::memset(RegionTexturePageSets, kEnd, sizeof RegionTexturePageSets);
    RegionCount = 8;
  }

  static void MakePair(int first) {
    TexturePages[first].flags = TEXPAGE_PAIR;
    TexturePages[first + 1].flags = TEXPAGE_PAIR | TEXPAGE_PAIR_SECOND;
  }
  static void ListPages(int region, const std::vector<int>& pages) {
    for (size_t i = 0; i < pages.size(); i++) RegionTexturePageSets[region][i] = static_cast<uint8_t>(pages[i]);
  }
  // Moves the focus to `region` and updates; returns the downloads of that update.
  static std::vector<GlideRecorder::Download> Focus(int region) {
    Recorder().downloads.clear();
    FocusRegion = region;
    UpdateTextureCache();
    ExpectConsistent();
    EXPECT_EQ(TextureQueueCount, 0);
    return Recorder().downloads;
  }
  static int SlotOf(int page) { return TexturePages[page].slot; }

  static void ExpectConsistent() {
    std::vector<int> claims(TEXTURE_SLOT_COUNT, 0);
    for (int p = 0; p < TEXTURE_PAGE_COUNT; p++) {
      const TexturePage& page = TexturePages[p];
      EXPECT_EQ(page.flags & TEXPAGE_QUEUED, 0) << p;
      if (page.slot == TEXTURE_SLOT_NONE) continue;
      ASSERT_LT(page.slot, TEXTURE_SLOT_COUNT) << p;
      EXPECT_EQ(TextureSlots[page.slot].page, p) << "page " << p;
      EXPECT_EQ(page.startAddress, TextureSlots[page.slot].startAddress) << p;
      EXPECT_EQ(page.texInfo, &TextureSlots[page.slot].texInfo) << p;
      claims[page.slot]++;
      if ((page.flags & TEXPAGE_PAIR) == 0) {
        // A 16-bit page fills a whole pair.
        EXPECT_EQ(page.slot % 2, 0) << p;
        EXPECT_EQ(TextureSlots[page.slot + 1].page, p) << p;
        claims[page.slot + 1]++;
      }
    }
    for (int s = 0; s < TEXTURE_SLOT_COUNT; s++) EXPECT_LE(claims[s], 1) << "slot " << s;
  }
};

TEST_F(TextureCache, TextureMemoryIsCutIntoSlotsUpToItsTop) {
  for (FxU32 max : {kDirect3DMaxAddress, 0x3FFFF8u}) {
    Recorder().max_address = max;
    InitTextureCache();
    const int usable = max == kDirect3DMaxAddress ? 32 : 64;
    for (int s = 0; s < TEXTURE_SLOT_COUNT; s++) {
      EXPECT_EQ(TextureSlots[s].startAddress, static_cast<uint32_t>(s) * 65536u) << s;
      EXPECT_EQ(TextureSlots[s].flags, s < usable ? 0 : TEXSLOT_BEYOND_MEMORY) << s;
      EXPECT_EQ(TextureSlots[s].page, TEXTURE_PAGE_NONE);
      EXPECT_EQ(TextureSlots[s].texInfo.aspectRatio, GR_ASPECT_1x1);
    }
    for (const TexturePage& p : TexturePages) {
      EXPECT_EQ(p.slot, TEXTURE_SLOT_NONE);
      EXPECT_EQ(p.data, nullptr);
      EXPECT_EQ(p.texInfo, &TextureSlots[0].texInfo);
    }
    EXPECT_EQ(LastTextureSet, -1);
    EXPECT_EQ(FindFreeSlotPair(), 0);
  }
}

TEST_F(TextureCache, MissingPagesGoToTheLowestFreePairsInListOrder) {
  // 40 16-bit pages on an empty 32-slot memory: the first 16 fit.
  std::vector<int> pages;
  for (int p = 100; p < 140; p++) pages.push_back(p);
  ListPages(3, pages);
  std::vector<GlideRecorder::Download> downloads = Focus(3);
  ASSERT_EQ(downloads.size(), 16u);
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(SlotOf(100 + i), 2 * i);
    EXPECT_EQ(downloads[i].start, static_cast<FxU32>(2 * i) * 65536u);
    EXPECT_EQ(downloads[i].format, GR_TEXFMT_ARGB_1555);
    EXPECT_EQ(downloads[i].data, g_texels[100 + i]);
  }
  for (int p = 116; p < 140; p++) EXPECT_EQ(SlotOf(p), TEXTURE_SLOT_NONE) << p;
  EXPECT_EQ(FindFreeSlotPair(), -1);
  EXPECT_EQ(LastTextureSet, 3);
}

TEST_F(TextureCache, APageListedTwiceIsDownloadedOnceAndTheSameRegionAgainDownloadsNothing) {
  MakePair(20);
  ListPages(1, {7, 7, 21, 20, 7});
  std::vector<GlideRecorder::Download> downloads = Focus(1);
  ASSERT_EQ(downloads.size(), 3u);  // page 7 across a pair, then pages 20 and 21 from 21's listing
  EXPECT_EQ(downloads[0].format, GR_TEXFMT_ARGB_1555);
  EXPECT_EQ(downloads[1].data, g_texels[20]);
  EXPECT_EQ(downloads[1].format, GR_TEXFMT_P_8);
  EXPECT_EQ(downloads[2].data, g_texels[21]);
  EXPECT_EQ(SlotOf(7), 0);
  EXPECT_EQ(SlotOf(20), 2);
  EXPECT_EQ(SlotOf(21), 3);
  EXPECT_TRUE(Focus(1).empty());
}

TEST_F(TextureCache, AChangeOfRegionFreesEverySlotTheNewRegionDoesNotNeed) {
  std::vector<int> first, second;
  for (int p = 0; p < 16; p++) first.push_back(p);
  for (int p = 50; p < 58; p++) second.push_back(p);
  second.push_back(3);  // shared with the first region
  ListPages(0, first);
  ListPages(1, second);
  Focus(0);
  const uint32_t page5_address = TexturePages[5].startAddress;
  std::vector<GlideRecorder::Download> downloads = Focus(1);
  ASSERT_EQ(downloads.size(), 8u);
  // The lowest pairs are taken, except the one the shared page keeps.
  const int expected_slots[] = {0, 2, 4, 8, 10, 12, 14, 16};
  for (int i = 0; i < 8; i++) EXPECT_EQ(SlotOf(50 + i), expected_slots[i]) << i;
  EXPECT_EQ(SlotOf(3), 6);
  EXPECT_EQ(SlotOf(0), TEXTURE_SLOT_NONE);
  EXPECT_EQ(SlotOf(12), 24);  // not needed yet: still resident
  EXPECT_EQ(TexturePages[5].startAddress, page5_address);  // an evicted page keeps its old place
  // Back to the first region: only its evicted pages come again.
  EXPECT_EQ(Focus(0).size(), 8u);
}

TEST_F(TextureCache, PinnedPagesSurviveEveryChangeOfRegion) {
  TexturePages[9].flags = TEXPAGE_PINNED;
  MakePair(30);
  TexturePages[30].flags |= TEXPAGE_PINNED;
  TexturePages[31].flags |= TEXPAGE_PINNED;
  uint16_t texels16[4];
  uint8_t texels_a[4], texels_b[4];
  Download16BitPage(9, texels16);  // the level loader's read buffers
  Download8BitPagePair(31, texels_a, texels_b);
  ASSERT_EQ(SlotOf(9), 0);
  ASSERT_EQ(SlotOf(30), 2);
  ASSERT_EQ(SlotOf(31), 3);
  EXPECT_EQ(Recorder().downloads[0].data, texels16);
  EXPECT_EQ(Recorder().downloads[1].data, texels_a);  // the pair came from its first page
  EXPECT_EQ(Recorder().downloads[2].data, texels_b);
  for (int s : {0, 1, 2, 3}) EXPECT_TRUE(TextureSlots[s].flags & TEXSLOT_PINNED) << s;

  std::vector<int> crowd;
  for (int p = 100; p < 140; p++) crowd.push_back(p);
  ListPages(2, crowd);
  for (int region : {2, 5, 2, -1}) {
    Focus(region);
    EXPECT_EQ(SlotOf(9), 0) << region;
    EXPECT_EQ(SlotOf(30), 2) << region;
    EXPECT_EQ(SlotOf(31), 3) << region;
  }
  EXPECT_EQ(SlotOf(100), 4);
  EXPECT_EQ(SlotOf(113), 30);
  EXPECT_EQ(SlotOf(114), TEXTURE_SLOT_NONE);
}

TEST_F(TextureCache, ARegionListingOnlyTheSecondPageOfAResidentPairKeepsThePair) {
  MakePair(10);
  ListPages(0, {10});
  ListPages(1, {11, 40});
  Focus(0);
  ASSERT_EQ(SlotOf(10), 0);
  ASSERT_EQ(SlotOf(11), 1);
  std::vector<GlideRecorder::Download> downloads = Focus(1);
  // The pair's even slot is not free: the listed page stays, the new one goes to the next pair.
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(SlotOf(11), 1);
  EXPECT_EQ(SlotOf(10), 0);
  EXPECT_EQ(SlotOf(40), 2);
}

TEST_F(TextureCache, APairIsHandledFromItsFirstPageAndOnlyWhenNotResident) {
  MakePair(60);
  Download8BitPagePair(61, nullptr, nullptr);
  ASSERT_EQ(Recorder().downloads.size(), 2u);
  EXPECT_EQ(Recorder().downloads[0].data, g_texels[60]);
  EXPECT_EQ(Recorder().downloads[1].data, g_texels[61]);
  EXPECT_EQ(Recorder().downloads[1].start, 65536u);
  Download8BitPagePair(60, nullptr, nullptr);
  Download8BitPagePair(61, nullptr, nullptr);
  EXPECT_EQ(Recorder().downloads.size(), 2u);
  ExpectConsistent();
  // A pair cannot start at the last page, nor a page lie outside the table.
  TexturePages[255].flags = TEXPAGE_PAIR;
  Download8BitPagePair(255, nullptr, nullptr);
  Download8BitPagePair(-1, nullptr, nullptr);
  Download8BitPagePair(256, nullptr, nullptr);
  Download16BitPage(300, nullptr);
  EXPECT_EQ(Recorder().downloads.size(), 2u);
}

TEST_F(TextureCache, RefreshSendsNewTexelsOfAResidentPageOnlyToIt) {
  uint8_t fresh[4];
  RefreshTexturePage(70, fresh);  // not resident: untouched, data included
  EXPECT_EQ(TexturePages[70].data, g_texels[70]);
  EXPECT_TRUE(TakeCalls().empty());

  Download16BitPage(70, nullptr);
  TakeCalls();
  Recorder().downloads.clear();
  RefreshTexturePage(70, fresh);
  EXPECT_EQ(TexturePages[70].data, fresh);
  EXPECT_EQ(TextureSlots[0].texInfo.data, fresh);
  ASSERT_EQ(Recorder().downloads.size(), 1u);
  EXPECT_EQ(Recorder().downloads[0].start, 0u);
  EXPECT_EQ(Recorder().downloads[0].data, fresh);
  RefreshTexturePage(-5, fresh);
  RefreshTexturePage(999, fresh);
  EXPECT_EQ(Recorder().downloads.size(), 1u);
}

TEST_F(TextureCache, ARegionOutsideTheLevelStillDropsTheMarksOfTheLastOne) {
  ListPages(0, {1, 2});
  Focus(0);
  for (int region : {8, -1, 5000}) {
    Focus(0);
    ASSERT_TRUE(TextureSlots[0].flags & TEXSLOT_IN_USE);
    EXPECT_TRUE(Focus(region).empty()) << region;
    for (const TextureSlot& s : TextureSlots) EXPECT_EQ(s.flags & TEXSLOT_IN_USE, 0) << region;
    EXPECT_EQ(LastTextureSet, region);
    LastTextureSet = -1;
  }
  EXPECT_EQ(SlotOf(1), 0);  // nothing was evicted
}

TEST_F(TextureCache, BindingSendsTheSourceOncePerPageAndNothingForAPageNotResident) {
  ListPages(0, {4, 5});
  Focus(0);
  TakeCalls();
  EXPECT_EQ(BindTexturePage(5), 1);
  EXPECT_EQ(BindTexturePage(5), 1);
  EXPECT_EQ(BindTexturePage(4), 1);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{Call("grTexSource", {0, 131072, 3}), Call("grTexSource", {0, 0, 3})}));
  EXPECT_EQ(CurrentTexturePage, 4);
  // A page that did not fit has no texels of its own in texture memory.
  EXPECT_EQ(BindTexturePage(6), 0);
  EXPECT_EQ(BindTexturePage(-1), 0);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_EQ(CurrentTexturePage, 4);
  // A download may reuse the memory a bound page lived in: the next bind is sent.
  Download16BitPage(6, nullptr);
  EXPECT_EQ(CurrentTexturePage, -1);
  TakeCalls();
  EXPECT_EQ(BindTexturePage(4), 1);
  EXPECT_EQ(TakeCalls().size(), 1u);
}

TEST_F(TextureCache, WithNoPairFreeAPageStaysOutAndBindsNothing) {
  std::vector<int> pages;
  for (int p = 0; p < 17; p++) pages.push_back(p);
  ListPages(0, pages);
  Focus(0);
  EXPECT_EQ(SlotOf(16), TEXTURE_SLOT_NONE);
  EXPECT_EQ(IsTexturePageResident(16), 0);
  EXPECT_EQ(IsTexturePageResident(15), 1);
  EXPECT_EQ(BindTexturePage(16), 0);
}

}  // namespace
