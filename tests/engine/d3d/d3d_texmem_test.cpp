// Emulated texture memory on the Direct3D back end: the texel conversion, the
// address-to-page mapping, downloads into 16-bit and real 8-bit pages, the
// shared palette, the emulated 8-bit copies and their palette switch, and what
// a closing window takes with it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "d3d_session.h"
#include "engine/d3d/batching.h"
#include "engine/d3d/device.h"
#include "engine/d3d/texmem.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"
#include "support/engine_fakes.h"

using namespace d3d_test;
using engine_test::CaptureTraces;
using engine_test::TraceCount;
using engine_test::Traced;

namespace {

// The texel at column x of row y is (x + 3y) & 0xFF, so row 1 starts at 3 and row 86 at 2.
// Neighbouring rows differ, which makes a row copied to the wrong place show up.
std::vector<uint8_t> IndexPattern() {
  std::vector<uint8_t> texels(256 * 256);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint8_t>((i % 256 + i / 256 * 3) & 0xFF);
  return texels;
}

// 256 entries 0x00RRGGBB, each channel a function of the index.
std::vector<uint32_t> Palette(uint32_t red_step, uint32_t green_step, uint32_t blue_step) {
  // The steps wrap at 256. Palette(1, 2, 3) gives entry 200 the red 200, the green 400 & 0xFF =
  // 144 and the blue 600 & 0xFF = 88, so 0x00C89058.
  std::vector<uint32_t> palette(256);
  for (uint32_t i = 0; i < 256; ++i)
    palette[i] = ((i * red_step) & 0xFF) << 16 | ((i * green_step) & 0xFF) << 8 | ((i * blue_step) & 0xFF);
  return palette;
}

// A 1-5-5-5 texel of the device's layout from a palette entry (the layer's device is 1-5-5-5).
uint16_t Texel1555(uint32_t rgb) {
  // Keeps the top five bits of each channel and leaves bit 15 clear. For 0x00C89058 the channels
  // become 25, 18 and 11, which pack to 0x664B.
  return static_cast<uint16_t>(((rgb >> 19) & 0x1F) << 10 | ((rgb >> 11) & 0x1F) << 5 | ((rgb >> 3) & 0x1F));
}

void ExpectConvertedThrough(IDirectDrawSurface4* surface, const std::vector<uint8_t>& texels,
                            const std::vector<uint32_t>& palette) {
  const std::vector<uint16_t> got = SurfaceTexels16(surface);
  // The sizes must agree before the loop indexes both vectors, and a surface that could not be
  // locked comes back empty and stops here.
  ASSERT_EQ(got.size(), texels.size());
  // Mismatches are counted, so a wrong conversion gives one failure with a number instead of up to
  // 65536 messages.
  int32_t wrong = 0;
  for (size_t i = 0; i < texels.size(); ++i)
    if (got[i] != Texel1555(palette[texels[i]])) ++wrong;
  EXPECT_EQ(wrong, 0);
}

// The result points into the vector, which must neither be resized nor destroyed while the
// description is in use.
GrTexInfo EightBitInfo(std::vector<uint8_t>* texels) { return PageInfo(GR_TEXFMT_P_8, texels->data()); }

// One triangle on the page of `address` (8-bit texture), flushed; the texture it was drawn with.
IDirect3DTexture2* DrawnTextureOf(FxU32 address) {
  // Needs RecordDraws to have been called. Older records go first, so that the one checked below
  // belongs to this triangle.
  Draws().clear();
  GrTexInfo info = PageInfo(GR_TEXFMT_P_8, nullptr);
  GlideTable.grTexSource(0, address, GR_MIPMAPLEVELMASK_BOTH, &info);
  DrawTriangleAt(5.0f);
  // The triangle waits in its page's batch until here. The texture is chosen and bound during the
  // flush, so without it there would be no record.
  FlushTriangleBatches();
  // The function returns a value, so a fatal assertion is not possible here. A null result can
  // mean an untextured draw or no draw at all, and this check tells the two apart.
  EXPECT_EQ(Draws().size(), 1u);
  return Draws().empty() ? nullptr : Draws()[0].texture;
}

}  // namespace

// --- the texel layout and the conversion table -------------------------------------------------------

struct LayoutCase {
  const char* name;
  DDPIXELFORMAT format;
  // Loss and shift of red, green, blue and alpha in turn, where the loss is 8 minus the channel's
  // bits: five bits give 3, six give 2, one alpha bit gives 7. Formats without alpha are expected
  // to have loss 32 and shift 0.
  int32_t layout[8];
  std::vector<std::pair<uint16_t, uint16_t>> texels;  // 1-5-5-5 in, device texel out
};

class ConversionTableTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(ConversionTableTest, MapsTheGamesTexelsToTheDeviceLayout) {
  const LayoutCase& c = GetParam();
  // The device offers this one format, so the back end must take it. TexelFormat and the table are
  // read after the window has opened on that device.
  OpenWindowOn(DeviceWithTextureFormat(c.format));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(TexelFormat[i], c.layout[i]) << i;
  for (const auto& [in, out] : c.texels) EXPECT_EQ(TexelConversionTable[in], out) << std::hex << in;
  // A download goes through the table.
  std::vector<uint16_t> texels(256 * 256);
  // The case's texels repeat over the whole page, so the download is checked on the same values as
  // the table above.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = c.texels[i % c.texels.size()].first;
  DownloadSixteenBitPage(0x20000, &texels);
  // A page spans 0x10000 bytes of the emulated memory, so address 0x20000 is page 2.
  const std::vector<uint16_t> got = SurfaceTexels16(D3DTexturePages[2].surface);
  ASSERT_EQ(got.size(), texels.size());
  int32_t wrong = 0;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != c.texels[i % c.texels.size()].second) ++wrong;
  EXPECT_EQ(wrong, 0);
}

// In R5G6B5 the five green bits move up by one and the new low bit stays 0: 0x7FFF has green 31,
// which becomes 62, and the texel is 0xFFDF. In A4R4G4B4 each colour loses its lowest bit, so
// 0x0C63 with 3 in each channel becomes 0x0111, while the single alpha bit fills all four: 0x8000
// becomes 0xF000.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ConversionTableTest,
    testing::Values(
        LayoutCase{"A1R5G5B5", PixelFormatA1R5G5B5(), {3, 10, 3, 5, 3, 0, 7, 15},
                   {{0x0000, 0x0000}, {0x7FFF, 0x7FFF}, {0x8000, 0x8000}, {0xFFFF, 0xFFFF}, {0x1234, 0x1234}}},
        LayoutCase{"R5G6B5", PixelFormatR5G6B5(), {3, 11, 2, 5, 3, 0, 32, 0},
                   {{0x7FFF, 0xFFDF}, {0xFFFF, 0xFFDF}, {0x8000, 0x0000}, {0x7C00, 0xF800}, {0x03E0, 0x07C0},
                    {0x001F, 0x001F}}},
        LayoutCase{"X1R5G5B5", RgbFormat(0x7C00, 0x03E0, 0x001F, 0), {3, 10, 3, 5, 3, 0, 32, 0},
                   {{0xFFFF, 0x7FFF}, {0x8000, 0x0000}, {0x1234, 0x1234}}},
        LayoutCase{"A4R4G4B4", RgbFormat(0x0F00, 0x00F0, 0x000F, 0xF000), {4, 8, 4, 4, 4, 0, 4, 12},
                   {{0xFFFF, 0xFFFF}, {0x7FFF, 0x0FFF}, {0x8000, 0xF000}, {0x0421, 0x0000}, {0x0C63, 0x0111}}}),
    [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

// --- address to page ----------------------------------------------------------------------------

struct AddressCase {
  GrTextureFormat_t format;
  FxU32 address;
  int32_t page;  // -1: not a page
};

class TexSourceTest : public testing::TestWithParam<AddressCase> {};

// The page is the address divided by 0x10000, and a 16-bit format also clears the lowest bit
// because its page covers two. Thus 0x30000 is page 3 for 8-bit texels and page 2 for 1-5-5-5.
TEST_P(TexSourceTest, ChoosesTheBucketWithoutAFlush) {
  const AddressCase& c = GetParam();
  OpenWindow();
  GrTexInfo info = PageInfo(c.format, nullptr);
  // This selects page 7 or, for a 16-bit format, page 6. No case expects either of them, so a call
  // that changed nothing cannot pass as a success.
  GlideTable.grTexSource(0, 0x70000, GR_MIPMAPLEVELMASK_BOTH, &info);  // somewhere else first
  const int32_t before = CurrentPage;
  DrawTriangleAt(1.0f);
  // The triangle is still queued when the count is taken, so a flush inside grTexSource would
  // raise it.
  const uint32_t draws = DrawCalls();
  CaptureTraces();
  GlideTable.grTexSource(0, c.address, GR_MIPMAPLEVELMASK_BOTH, &info);
  EXPECT_EQ(DrawCalls(), draws);
  if (c.page < 0) {
    EXPECT_EQ(CurrentPage, before);
    EXPECT_TRUE(Traced("ERROR: Invalid texture source address"));
  } else {
    EXPECT_EQ(CurrentPage, c.page);
    EXPECT_EQ(SavedPage, c.page);
  }
}

// The last valid byte range belongs to page 31, so 0x1FFFF8 rounds down to 30 for 16-bit texels
// and 0x200000 is the first address outside. 0xFFFFFFFF would be -1 as a signed number and must be
// refused as well.
INSTANTIATE_TEST_SUITE_P(Addresses, TexSourceTest,
                         testing::Values(AddressCase{GR_TEXFMT_ARGB_1555, 0x30000, 2},
                                         AddressCase{GR_TEXFMT_P_8, 0x30000, 3},
                                         AddressCase{GR_TEXFMT_P_8, 0x1F0000, 31},
                                         AddressCase{GR_TEXFMT_ARGB_1555, 0x1F0000, 30},
                                         AddressCase{GR_TEXFMT_ARGB_1555, 0x1FFFF8, 30},
                                         AddressCase{GR_TEXFMT_P_8, 0x200000, -1},
                                         AddressCase{GR_TEXFMT_ARGB_1555, 0x200000, -1},
                                         AddressCase{GR_TEXFMT_P_8, 0xFFFFFFFF, -1}));

TEST(TexSource, IsIgnoredWhileTheWindowIsClosed) {
  OpenWindow();
  GlideTable.grSstWinClose();
  GrTexInfo info = PageInfo(GR_TEXFMT_P_8, nullptr);
  GlideTable.grTexSource(0, 0x50000, GR_MIPMAPLEVELMASK_BOTH, &info);
  // With an open window 0x50000 would select page 5. The check rules out just that and leaves open
  // which page is current after a close.
  EXPECT_NE(CurrentPage, 5);
}

// --- 16-bit downloads ---------------------------------------------------------------------------

TEST(SixteenBitDownload, FillsTheEvenPageWhateverTheSurfacePitch) {
  // The padding must be set before the window opens, because the pages' surfaces are made then.
  DDTestSetPitchPadding(6);
  OpenWindow();
  std::vector<uint16_t> texels(256 * 256);
  // The row number is added so that rows do not simply continue the pattern: texel 256, the first
  // of row 1, is 1792 + 1 = 1793. The cast keeps the low 16 bits.
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<uint16_t>(i * 7 + (i >> 8));
  DownloadSixteenBitPage(0x50000, &texels);  // page 4
  const D3DTexturePage& page = D3DTexturePages[4];
  EXPECT_EQ(page.emulated, 0);
  EXPECT_EQ(SurfaceTexels16(page.surface), texels);
  // An emulating device keeps the odd page of the pair (its pages are 16-bit surfaces already).
  EXPECT_EQ(D3DTexturePages[5].format, 8);
  EXPECT_NE(D3DTexturePages[5].surface, nullptr);
}

TEST(SixteenBitDownload, OutsideTheMemoryOrNotA256PageChangesNothingButFlushes) {
  OpenWindow();
  std::vector<uint16_t> texels(256 * 256, 0x7FFF);
  DrawTriangleAt(1.0f);
  uint32_t draws = DrawCalls();
  // Page 30 is the last even page, the one a 16-bit download would hit if address 0x200000 were
  // clamped instead of refused.
  const D3DTexturePage before = D3DTexturePages[30];
  GrTexInfo info = PageInfo(GR_TEXFMT_ARGB_1555, texels.data());
  GlideTable.grTexDownloadMipMap(0, 0x200000, GR_MIPMAPLEVELMASK_BOTH, &info);
  // The queued triangle reaches the device even though the download is refused, since the flush
  // does not depend on a valid address.
  EXPECT_EQ(DrawCalls(), draws + 1);
  EXPECT_EQ(std::memcmp(&before, &D3DTexturePages[30], sizeof before), 0);
  // The flush above emptied the batch, so a second triangle is needed to see the flush of the
  // second refused download.
  DrawTriangleAt(1.0f);
  draws = DrawCalls();
  // Address 0 is valid, which leaves the texture size as the sole reason for a refusal.
  info.largeLod = GR_LOD_128;
  const D3DTexturePage page0 = D3DTexturePages[0];
  GlideTable.grTexDownloadMipMap(0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
  EXPECT_EQ(DrawCalls(), draws + 1);
  EXPECT_EQ(std::memcmp(&page0, &D3DTexturePages[0], sizeof page0), 0);
}

TEST(SixteenBitDownload, AFailedLockIsTracedAndThePageShowsItsOwnSurface) {
  OpenWindow();
  CaptureTraces();
  // The failure is set after the window has opened, so it meets the download and not the creation
  // of the pages.
  DDTestFailCall(DD_CALL_LOCK);
  std::vector<uint16_t> texels;
  DownloadSixteenBitPage(0x20000, &texels);
  EXPECT_TRUE(Traced("Lock(texture16) failed"));
  // The page counts as a real 16-bit page even when no texels could be written. A download without
  // data, tried next on page 4, has the same effect.
  EXPECT_EQ(D3DTexturePages[2].emulated, 0);
  GrTexInfo no_data = PageInfo(GR_TEXFMT_ARGB_1555, nullptr);
  GlideTable.grTexDownloadMipMap(0, 0x40000, GR_MIPMAPLEVELMASK_BOTH, &no_data);
  EXPECT_EQ(D3DTexturePages[4].emulated, 0);
}

// --- real 8-bit pages (the layer's palettised test device) ---------------------------------------

TEST(RealEightBit, PagesStartAsPairsWithTheSharedPalette) {
  OpenWindowOn(PalettisedDevice());
  ASSERT_EQ(EightBitEmulated, 0);
  for (int32_t p = 0; p < D3D_TEXTURE_PAGES; ++p) {
    const D3DTexturePage& page = D3DTexturePages[p];
    EXPECT_EQ(page.format, 8) << p;
    EXPECT_EQ(page.emulated, 0) << p;
    ASSERT_NE(page.surface, nullptr) << p;
    EXPECT_NE(Object(page.surface)->format.dwFlags & DDPF_PALETTEINDEXED8, 0u) << p;
    ASSERT_NE(page.palette, nullptr) << p;
    // Each page has a palette object of its own, attached to its surface. The objects hold equal
    // entries but are not one shared object.
    EXPECT_EQ(Object(page.surface)->palette, page.palette) << p;
    EXPECT_EQ(std::memcmp(Object(page.palette)->entries, SharedPalette, sizeof SharedPalette), 0) << p;
    // Attaching the palette at creation is the first change. The palette download test below
    // builds on this and expects 2.
    EXPECT_EQ(Object(page.texture)->palette_changes, 1u) << p;
  }
  // The grey ramp of the start.
  EXPECT_EQ(SharedPalette[200].peRed, 200);
  EXPECT_EQ(SharedPalette[200].peFlags, 2);
}

TEST(RealEightBit, PairsTurnSixteenBitAndBack) {
  OpenWindowOn(PalettisedDevice());
  std::vector<uint16_t> sixteen;
  DownloadSixteenBitPage(0x40000, &sixteen);  // page 4
  // A 16-bit page needs 256 * 256 * 2 = 0x20000 bytes, the room of two 8-bit pages. Page 4
  // therefore takes over page 5, which loses its surface and gets format -1.
  EXPECT_EQ(D3DTexturePages[4].format, 16);
  EXPECT_EQ(D3DTexturePages[4].palette, nullptr);
  EXPECT_EQ(D3DTexturePages[5].format, -1);
  EXPECT_EQ(D3DTexturePages[5].surface, nullptr);

  CaptureTraces();
  std::vector<uint8_t> texels = IndexPattern();
  GrTexInfo info = EightBitInfo(&texels);
  // Page 5 has no memory of its own while page 4 is 16-bit, so the odd half of a pair cannot turn
  // the pair back.
  GlideTable.grTexDownloadMipMap(0, 0x50000, GR_MIPMAPLEVELMASK_BOTH, &info);  // odd page 5
  EXPECT_TRUE(Traced("Can't load 8bit texture into 16bit page"));
  EXPECT_EQ(D3DTexturePages[5].format, -1);

  // The even page owns the pair: an 8-bit download there makes both halves 8-bit again, each with
  // a palette.
  GlideTable.grTexDownloadMipMap(0, 0x40000, GR_MIPMAPLEVELMASK_BOTH, &info);  // even page 4
  for (int32_t p : {4, 5}) {
    EXPECT_EQ(D3DTexturePages[p].format, 8) << p;
    ASSERT_NE(D3DTexturePages[p].palette, nullptr) << p;
  }
  EXPECT_EQ(SurfaceTexels8(D3DTexturePages[4].surface), texels);
  // A flat value differs from the index pattern in page 4, so texels read from the wrong half
  // would not match.
  std::vector<uint8_t> other(256 * 256, 0x42);
  GrTexInfo odd = EightBitInfo(&other);
  GlideTable.grTexDownloadMipMap(0, 0x50000, GR_MIPMAPLEVELMASK_BOTH, &odd);
  EXPECT_EQ(SurfaceTexels8(D3DTexturePages[5].surface), other);
}

TEST(RealEightBit, APaletteDownloadRecoloursEveryEightBitPageAtOnce) {
  OpenWindowOn(PalettisedDevice());
  std::vector<uint16_t> sixteen;
  DownloadSixteenBitPage(0x80000, &sixteen);  // page 8 is 16-bit now, page 9 gone
  // A queued triangle makes the flush visible. It must be drawn before the palette changes, or it
  // would appear in the new colours.
  DrawTriangleAt(1.0f);
  const uint32_t draws = DrawCalls();
  // The marker shows that the download itself writes this state: without a write it would still be
  // kUnset and not 0.
  Object(D3DDevice)->render_state[D3DRENDERSTATE_FLUSHBATCH] = kUnset;
  const std::vector<uint32_t> palette = Palette(1, 2, 3);
  DownloadTexturePalette(0, GR_TEXTABLE_PALETTE, palette.data(), 12);
  EXPECT_EQ(DrawCalls(), draws + 1);
  EXPECT_EQ(CurrentPaletteId, 12);
  EXPECT_EQ(Object(D3DDevice)->render_state[D3DRENDERSTATE_FLUSHBATCH], 0u);
  for (uint32_t i = 0; i < 256; ++i) {
    const PALETTEENTRY& e = SharedPalette[i];
    EXPECT_EQ(e.peRed, i & 0xFF);
    EXPECT_EQ(e.peGreen, (i * 2) & 0xFF);
    EXPECT_EQ(e.peBlue, (i * 3) & 0xFF);
    EXPECT_EQ(e.peFlags, 2);
  }
  int32_t recoloured = 0;
  for (int32_t p = 0; p < D3D_TEXTURE_PAGES; ++p) {
    const D3DTexturePage& page = D3DTexturePages[p];
    // Pages 8 and 9 have no palette after the 16-bit download, so 32 - 2 = 30 pages are left to
    // recolour.
    if (page.palette == nullptr) continue;
    EXPECT_EQ(std::memcmp(Object(page.palette)->entries, SharedPalette, sizeof SharedPalette), 0) << p;
    EXPECT_EQ(Object(page.texture)->palette_changes, 2u) << p;
    ++recoloured;
  }
  EXPECT_EQ(recoloured, 30);
  // Other tables only flush.
  GlideTable.grTexDownloadTable(0, GR_TEXTABLE_NCC0, const_cast<uint32_t*>(Palette(9, 9, 9).data()));
  // Entry 1 has red 1 from the palette above. It would be 9 if the other table had been taken as a
  // palette.
  EXPECT_EQ(SharedPalette[1].peRed, 1);
}

TEST(RealEightBit, RegisteringKeepsNothing) {
  OpenWindowOn(PalettisedDevice());
  std::vector<uint8_t> texels = IndexPattern();
  const std::vector<uint32_t> palette = Palette(1, 1, 1);
  // A device with real 8-bit pages needs no converted copies, so the call reports success without
  // making a set.
  EXPECT_EQ(RegisterEmulatedTexture(3, texels.data(), 1, palette.data()), 1);
  EXPECT_EQ(EmulatedTextureSets, nullptr);
}

TEST(RealEightBit, AFailedLockIsTraced) {
  OpenWindowOn(PalettisedDevice());
  CaptureTraces();
  DDTestFailCall(DD_CALL_LOCK);
  std::vector<uint8_t> texels = IndexPattern();
  GrTexInfo info = EightBitInfo(&texels);
  GlideTable.grTexDownloadMipMap(0, 0x60000, GR_MIPMAPLEVELMASK_BOTH, &info);
  // The download has no result to test, so the trace is how the failure shows.
  EXPECT_TRUE(Traced("Lock(texture8) failed"));
}

// --- emulated 8-bit textures -------------------------------------------------------------------------

class EmulatedSets : public testing::Test {
 protected:
  // Leaves two sets: key 7 with copies for palettes 3 (red) and 7 (green), and key 9 with one for
  // palette 3. Keys and palette ids are separate numbers, even where both are 7 or 9. Draws are
  // recorded from here because DrawnTextureOf depends on it.
  void SetUp() override {
    OpenWindow();
    ASSERT_EQ(EightBitEmulated, 1);
    RecordDraws();
    ASSERT_EQ(RegisterEmulatedTexture(7, texels_.data(), 3, red_.data()), 1);
    ASSERT_EQ(RegisterEmulatedTexture(7, texels_.data(), 7, green_.data()), 1);
    ASSERT_EQ(RegisterEmulatedTexture(9, texels_.data(), 3, red_.data()), 1);
    GrTexInfo info = EightBitInfo(&texels_);
    DownloadTextureMipMap(0, 0x60000, GR_MIPMAPLEVELMASK_BOTH, &info, 7);  // page 6 shows key 7
  }

  // Gives the first copy of the key, from which nextVariant leads to the others, or null for a key
  // that was not registered.
  EmulatedTexture* SetOf(uint32_t key) {
    EmulatedTexture* set = nullptr;
    return FindEmulatedTexture(key, &set) ? set : nullptr;
  }

  std::vector<uint8_t> texels_ = IndexPattern();
  // The sets keep pointers to these palettes and convert new texels through them later, so the
  // vectors are members that live through the whole test and are not changed.
  std::vector<uint32_t> red_ = Palette(1, 0, 0);
  std::vector<uint32_t> green_ = Palette(0, 1, 0);
};

TEST_F(EmulatedSets, HoldOneConvertedCopyPerPalette) {
  // Newest set first; the key's variants in the order they came.
  ASSERT_NE(EmulatedTextureSets, nullptr);
  EXPECT_EQ(EmulatedTextureSets->key, 9u);
  EmulatedTexture* seven = SetOf(7);
  ASSERT_EQ(EmulatedTextureSets->nextSet, seven);
  EXPECT_EQ(seven->paletteId, 3);
  EXPECT_EQ(seven->palette, red_.data());
  ASSERT_NE(seven->nextVariant, nullptr);
  // A second palette for a known key is appended to that key's chain and does not open a new set.
  EXPECT_EQ(seven->nextVariant->paletteId, 7);
  EXPECT_EQ(seven->nextVariant->key, 7u);
  EXPECT_EQ(seven->nextVariant->nextVariant, nullptr);
  ExpectConvertedThrough(seven->surface, texels_, red_);
  ExpectConvertedThrough(seven->nextVariant->surface, texels_, green_);
  // No alpha bits are set in converted copies.
  for (uint16_t t : SurfaceTexels16(seven->surface)) ASSERT_EQ(t & 0x8000, 0);
  const D3DTexturePage& page = D3DTexturePages[6];
  EXPECT_EQ(page.emulated, 1);
  // The page points to the head of the chain. Which copy it shows is decided at a flush and kept
  // separately in variantPaletteId and variantTexture.
  EXPECT_EQ(page.set, seven);
}

TEST_F(EmulatedSets, TheCurrentPaletteChoosesTheCopyAtEachFlush) {
  EmulatedTexture* seven = SetOf(7);
  CaptureTraces();
  DownloadTexturePalette(0, GR_TEXTABLE_PALETTE, green_.data(), 7);
  EXPECT_EQ(DrawnTextureOf(0x60000), seven->nextVariant->texture);
  // Key 7 has no copy for palette 9, so the flush falls back to the first copy and traces it.
  DownloadTexturePalette(0, GR_TEXTABLE_PALETTE, green_.data(), 9);
  EXPECT_EQ(DrawnTextureOf(0x60000), seven->texture);
  EXPECT_TRUE(Traced("Palette 9 not found (7)"));
  // The page remembers its choice until the palette changes.
  EXPECT_EQ(DrawnTextureOf(0x60000), seven->texture);
  // The count stays at 1 after two draws, because the remembered choice spares the second flush
  // the search.
  EXPECT_EQ(TraceCount("Palette 9 not found (7)"), 1);
  DownloadTexturePalette(0, GR_TEXTABLE_PALETTE, red_.data(), 3);
  EXPECT_EQ(DrawnTextureOf(0x60000), seven->texture);
  EXPECT_EQ(D3DTexturePages[6].variantPaletteId, 3);
  // Emulated palettes never reach the shared palette.
  EXPECT_EQ(SharedPalette[5].peGreen, 5);
  EXPECT_EQ(SharedPalette[5].peRed, 5);
}

TEST_F(EmulatedSets, ACopyAddedAfterTheFallbackIsShownAtTheNextFlush) {
  EmulatedTexture* seven = SetOf(7);
  EmulatedTexture* nine = SetOf(9);
  GrTexInfo info = EightBitInfo(&texels_);
  DownloadTextureMipMap(0, 0x80000, GR_MIPMAPLEVELMASK_BOTH, &info, 9);  // page 8 shows key 9
  const std::vector<uint32_t> blue = Palette(0, 0, 1);
  DownloadTexturePalette(0, GR_TEXTABLE_PALETTE, blue.data(), 9);
  // Neither key has a copy for palette 9 yet: both pages fall back to their first.
  EXPECT_EQ(DrawnTextureOf(0x60000), seven->texture);
  EXPECT_EQ(DrawnTextureOf(0x80000), nine->texture);
  // Page 6 has already settled on the fallback for palette 9. Registering the new copy must make
  // it choose again, or it would go on showing the first copy while the palette stays the same.
  ASSERT_EQ(RegisterEmulatedTexture(7, texels_.data(), 9, blue.data()), 1);
  EmulatedTexture* added = seven->nextVariant->nextVariant;
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->paletteId, 9);
  CaptureTraces();
  EXPECT_EQ(DrawnTextureOf(0x60000), added->texture);
  EXPECT_FALSE(Traced("Palette 9 not found (7)"));
  // A page of another key keeps the choice it made.
  EXPECT_EQ(D3DTexturePages[8].variantPaletteId, 9);
  EXPECT_EQ(DrawnTextureOf(0x80000), nine->texture);
  // Capturing began after the first fallback, so a trace here would mean that page 8 had searched
  // again.
  EXPECT_FALSE(Traced("Palette 9 not found (9)"));
}

TEST_F(EmulatedSets, APageWithoutASetDrawsUntextured) {
  std::vector<uint16_t> texels;
  DownloadSixteenBitPage(0x20000, &texels);  // page 2: real texels
  Draws().clear();
  // The textured triangle comes first, so that a texture left bound from page 2 would show up in
  // the second record.
  DrawTriangleAt(1.0f);
  GrTexInfo info = PageInfo(GR_TEXFMT_P_8, nullptr);
  GlideTable.grTexSource(0, 0xA0000, GR_MIPMAPLEVELMASK_BOTH, &info);  // page 10: never given a set
  DrawTriangleAt(2.0f);
  FlushTriangleBatches();
  ASSERT_EQ(Draws().size(), 2u);
  EXPECT_EQ(Draws()[0].texture, D3DTexturePages[2].texture);
  EXPECT_NE(Draws()[0].texture, nullptr);
  // Not the texture of the bucket drawn before it.
  EXPECT_EQ(Draws()[1].texture, nullptr);
}

TEST_F(EmulatedSets, ARealDownloadEndsThePagesEmulation) {
  std::vector<uint16_t> texels(256 * 256, 0x1234);
  DownloadSixteenBitPage(0x60000, &texels);
  const D3DTexturePage& page = D3DTexturePages[6];
  EXPECT_EQ(page.emulated, 0);
  EXPECT_EQ(page.set, nullptr);
  // Address 0x60000 is page 6 in both formats because 6 is even, so selecting it as an 8-bit
  // texture still reaches the page filled with 16-bit texels.
  EXPECT_EQ(DrawnTextureOf(0x60000), page.texture);
  EXPECT_EQ(SurfaceTexels16(page.surface), texels);
}

TEST_F(EmulatedSets, NewTexelsReachEveryCopyOrOnlyTheCurrentOne) {
  EmulatedTexture* seven = SetOf(7);
  std::vector<uint8_t> next(256 * 256);
  for (size_t i = 0; i < next.size(); ++i) next[i] = static_cast<uint8_t>(255 - i % 256);
  GrTexInfo info = EightBitInfo(&next);
  // The new indices are converted once per copy, each through the palette that copy was registered
  // with, so both stay usable whichever palette is current.
  RedownloadTextureMipMap(0, 0x60000, GR_MIPMAPLEVELMASK_BOTH, &info, 7);
  ExpectConvertedThrough(seven->surface, next, red_);
  ExpectConvertedThrough(seven->nextVariant->surface, next, green_);

  DownloadTexturePalette(0, GR_TEXTABLE_PALETTE, green_.data(), 7);
  std::vector<uint16_t> pixels(256 * 256, 0x0ABC);
  // These are finished 16-bit texels, so they go unconverted into the copy of the current palette
  // 7. The red copy must keep what the redownload gave it.
  UpdateEmulatedTexture(7, pixels.data());
  EXPECT_EQ(SurfaceTexels16(seven->nextVariant->surface), pixels);
  ExpectConvertedThrough(seven->surface, next, red_);
}

TEST_F(EmulatedSets, FreeingThemLeavesNoPageShowingOne) {
  CaptureTraces();
  const int32_t live = DDLiveObjects();
  FreeEmulatedTextures();
  EXPECT_EQ(EmulatedTextureSets, nullptr);
  EXPECT_EQ(CurrentPaletteId, -1);
  EXPECT_EQ(TraceCount("Releasing emulated texture set"), 2);
  // Two sets are released with their first copies, and the single further copy is the green one of
  // key 7. Texts ending in "set" do not count here.
  EXPECT_EQ(TraceCount("Releasing emulated texture"), 1);
  // Three copies, each a surface and its texture interface.
  EXPECT_EQ(DDLiveObjects(), live - 6);
  // Both pointers led to released copies. If the page kept either, the next flush could bind a
  // texture that no longer exists.
  EXPECT_EQ(D3DTexturePages[6].set, nullptr);
  EXPECT_EQ(D3DTexturePages[6].variantTexture, nullptr);
  // Drawing on the page reads nothing freed: it draws untextured.
  EXPECT_EQ(DrawnTextureOf(0x60000), nullptr);
}

TEST_F(EmulatedSets, GoWithTheWindowAndANewWindowStartsWithoutThem) {
  CaptureTraces();
  GlideTable.grSstWinClose();
  EXPECT_EQ(EmulatedTextureSets, nullptr);
  EXPECT_EQ(TraceCount("Releasing emulated texture set"), 2);
  EXPECT_EQ(DDLiveObjects(), 0);
  for (const D3DTexturePage& page : D3DTexturePages) {
    // A closed page has format -1 and no surface, the same state as the odd half of a 16-bit pair.
    EXPECT_EQ(page.format, -1);
    EXPECT_EQ(page.surface, nullptr);
    EXPECT_EQ(page.set, nullptr);
  }
  ReopenWindow();
  EXPECT_EQ(EmulatedTextureSets, nullptr);
  EXPECT_EQ(CurrentPaletteId, -1);
  for (const D3DTexturePage& page : D3DTexturePages) {
    EXPECT_EQ(page.format, 8);
    // On this device new pages start as emulated without a set, so they draw untextured until a
    // download links one.
    EXPECT_EQ(page.emulated, 1);
    EXPECT_EQ(page.set, nullptr);
  }
}

class EmulatedFailures : public testing::Test {
 protected:
  // The window opens before a test asks for failures, so these hit the registration and not the
  // setup. No copy is registered here, which lets the tests expect an empty list.
  void SetUp() override {
    OpenWindow();
    CaptureTraces();
  }
  std::vector<uint8_t> texels = IndexPattern();
  const std::vector<uint32_t> palette = Palette(1, 1, 1);
};

TEST_F(EmulatedFailures, ASurfaceThatCannotBeMadeKeepsNoCopy) {
  DDTestFailCall(DD_CALL_CREATE_TEXTURE);
  EXPECT_EQ(RegisterEmulatedTexture(4, texels.data(), 1, palette.data()), 0);
  EXPECT_TRUE(Traced("CreateEmulatedSurface() failed"));
  EXPECT_TRUE(Traced("CreateEmulatedTexture() failed"));
  EXPECT_EQ(EmulatedTextureSets, nullptr);
  DDTestClearFailures();
  // Now the surface is made and the query for its texture interface fails. The equal object count
  // below proves that the half-finished copy gave its surface back.
  DDTestFailCall(DD_CALL_QUERY_TEXTURE);
  const int32_t live = DDLiveObjects();
  EXPECT_EQ(RegisterEmulatedTexture(4, texels.data(), 1, palette.data()), 0);
  EXPECT_TRUE(Traced("CreateEmulatedSurface() failed (2)"));
  EXPECT_EQ(DDLiveObjects(), live);
  EXPECT_EQ(EmulatedTextureSets, nullptr);
  // Without texels or a palette nothing is made.
  DDTestClearFailures();
  EXPECT_EQ(RegisterEmulatedTexture(4, nullptr, 1, palette.data()), 0);
  EXPECT_EQ(RegisterEmulatedTexture(4, texels.data(), 1, nullptr), 0);
  EXPECT_EQ(EmulatedTextureSets, nullptr);
}

TEST_F(EmulatedFailures, ACopyThatCannotBeLockedStaysBlankInItsSet) {
  DDTestFailCall(DD_CALL_LOCK);
  // A result of 0 does not mean that nothing was kept: the set stays in the list with a copy that
  // holds no converted texels, so the key can still be found.
  EXPECT_EQ(RegisterEmulatedTexture(4, texels.data(), 1, palette.data()), 0);
  EXPECT_TRUE(Traced("Lock(emultexture8) failed"));
  ASSERT_NE(EmulatedTextureSets, nullptr);
  EXPECT_EQ(EmulatedTextureSets->key, 4u);
}

TEST(TexturePages, RecreatedPagesHoldNoSetsAndNoPalette) {
  OpenWindow();
  std::vector<uint8_t> texels = IndexPattern();
  const std::vector<uint32_t> palette = Palette(1, 1, 1);
  ASSERT_EQ(RegisterEmulatedTexture(4, texels.data(), 1, palette.data()), 1);
  DownloadTexturePalette(0, GR_TEXTABLE_PALETTE, palette.data(), 1);
  // The window stays open, so this checks the pages' own release and creation. Before it there is
  // one set and palette 1 is current; afterwards the list is empty and the id is -1.
  ReleaseTexturePages();
  ASSERT_EQ(CreateTexturePages(), 1);
  EXPECT_EQ(EmulatedTextureSets, nullptr);
  EXPECT_EQ(CurrentPaletteId, -1);
}
