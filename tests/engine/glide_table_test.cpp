// The call table, the device list and the back-end choice, and the wrappers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/backend3d.h"
#include "engine/d3d/d3dglide.h"
#include "engine/d3d/device.h"
#include "engine/d3d/texmem.h"
#include "engine/glide.h"
#include "engine/glideload.h"
#include "engine/glidewrap.h"
#include "frontend/config.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_testing.h"
#include "support/engine_fakes.h"
#include "support/glide_recorder.h"

using namespace engine_test;

namespace {

// The D3D back end on the layer's own device, and no Glide library.
void SelectDirect3D() {
  UseFakeGlideLibrary();
  // With the library absent, the layer's Direct3D device is the sole entry in the list, and index
  // 0 must choose it.
  FakeGlide().present = false;
  ScreenDepth = 16;
  ASSERT_EQ(Select3DDevice(0, 0, 0), 1);
  ASSERT_EQ(IsDirect3DActive(), 1);
}

// The Glide back end: no Direct3D device, the fake library.
void SelectGlide() {
  // An empty adapter list leaves no Direct3D entries, so the Glide library becomes entry 0.
  DDTestSetAdapters({});
  UseFakeGlideLibrary();
  ASSERT_EQ(Select3DDevice(0, 0, 0), 1);
  ASSERT_EQ(IsDirect3DActive(), 0);
}

struct LockCase {
  int depth;
  int buffer;
  // Losses and shifts run red, green, blue. A loss is 8 minus the channel's bits, so 5-6-5 has the
  // losses 3, 2, 3 and the shifts 11, 5, 0.
  uint8_t bits, losses[3], shifts[3];
};

void ExpectLockLayout(const FrameBufferLock& lock, const LockCase& c) {
  EXPECT_EQ(lock.bitsPerPixel, c.bits);
  // The six values are compared as one array, so a failure prints the whole layout. As int they
  // print as numbers, where uint8_t would print as characters.
  const std::array<int, 6> got = {lock.redLoss, lock.greenLoss, lock.blueLoss,
                                  lock.redShift, lock.greenShift, lock.blueShift};
  const std::array<int, 6> wanted = {c.losses[0], c.losses[1], c.losses[2], c.shifts[0], c.shifts[1], c.shifts[2]};
  EXPECT_EQ(got, wanted);
}

// The colour part of a texel layout: loss and shift of red, green, blue.
void ExpectColourLayout(const TextureFormatInfo& info, std::array<int32_t, 6> wanted) {
  const std::array<int32_t, 6> got = {info.redLoss,   info.redShift,  info.greenLoss,
                                      info.greenShift, info.blueLoss, info.blueShift};
  EXPECT_EQ(got, wanted);
}

}  // namespace

TEST(GlideTable, EveryEntryDoesNothingUntilABackEndFillsIt) {
  for (int i = 0; i < GLIDE_TABLE_SIZE; ++i) EXPECT_NE(TableEntry(i), nullptr) << "entry " << i;
  GrHwConfiguration config{};
  // The 7 is a marker: an idle entry returns 0 and must leave the caller's structure as it was.
  config.num_sst = 7;
  EXPECT_EQ(GlideTable.grSstQueryHardware(&config), 0);
  EXPECT_EQ(config.num_sst, 7);
  EXPECT_EQ(GlideTable.grSstWinOpen(TestWindow(), GR_RESOLUTION_640x480, 0, 0, 0, 2, 1), 0);
  EXPECT_EQ(GlideTable.grTexMaxAddress(0), 0u);
  EXPECT_EQ(GlideTable.guTexCreateColorMipMap(), nullptr);
  // These calls return nothing, so the test is that they can be made through the table without a
  // back end.
  GrVertex v[3] = {};
  GlideTable.grDrawTriangle(&v[0], &v[1], &v[2]);
  GlideTable.DrawClippedTriangleDepthVariant(&v[0], &v[1], &v[2]);
  GlideTable.grBufferSwap(0);
}

TEST(GlideTable, ListsTheCallsInTableOrder) {
  EXPECT_STREQ(GlideCallName(0), "grAADrawLine");
  // The positions matter as well as the names: an entry inserted anywhere before this one would
  // move grDrawTriangle to 35 and fail here.
  EXPECT_STREQ(GlideCallName(34), "grDrawTriangle");
  EXPECT_STREQ(GlideCallName(94), "guDrawTriangleWithClip");
  EXPECT_STREQ(GlideCallName(116), "grSstWinOpen");
  EXPECT_STREQ(GlideCallName(118), "grSstControl");
  EXPECT_STREQ(GlideCallName(119), "DrawLineDepthVariant");
  EXPECT_STREQ(GlideCallName(122), "DrawClippedTriangleDepthVariant");
  // Index 122 is the last one with a name. One past it and -1 both give null.
  EXPECT_EQ(GlideCallName(123), nullptr);
  EXPECT_EQ(GlideCallName(-1), nullptr);
}

TEST(GlideWrappers, WithNoBackEndEachTakesItsIdlePath) {
  DDTestSetAdapters({});
  UseFakeGlideLibrary();
  // Neither an adapter nor a library is present, so the list stays empty and the selection reports
  // 0.
  FakeGlide().present = false;
  EXPECT_EQ(Select3DDevice(0, 0, 0), 0);
  EXPECT_EQ(BackEndActive, 0);
  EXPECT_EQ(IsDirect3DActive(), 0);
  EXPECT_EQ(Device3DCount, 0);
  EXPECT_EQ(Device3DListFilled, 0);

  GrHwConfiguration config{};
  EXPECT_EQ(QueryGlideHardware(&config), 0);
  // With no back end this wrapper reports success, unlike the query and the open around it.
  EXPECT_EQ(ControlGlideWindow(GR_CONTROL_MOVE), 1);
  EXPECT_EQ(OpenGlideWindow(TestWindow(), 7, 0, 0, 0, 2, 1), 0);
  FrameBufferLock lock{};
  // The size is that of Glide's own structure, not of FrameBufferLock, which also carries the
  // colour layout.
  lock.size = sizeof(GrLfbInfo_t);
  EXPECT_EQ(LockFrameBuffer(1, &lock), 0);
  EXPECT_EQ(UnlockFrameBuffer(1), 0);
  // The text shows whether the buffer is written. With no back end the result is -1 and the name
  // stays.
  char name[32] = "untouched";
  EXPECT_EQ(GetDeviceAdapterName(0, name), -1);
  EXPECT_STREQ(name, "untouched");
  TextureFormatInfo info;
  // A fill pattern instead of zeros also reveals a function that merely clears the structure.
  std::memset(&info, 0x5A, sizeof info);
  TextureFormatInfo before = info;
  GetTextureFormatInfo(&info);
  EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
  uint8_t texels[16] = {};
  uint32_t palette[256] = {};
  EXPECT_EQ(RegisterEmulatedTexture(3, texels, 3, palette), 1);
  StartGlide();
  StopGlide();
  // An empty record proves that none of the wrappers above reached the library, StartGlide and
  // StopGlide included.
  EXPECT_TRUE(glide_recorder::CallNames().empty());
}

// The device list for a number of Direct3D devices, with or without a Glide
// library, and the entry a device index chooses.
struct ListCase {
  int devices;
  bool library;
  int index;
};

class DeviceListTest : public testing::TestWithParam<ListCase> {};

TEST_P(DeviceListTest, ListsDirect3DDevicesThenGlideAndFallsBackToTheFirst) {
  const ListCase c = GetParam();
  std::vector<DDTestDevice> devices;
  for (int i = 0; i < c.devices; ++i) devices.push_back(DeviceNumbered(static_cast<uint32_t>(i)));
  // With no devices there is no adapter either, instead of an adapter with an empty device list.
  DDTestSetAdapters(c.devices > 0 ? std::vector<DDTestAdapter>{AdapterWith(devices)} : std::vector<DDTestAdapter>{});
  UseFakeGlideLibrary();
  FakeGlide().present = c.library;

  const int d3d_entries = std::min(c.devices, MAX_3D_DEVICES);
  // Glide takes the slot after the Direct3D devices, if one is free. With three devices it is
  // entry 3; with four or five the list is already full at four.
  const bool glide_entry = c.library && d3d_entries < MAX_3D_DEVICES;
  const int count = d3d_entries + (glide_entry ? 1 : 0);
  // An index outside the list falls back to entry 0. One device and the library make two entries,
  // so index 2 chooses the Direct3D device, and so does -1.
  const int chosen = c.index >= 0 && c.index < count ? c.index : 0;

  const int32_t active = Select3DDevice(c.index, 0, 0);
  // The list is read after the selection that fills it. An empty list counts as Glide here,
  // because Direct3D is not active then.
  const bool chosen_glide = count == 0 || Device3DList[chosen].kind == DEVICE3D_GLIDE;

  ASSERT_EQ(Device3DCount, count);
  EXPECT_EQ(Device3DListFilled, count > 0 ? 1 : 0);
  for (int i = 0; i < d3d_entries; ++i) {
    EXPECT_EQ(Device3DList[i].kind, DEVICE3D_DIRECT3D);
    EXPECT_STREQ(Device3DList[i].adapterName, "Test adapter");
    EXPECT_EQ(Device3DList[i].deviceName, "Device " + std::to_string(i));
    EXPECT_NE(Device3DList[i].info, nullptr);
  }
  if (glide_entry) {
    EXPECT_EQ(Device3DList[d3d_entries].kind, DEVICE3D_GLIDE);
    EXPECT_STREQ(Device3DList[d3d_entries].adapterName, "3Dfx");
    EXPECT_STREQ(Device3DList[d3d_entries].deviceName, "Glide 2.x");
    EXPECT_EQ(Device3DList[d3d_entries].info, nullptr);
  }
  // With four Direct3D entries the library is not even tried.
  EXPECT_EQ(FakeGlide().opens, d3d_entries < MAX_3D_DEVICES ? 1 : 0);
  EXPECT_EQ(IsDirect3DActive(), chosen_glide ? 0 : 1);
  EXPECT_EQ(active, count > 0 && (!chosen_glide || c.library) ? 1 : 0);
  EXPECT_EQ(BackEndActive, active);
  if (!chosen_glide) {
    // Direct3D entries come first, so the position in the list is also the number of the device.
    EXPECT_EQ(SelectedD3DDevice, chosen);
  }

  Free3DDevices();
  EXPECT_EQ(Device3DCount, 0);
  EXPECT_EQ(BackEndActive, 0);
  // A library that was tried but not found has nothing to close. So the count follows the Glide
  // entry and not the number of attempts to open.
  EXPECT_EQ(FakeGlide().closes, glide_entry ? 1 : 0);
  Free3DDevices();  // the second call frees and unloads nothing
  EXPECT_EQ(FakeGlide().closes, glide_entry ? 1 : 0);
  EXPECT_EQ(DDLiveObjects(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, DeviceListTest,
    testing::Values(ListCase{0, false, 0}, ListCase{0, true, 0}, ListCase{0, true, 3}, ListCase{0, true, -1},
                    ListCase{1, false, 0}, ListCase{1, false, 1}, ListCase{1, true, 1}, ListCase{1, true, 2},
                    ListCase{1, true, -1}, ListCase{2, true, 0}, ListCase{3, true, 3}, ListCase{4, true, 0},
                    ListCase{4, true, 3}, ListCase{4, true, 4}, ListCase{5, true, 2}, ListCase{5, false, -1}),
    [](const testing::TestParamInfo<ListCase>& info) {
      // Test names may hold only letters, digits and underscores, so a minus sign is spelled out:
      // no devices, a library and index -1 give D3D0GlideIndexMinus1.
      const ListCase& c = info.param;
      return "D3D" + std::to_string(c.devices) + (c.library ? "Glide" : "NoGlide") + "Index" +
             (c.index < 0 ? "Minus" + std::to_string(-c.index) : std::to_string(c.index));
    });

TEST(GlideBackEnd, InstallGlideEmulationRefusesAnIndexOutsideTheList) {
  SelectDirect3D();
  // The null entry is a marker: a refused index must leave the call table alone. Select3DDevice
  // would fall back to the first entry, but this function does not.
  GlideTable.grSstQueryHardware = nullptr;
  EXPECT_EQ(InstallGlideEmulation(1, 0, 0), 0);
  EXPECT_EQ(InstallGlideEmulation(-1, 0, 0), 0);
  EXPECT_EQ(GlideTable.grSstQueryHardware, nullptr);
  // Index 0 is the one valid entry. The two ones that follow are kept in NoEightBitOption and
  // TripleBufferOption.
  EXPECT_EQ(InstallGlideEmulation(0, 1, 1), 1);
  EXPECT_EQ(GlideTable.grSstQueryHardware, &d3d::grSstQueryHardware);
  EXPECT_EQ(GlideTable.DrawTriangleDepthVariant, &d3d::DrawTriangleDepthVariant);
  EXPECT_EQ(NoEightBitOption, 1);
  EXPECT_EQ(TripleBufferOption, 1);
}

TEST(GlideBackEnd, WrappersGoThroughTheLibrary) {
  SelectGlide();
  // Selecting the back end puts the library's own addresses into the table, so later calls go
  // straight to the recorder.
  EXPECT_EQ(GlideTable.grSstWinOpen, FakeGlideAddress("grSstWinOpen"));
  StartGlide();
  GrHwConfiguration config{};
  EXPECT_EQ(QueryGlideHardware(&config), 1);
  EXPECT_EQ(config.num_sst, 1);
  EXPECT_EQ(OpenGlideWindow(TestWindow(), GR_RESOLUTION_800x600, 0, 0, GR_ORIGIN_LOWER_LEFT, 2, 1), 1);
  // The recorded arguments leave out the window handle, so the resolution comes first.
  EXPECT_EQ(glide_recorder::CallsNamed("grSstWinOpen").back().args[0], GR_RESOLUTION_800x600);
  // The origin is remembered from the open, and the write lock below has to pass the same one on.
  EXPECT_EQ(GlideWindowOrigin, GR_ORIGIN_LOWER_LEFT);
  EXPECT_EQ(ControlGlideWindow(GR_CONTROL_DEACTIVATE), 1);
  EXPECT_EQ(glide_recorder::CallsNamed("grSstControl").back().args, glide_recorder::Args{GR_CONTROL_DEACTIVATE});

  FrameBufferLock lock{};
  lock.size = sizeof(GrLfbInfo_t);
  EXPECT_EQ(LockFrameBuffer(GR_BUFFER_BACKBUFFER, &lock), 1);
  // type, buffer, write mode, origin, pixel pipeline
  EXPECT_EQ(glide_recorder::CallsNamed("grLfbLock").back().args,
            (glide_recorder::Args{GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_565, GR_ORIGIN_LOWER_LEFT,
                                  FXFALSE}));
  EXPECT_EQ(lock.pointer, glide_recorder::Recorder().lock_memory.data());
  EXPECT_EQ(lock.stride, 2048u);
  // Only the bits, losses and shifts are compared. The depth and buffer in the case just fill its
  // first two fields.
  ExpectLockLayout(lock, LockCase{16, 1, 16, {3, 2, 3}, {11, 5, 0}});
  EXPECT_EQ(UnlockFrameBuffer(GR_BUFFER_BACKBUFFER), 1);
  // A read takes the rows top first in any write mode; each unlock names the lock's own type.
  FrameBufferLock read{};
  read.size = sizeof(GrLfbInfo_t);
  EXPECT_EQ(LockFrameBuffer(GR_BUFFER_FRONTBUFFER, &read, GR_LFB_READ_ONLY), 1);
  EXPECT_EQ(glide_recorder::CallsNamed("grLfbLock").back().args,
            (glide_recorder::Args{GR_LFB_READ_ONLY, GR_BUFFER_FRONTBUFFER, GR_LFBWRITEMODE_ANY, GR_ORIGIN_UPPER_LEFT,
                                  FXFALSE}));
  ExpectLockLayout(read, LockCase{16, 0, 16, {3, 2, 3}, {11, 5, 0}});
  EXPECT_EQ(UnlockFrameBuffer(GR_BUFFER_FRONTBUFFER, GR_LFB_READ_ONLY), 1);
  // A second unlock with the default type shows that the read before it left no trace: unlocks[2]
  // must name the write lock again.
  EXPECT_EQ(UnlockFrameBuffer(GR_BUFFER_BACKBUFFER), 1);
  const std::vector<glide_recorder::GlideCall> unlocks = glide_recorder::CallsNamed("grLfbUnlock");
  ASSERT_EQ(unlocks.size(), 3u);
  EXPECT_EQ(unlocks[1].args, (glide_recorder::Args{GR_LFB_READ_ONLY, GR_BUFFER_FRONTBUFFER}));
  EXPECT_EQ(unlocks[2].args, (glide_recorder::Args{GR_LFB_WRITE_ONLY, GR_BUFFER_BACKBUFFER}));

  uint32_t palette[256] = {};
  DownloadTexturePalette(0, GR_TEXTABLE_PALETTE, palette, 4);
  EXPECT_EQ(glide_recorder::CallsNamed("grTexDownloadTable").back().data, palette);
  GrTexInfo tex{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_P_8, nullptr};
  DownloadTextureMipMap(0, 0x30000, GR_MIPMAPLEVELMASK_BOTH, &tex, 3);
  // Under Glide both wrappers end in the same library call, so grTexDownloadMipMap appears twice
  // in the expected list. Registering a texture reports success and adds no call.
  RedownloadTextureMipMap(0, 0x30000, GR_MIPMAPLEVELMASK_BOTH, &tex, 3);
  uint8_t texels[16] = {};
  EXPECT_EQ(RegisterEmulatedTexture(3, texels, 3, palette), 1);
  // The window is still open, so stopping must close it before the library shuts down. The
  // expected list ends with those two calls in that order.
  StopGlide();
  const std::vector<std::string> expected = {"grGlideInit", "grSstQueryHardware", "grSstWinOpen",
                                             "grSstControl", "grLfbLock", "grLfbUnlock", "grLfbLock",
                                             "grLfbUnlock", "grLfbUnlock", "grTexDownloadTable",
                                             "grTexDownloadMipMap", "grTexDownloadMipMap", "grSstWinClose",
                                             "grGlideShutdown"};
  EXPECT_EQ(glide_recorder::CallNames(), expected);

  TextureFormatInfo info;
  // The pattern lets the checks below tell fields that were written from those left alone. The
  // Glide back end fills in the colours but not the alpha loss and shift.
  std::memset(&info, 0x5A, sizeof info);
  const int32_t alpha_loss = info.alphaLoss, alpha_shift = info.alphaShift;
  GetTextureFormatInfo(&info);
  ExpectColourLayout(info, {3, 10, 3, 5, 3, 0});
  EXPECT_EQ(info.alphaLoss, alpha_loss);
  EXPECT_EQ(info.alphaShift, alpha_shift);
  EXPECT_EQ(info.eightBitEmulated, 0);
  EXPECT_EQ(info.capabilityBits, 0xFFFFFFFFu);
  EXPECT_EQ(info.convertTable, nullptr);

  char name[32] = {};
  // The list has one entry, yet index 5 gets an answer: under Glide the name does not depend on
  // the index.
  EXPECT_EQ(GetDeviceAdapterName(5, name), 0);
  EXPECT_STREQ(name, "3Dfx");
}

TEST(Direct3DBackEnd, TextureFormatInfoIsTheDevicesLayout) {
  SelectDirect3D();
  StartGlide();
  // The window must be open first, since the layout comes from the texture formats of its device.
  ASSERT_EQ(OpenGlideWindow(TestWindow(), GR_RESOLUTION_640x480, 0, 0, 0, 2, 1), 1);
  TextureFormatInfo info{};
  GetTextureFormatInfo(&info);
  // The layer's only texture format is 1-5-5-5, so the game's texels pass as they are.
  ExpectColourLayout(info, {3, 10, 3, 5, 3, 0});
  EXPECT_EQ(info.alphaLoss, 7);
  EXPECT_EQ(info.alphaShift, 15);
  EXPECT_EQ(info.eightBitEmulated, 1);
  EXPECT_EQ(info.capabilityBits, DeviceCapBits);
  EXPECT_EQ(info.capabilityBits, 0x2Fu);
  // The caller gets the table itself and not a copy, so the pointer is tied to the back end's own
  // array.
  ASSERT_EQ(info.convertTable, TexelConversionTable);
  for (uint32_t v : {0x0000u, 0x7FFFu, 0x8000u, 0xFFFFu, 0x1234u}) EXPECT_EQ(info.convertTable[v], v);
  // Stopping closes the window and its surfaces, and freeing the devices releases the rest. Both
  // are needed before the object count can be 0.
  StopGlide();
  Free3DDevices();
  EXPECT_EQ(DDLiveObjects(), 0);
}

class LockFrameBufferTest : public testing::TestWithParam<LockCase> {};

TEST_P(LockFrameBufferTest, GivesTheSurfaceMemoryAndItsLayout) {
  const LockCase c = GetParam();
  SelectDirect3D();
  // Replaces the 16 that SelectDirect3D set. It has to happen before the window opens, because the
  // surfaces get their pixel size then.
  ScreenDepth = c.depth;
  ASSERT_EQ(OpenGlideWindow(TestWindow(), GR_RESOLUTION_640x480, 0, 0, 0, 2, 1), 1);
  // Buffer 0 is the surface on screen and buffer 1 the one being drawn to.
  IDirectDrawSurface4* surface = c.buffer == 0 ? D3DPrimarySurface : D3DRenderSurface;
  FrameBufferLock lock{};
  lock.size = sizeof(GrLfbInfo_t);
  ASSERT_EQ(LockFrameBuffer(c.buffer, &lock), 1);
  // The pointer is the surface's own memory, so writes through it need no copying back, and it is
  // valid until the unlock.
  EXPECT_EQ(lock.pointer, Object(surface)->memory.data());
  EXPECT_EQ(lock.stride, static_cast<uint32_t>(Object(surface)->pitch));
  ExpectLockLayout(lock, c);
  EXPECT_EQ(Object(surface)->locked, 1);
  EXPECT_EQ(UnlockFrameBuffer(c.buffer), 1);
  EXPECT_EQ(Object(surface)->locked, 0);
  // The device must be inside a scene again after the unlock, so that drawing can go on without
  // further calls.
  EXPECT_EQ(Object(D3DDevice)->in_scene, 1);
}

// The 32-bit cases have eight bits per channel, so nothing is lost and the shifts are 16, 8 and 0.
// The 16-bit cases are 5-6-5.
INSTANTIATE_TEST_SUITE_P(Formats, LockFrameBufferTest,
                         testing::Values(LockCase{16, 0, 16, {3, 2, 3}, {11, 5, 0}},
                                         LockCase{16, 1, 16, {3, 2, 3}, {11, 5, 0}},
                                         LockCase{32, 0, 32, {0, 0, 0}, {16, 8, 0}},
                                         LockCase{32, 1, 32, {0, 0, 0}, {16, 8, 0}}),
                         [](const testing::TestParamInfo<LockCase>& info) {
                           return "Depth" + std::to_string(info.param.depth) + (info.param.buffer ? "Back" : "Front");
                         });

TEST(Direct3DBackEnd, LockFrameBufferFailsForOtherBuffersAndUnreadableFormats) {
  SelectDirect3D();
  ASSERT_EQ(OpenGlideWindow(TestWindow(), GR_RESOLUTION_640x480, 0, 0, 0, 2, 1), 1);
  FrameBufferLock lock{};
  lock.size = sizeof(GrLfbInfo_t);
  // Only buffers 0 and 1 can be locked.
  EXPECT_EQ(LockFrameBuffer(2, &lock), 0);
  // The surface can be locked but its layout cannot be read, so the call has to undo the lock
  // before it reports failure.
  DDTestFailCall(DD_CALL_GET_PIXEL_FORMAT);
  EXPECT_EQ(LockFrameBuffer(1, &lock), 0);
  // The lock was given back.
  EXPECT_EQ(Object(D3DRenderSurface)->locked, 0);
  DDTestClearFailures();
  // The same lock succeeds once the failure is cleared, so the failed attempt left nothing behind
  // that blocks it.
  EXPECT_EQ(LockFrameBuffer(1, &lock), 1);
  EXPECT_EQ(UnlockFrameBuffer(1), 1);
}

TEST(Direct3DBackEnd, DownloadsOfEmulatedEightBitPagesMarkTheirPage) {
  SelectDirect3D();
  ASSERT_EQ(OpenGlideWindow(TestWindow(), GR_RESOLUTION_640x480, 0, 0, 0, 2, 1), 1);
  ASSERT_EQ(EightBitEmulated, 1);
  CaptureTraces();
  EmulatedTexture set{};
  set.key = 3;
  set.paletteId = 7;
  // This set lives on the stack and has no surface. It is put into the list by hand, so only the
  // marking of pages is tested, and nothing may draw with it or release it.
  EmulatedTextureSets = &set;
  GrTexInfo tex{GR_LOD_256, GR_LOD_256, GR_ASPECT_1x1, GR_TEXFMT_P_8, nullptr};

  // A value other than -1 shows that linking a set also drops the choice made for an earlier one.
  D3DTexturePages[3].variantPaletteId = 5;
  DownloadTextureMipMap(0, 0x30000, GR_MIPMAPLEVELMASK_BOTH, &tex, 3);
  EXPECT_EQ(D3DTexturePages[3].emulated, 1);
  EXPECT_EQ(D3DTexturePages[3].set, &set);
  EXPECT_EQ(D3DTexturePages[3].variantPaletteId, -1);
  EXPECT_EQ(D3DTexturePages[3].variantTexture, nullptr);

  // Beyond the emulated memory: nothing is marked.
  const D3DTexturePage last = D3DTexturePages[31];
  DownloadTextureMipMap(0, 0x200000, GR_MIPMAPLEVELMASK_BOTH, &tex, 3);
  EXPECT_EQ(std::memcmp(&last, &D3DTexturePages[31], sizeof last), 0);

  // A key nobody registered.
  const D3DTexturePage page4 = D3DTexturePages[4];
  // The list holds key 3 alone. An unknown key is traced, and page 4 must stay as it was, without
  // being half marked.
  DownloadTextureMipMap(0, 0x40000, GR_MIPMAPLEVELMASK_BOTH, &tex, 9);
  EXPECT_TRUE(Traced("ERROR: 8Bit texture not marked as emulated"));
  EXPECT_EQ(std::memcmp(&page4, &D3DTexturePages[4], sizeof page4), 0);

  uint32_t palette[256] = {};
  DownloadTexturePalette(0, GR_TEXTABLE_PALETTE, palette, 7);
  EXPECT_EQ(CurrentPaletteId, 7);
  // The set goes out of scope here, so it must leave the list first, or a later release would walk
  // into dead memory. The checks since it was linked are not fatal, so a failed one still gets
  // this far.
  EmulatedTextureSets = nullptr;
}
