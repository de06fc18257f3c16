// Finding and checking the Direct3D devices.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "d3d_session.h"
#include "engine/backend3d.h"
#include "engine/d3d/device.h"
#include "engine/glide.h"
#include "platform/display/ddraw_testing.h"
#include "support/engine_fakes.h"

using namespace engine_test;

namespace {

// Builds the list from the layer's adapters, as Select3DDevice does first.
int32_t ListDevices() {
  // Capturing has to start before the enumeration, because the device checks emit their traces
  // while it runs.
  CaptureTraces();
  return EnumerateD3DDevices();
}

}  // namespace

// No adapter is set here, so the test runs against the adapter and device the layer starts with.
// The return value is a success flag; the number of entries is in Device3DCount.
TEST(DeviceCheck, TheLayersOwnDevicePassesAsAHardwareDevice) {
  ASSERT_EQ(ListDevices(), 1);
  ASSERT_EQ(Device3DCount, 1);
  const Device3D& e = Device3DList[0];
  EXPECT_EQ(e.kind, DEVICE3D_DIRECT3D);
  EXPECT_STREQ(e.adapterName, "Tavren display");
  EXPECT_STREQ(e.deviceName, "Tavren software raster");
  EXPECT_EQ(e.eightBitTextures, 0);
  // Stops the test before the dereference on the next line if the entry has no info block.
  ASSERT_NE(e.info, nullptr);
  const D3DDeviceInfo& info = *e.info;
  EXPECT_EQ(info.adapterGuidPtr, nullptr);  // the default adapter
  // The pointer leads back into the same info block, so a plain copy of the struct would still
  // point at the GUID of the old one.
  EXPECT_EQ(info.deviceGuidPtr, &info.deviceGuid);
  EXPECT_TRUE(info.deviceGuid == IID_SoftwareRasterDevice);
  EXPECT_EQ(info.usesHardwareDesc, 1);
  EXPECT_EQ(info.textureCaps, static_cast<uint32_t>(DDSCAPS_TEXTURE));
  EXPECT_EQ(info.textureCaps2, static_cast<uint32_t>(DDSCAPS2_TEXTUREMANAGE));
  const DDPIXELFORMAT a1r5g5b5 = PixelFormatA1R5G5B5();
  EXPECT_EQ(std::memcmp(&info.format16, &a1r5g5b5, sizeof a1r5g5b5), 0);
  // With no palettised format on offer, the 8-bit slot holds the 16-bit format, which goes
  // together with eightBitEmulated being 1 below.
  EXPECT_EQ(std::memcmp(&info.format8, &info.format16, sizeof a1r5g5b5), 0);
  EXPECT_EQ(info.formatDepth.dwFlags, static_cast<uint32_t>(DDPF_ZBUFFER));
  EXPECT_EQ(info.eightBitEmulated, 1);
  EXPECT_EQ(info.foundFormats, static_cast<uint32_t>(FORMAT_FOUND_16BIT | FORMAT_FOUND_1555 | FORMAT_FOUND_DEPTH |
                                                     FORMAT_TAKEN_DEPTH));
  // The whole list is compared, so the order matters and one trace more or less fails the test.
  // The newline in the last text is part of the trace itself.
  const std::vector<std::string> expected = {"Checking 3D device:", "Tavren display",
                                             "WARNING: No 8bit texture support!!!!!!!", "3D device OK\n"};
  EXPECT_EQ(Traces(), expected);
  // The check's objects are all gone again.
  EXPECT_EQ(DDLiveObjects(), 0);
  EXPECT_EQ(DDTestCallCount(DD_CALL_CREATE_TEXTURE), 1);  // only the 16-bit test texture
}

// Counterpart of the test above: the device offers a palettised format beside the 16-bit one, so
// nothing is emulated.
TEST(DeviceCheck, ADeviceWithPalettisedTexturesTexturesFromThemItself) {
  DDTestDevice d = DeviceNumbered(1);
  d.texture_formats = {PixelFormatA1R5G5B5(), PixelFormatPal8()};
  DDTestSetAdapters({AdapterWith({d}, "Second card", false, 7)});
  ASSERT_EQ(ListDevices(), 1);
  const D3DDeviceInfo& info = *Device3DList[0].info;
  EXPECT_EQ(info.eightBitEmulated, 0);
  // The entry's flag is the reverse of eightBitEmulated in the info block: 1 and 0 here, 0 and 1
  // for the device without palettised textures.
  EXPECT_EQ(Device3DList[0].eightBitTextures, 1);
  EXPECT_NE(info.format8.dwFlags & DDPF_PALETTEINDEXED8, 0u);
  EXPECT_TRUE(Traced("Card OK."));
  // One test texture for the 16-bit format and one for the 8-bit format, against a single one when
  // the 8-bit format is emulated.
  EXPECT_EQ(DDTestCallCount(DD_CALL_CREATE_TEXTURE), 2);
  // A second display adapter is addressed by its GUID.
  ASSERT_EQ(info.adapterGuidPtr, &info.adapterGuid);
  // The number 7 given to AdapterWith above comes back as GUID number 1007.
  EXPECT_TRUE(info.adapterGuid == GuidNumbered(1007));
}

TEST(DeviceCheck, TheEmulationDescriptionStandsInForAMissingHardwareOne) {
  // Check3DDevice is called directly here, so the entry is filled in by hand instead of by the
  // enumeration. Value-initialising both structs leaves the hardware description all zero, which
  // makes the check turn to the emulation one, and leaves the adapter GUID pointer null for the
  // default adapter.
  Device3D entry{};
  std::snprintf(entry.adapterName, sizeof entry.adapterName, "%s", "Soft");
  auto* info = new D3DDeviceInfo{};
  entry.info = info;
  info->emulationDesc = DDStandardDevice().hardware;
  info->deviceGuid = IID_SoftwareRasterDevice;
  // Set by hand to point into the same block, the relation an enumerated entry has.
  info->deviceGuidPtr = &info->deviceGuid;
  CaptureTraces();
  EXPECT_EQ(Check3DDevice(&entry), 1);
  EXPECT_EQ(info->usesHardwareDesc, 0);
  // The test allocated the block, and a passing check leaves it to the caller to free.
  delete info;
}

// One rejection per check: a device description or a failing call that fails
// exactly that check.
struct RejectCase {
  // Becomes the test's name suffix, so it has to be unique in the table and made of letters and
  // digits.
  const char* name;
  // Edits the standard adapter before it is installed; empty in the rows that fail a call and
  // leave the adapter alone.
  std::function<void(DDTestAdapter&)> change;
  DDCall fail;           // DD_CALL_COUNT: none
  int32_t fail_after;    // successes before the call fails
  // Has to be the last trace of the run, not merely one of them.
  const char* trace;
};

class DeviceRejectTest : public testing::TestWithParam<RejectCase> {};

TEST_P(DeviceRejectTest, RejectsWithItsTrace) {
  const RejectCase& c = GetParam();
  DDTestAdapter adapter = DDStandardAdapter();
  // Rows that pass nullptr give an empty std::function, and calling one throws.
  if (c.change) c.change(adapter);
  DDTestSetAdapters({adapter});
  // The count lets earlier calls of the same kind through. The Texture8 row uses 1: the 16-bit
  // test texture is created, and the second creation, the 8-bit one, fails.
  if (c.fail != DD_CALL_COUNT) DDTestFailCall(c.fail, c.fail_after);
  EXPECT_EQ(ListDevices(), 0);
  EXPECT_EQ(Device3DCount, 0);
  // Shows that the device got as far as the check, so the empty list comes from a rejection and
  // not from the enumeration skipping it.
  EXPECT_TRUE(Traced("Checking 3D device:"));
  EXPECT_TRUE(Traced(c.trace)) << c.trace;
  EXPECT_FALSE(Traced("3D device OK\n"));
  // The rejecting trace comes last, so no further check reported anything after it.
  EXPECT_EQ(Traces().back(), c.trace);
  // Each rejection leaves the check at a different point, with a different set of objects made so
  // far; all of them have to be released.
  EXPECT_EQ(DDLiveObjects(), 0);
}

// Returns a reference into the adapter, so the lambdas below change it in place. The adapter must
// have at least one device.
static D3DDEVICEDESC& Hw(DDTestAdapter& a) { return a.devices[0].hardware; }

// Rows with DD_CALL_COUNT change the adapter and let all calls succeed; the others make one call
// fail. The size rows miss 256 from both sides: a maximum height of 128 is too small, a minimum
// width of 512 too large. Texture8 first adds a palettised format, since the standard device has
// none and would never create an 8-bit texture. No16BitFormat ends in the same trace as Texture16,
// though no call is made to fail.
INSTANTIATE_TEST_SUITE_P(
    Checks, DeviceRejectTest,
    testing::Values(
        RejectCase{"NoDevCaps", [](DDTestAdapter& a) { Hw(a).dwFlags = D3DDD_COLORMODEL; }, DD_CALL_COUNT, 0,
                   "ERROR: Get device info failed"},
        RejectCase{"Mono", [](DDTestAdapter& a) { Hw(a).dcmColorModel = D3DCOLOR_MONO; }, DD_CALL_COUNT, 0,
                   "ERROR: Device is software renderer"},
        RejectCase{"NoFloatTL", [](DDTestAdapter& a) { Hw(a).dwDevCaps &= ~D3DDEVCAPS_FLOATTLVERTEX; },
                   DD_CALL_COUNT, 0, "ERROR: TLVERTEX not supported"},
        RejectCase{"NoDrawPrimTL", [](DDTestAdapter& a) { Hw(a).dwDevCaps &= ~D3DDEVCAPS_DRAWPRIMTLVERTEX; },
                   DD_CALL_COUNT, 0, "ERROR: DrawPrimitive not supported"},
        RejectCase{"SmallTextures", [](DDTestAdapter& a) { Hw(a).dwMaxTextureHeight = 128; }, DD_CALL_COUNT, 0,
                   "ERROR: Can't do 256x256 textures"},
        RejectCase{"BigMinimum", [](DDTestAdapter& a) { Hw(a).dwMinTextureWidth = 512; }, DD_CALL_COUNT, 0,
                   "ERROR: Can't do 256x256 textures"},
        // The enumeration makes the first DirectDraw object and interfaces; the check the second.
        RejectCase{"DirectDrawCreate", nullptr, DD_CALL_CREATE, 1, "ERROR: Failed to create (lpDD)"},
        RejectCase{"DirectDraw4", nullptr, DD_CALL_QUERY_DIRECTDRAW4, 1, "ERROR: Failed to create (lpDD4)"},
        RejectCase{"CooperativeLevel", nullptr, DD_CALL_SET_COOPERATIVE_LEVEL, 0,
                   "ERROR: SetcooperativeLevel failed"},
        RejectCase{"GetCaps", nullptr, DD_CALL_GET_CAPS, 0, "ERROR: GetCaps failed"},
        RejectCase{"No2DHardware", [](DDTestAdapter& a) { a.hardware_caps2 = DDCAPS2_NO2DDURING3DSCENE; },
                   DD_CALL_COUNT, 0, "ERROR: Can't load textures during rendering"},
        RejectCase{"No2DEmulation", [](DDTestAdapter& a) { a.emulation_caps2 = DDCAPS2_NO2DDURING3DSCENE; },
                   DD_CALL_COUNT, 0, "ERROR: Can't load textures during rendering"},
        RejectCase{"Direct3D3", nullptr, DD_CALL_QUERY_DIRECT3D3, 1, "ERROR: Failed to create (lpD3D3)"},
        RejectCase{"Primary", nullptr, DD_CALL_CREATE_PRIMARY, 0, "ERROR: Failed to create (lpPrimary)"},
        RejectCase{"Device", nullptr, DD_CALL_CREATE_DEVICE, 0, "ERROR: Failed to create (lpD3DDev3)"},
        RejectCase{"TextureFormats", nullptr, DD_CALL_ENUM_TEXTURE_FORMATS, 0, "ERROR: Enum textures failed"},
        RejectCase{"DepthFormats", nullptr, DD_CALL_ENUM_ZBUFFER_FORMATS, 0, "ERROR: Enum zbuffer failed"},
        RejectCase{"NoDepthFormat", [](DDTestAdapter& a) { a.devices[0].zbuffer_formats.clear(); }, DD_CALL_COUNT,
                   0, "ERROR: No zbuffer format"},
        RejectCase{"Texture16", nullptr, DD_CALL_CREATE_TEXTURE, 0,
                   "CanDeviceTexture failed - Device can't create 256x256 16bit texture"},
        RejectCase{"Texture8",
                   [](DDTestAdapter& a) { a.devices[0].texture_formats.push_back(PixelFormatPal8()); },
                   DD_CALL_CREATE_TEXTURE, 1, "CanDeviceTexture failed - Device can't create 256x256 8bit texture"},
        RejectCase{"No16BitFormat", [](DDTestAdapter& a) { a.devices[0].texture_formats = {PixelFormatPal8()}; },
                   DD_CALL_COUNT, 0, "CanDeviceTexture failed - Device can't create 256x256 16bit texture"}),
    [](const testing::TestParamInfo<RejectCase>& info) { return std::string(info.param.name); });

TEST(DeviceEnumeration, SkipsDevicesWithoutHardwareOrGuid) {
  DDTestDevice no_hardware = DeviceNumbered(1);
  // A zero colour model in the hardware description counts as no hardware. The enumeration drops
  // such a device itself, although Check3DDevice can also work from an emulation description.
  no_hardware.hardware.dcmColorModel = 0;
  DDTestDevice no_guid = DeviceNumbered(2);
  no_guid.null_guid = 1;
  DDTestSetAdapters({AdapterWith({no_hardware, no_guid, DeviceNumbered(3)})});
  ASSERT_EQ(ListDevices(), 1);
  ASSERT_EQ(Device3DCount, 1);
  // Skipped devices take no slot: the third device enumerated is entry 0.
  EXPECT_STREQ(Device3DList[0].deviceName, "Device 3");
  EXPECT_EQ(TraceCount("Checking 3D device:"), 1);  // the skipped ones were never checked
}

TEST(DeviceEnumeration, ARejectedDeviceLeavesItsSlotToTheNext) {
  DDTestDevice bad = DeviceNumbered(1);
  // The hardware description is still there, so the enumeration passes this device on and the
  // check rejects it, unlike the skipped devices in the test above.
  bad.hardware.dcmColorModel = D3DCOLOR_MONO;
  DDTestSetAdapters({AdapterWith({bad, DeviceNumbered(2)}, "First"), AdapterWith({DeviceNumbered(3)}, "Second", false, 2)});
  // Returns 1 although two entries follow: the result says whether there are any devices, not how
  // many.
  ASSERT_EQ(ListDevices(), 1);
  ASSERT_EQ(Device3DCount, 2);
  EXPECT_STREQ(Device3DList[0].deviceName, "Device 2");
  EXPECT_STREQ(Device3DList[0].adapterName, "First");
  EXPECT_STREQ(Device3DList[1].deviceName, "Device 3");
  EXPECT_STREQ(Device3DList[1].adapterName, "Second");
  // The slot after the last entry has to stay without an info block.
  EXPECT_EQ(Device3DList[2].info, nullptr);
  EXPECT_EQ(DDLiveObjects(), 0);
}

TEST(DeviceEnumeration, FiveDevicesGiveFourEntriesAndNoGlideEntry) {
  std::vector<DDTestDevice> devices;
  // Numbered 0 to 4, so entry i should carry the name "Device i" and device 4 is the one left out.
  for (uint32_t i = 0; i < 5; ++i) devices.push_back(DeviceNumbered(i));
  DDTestSetAdapters({AdapterWith({devices[0], devices[1], devices[2]}, "A"),
                     AdapterWith({devices[3], devices[4]}, "B", false, 1)});
  // With the fake library in place, an attempt to open Glide would show up in its count of opens,
  // checked at the end.
  UseFakeGlideLibrary();
  // Select3DDevice is called directly here and not through ListDevices, so capturing has to be
  // started separately.
  CaptureTraces();
  ASSERT_EQ(Select3DDevice(0, 0, 0), 1);
  ASSERT_EQ(Device3DCount, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Device3DList[i].kind, DEVICE3D_DIRECT3D);
    EXPECT_EQ(Device3DList[i].deviceName, "Device " + std::to_string(i));
  }
  // The fifth device is not even checked once four entries are taken.
  EXPECT_EQ(TraceCount("Checking 3D device:"), 4);
  EXPECT_EQ(FakeGlide().opens, 0);
  Free3DDevices();
}

TEST(DeviceEnumeration, LongNamesAreCutTo31Characters) {
  DDTestDevice d = DeviceNumbered(1);
  // Forty characters, of which 31 and the terminating zero are kept.
  d.name = std::string(40, 'd');
  DDTestSetAdapters({AdapterWith({d}, "An adapter description longer than thirty-one characters")});
  ASSERT_EQ(ListDevices(), 1);
  EXPECT_EQ(std::string(Device3DList[0].deviceName), std::string(31, 'd'));
  // The cut falls inside a word: "An adapter description longer " is 30 characters, so one letter
  // of "than" remains.
  EXPECT_EQ(std::string(Device3DList[0].adapterName), "An adapter description longer t");
}

TEST(DeviceEnumeration, AFailedAdapterEnumerationAddsNothing) {
  DDTestFailCall(DD_CALL_ENUMERATE);
  EXPECT_EQ(ListDevices(), 0);
  EXPECT_EQ(Device3DCount, 0);
  // The adapter enumeration has to work again, or the second half would never reach the device
  // enumeration it is meant to fail.
  DDTestClearFailures();
  DDTestFailCall(DD_CALL_ENUM_DEVICES);
  EXPECT_EQ(ListDevices(), 0);
  EXPECT_EQ(Device3DCount, 0);
  EXPECT_EQ(DDLiveObjects(), 0);
}

// --- the format choice ---------------------------------------------------------------------

namespace {

// Feeds the formats one by one to the enumeration callback, with the choice building up in a
// zeroed info block. The callback's return value is ignored, so every format in the list is
// offered. The list is taken by value because the callback gets a non-const pointer.
D3DDeviceInfo Choose(std::vector<DDPIXELFORMAT> formats) {
  D3DDeviceInfo info{};
  for (DDPIXELFORMAT& f : formats) EnumPixelFormat(&f, &info);
  return info;
}

// Compares every byte, so formats that differ only in an unused field still count as different.
bool Same(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

TEST(PixelFormatChoice, PrefersOneFiveFiveFiveAndKeepsTheFirstOfEachOtherKind) {
  const DDPIXELFORMAT r565 = PixelFormatR5G6B5(), a1555 = PixelFormatA1R5G5B5(), pal8 = PixelFormatPal8();
  // The colour masks of 1-5-5-5 with an alpha mask of 0, so it is a 16-bit format but not the
  // preferred one.
  const DDPIXELFORMAT x1555 = d3d_test::RgbFormat(0x7C00, 0x03E0, 0x001F, 0);
  DDPIXELFORMAT depth = PixelFormatFloatDepth(), depth_other = depth, rgb32 = PixelFormatX8R8G8B8();
  // The extra flag makes this depth format unsuitable; it is listed first below and must still
  // lose to the plain one.
  depth_other.dwFlags |= DDPF_ALPHAPIXELS;

  // The same two formats in both orders: 1-5-5-5 replaces an earlier 5-6-5 and is not replaced by
  // a later one.
  EXPECT_TRUE(Same(Choose({r565, a1555}).format16, a1555));
  EXPECT_TRUE(Same(Choose({a1555, r565}).format16, a1555));
  D3DDeviceInfo only565 = Choose({r565});
  EXPECT_TRUE(Same(only565.format16, r565));
  EXPECT_EQ(only565.foundFormats, static_cast<uint32_t>(FORMAT_FOUND_16BIT));
  EXPECT_TRUE(Same(Choose({r565, x1555}).format16, x1555));  // no 1-5-5-5 found: the last 16-bit one
  EXPECT_EQ(Choose({rgb32}).foundFormats, 0u);                // other RGB bit counts are ignored
  D3DDeviceInfo z = Choose({depth_other, depth, PixelFormatFloatDepth()});
  EXPECT_TRUE(Same(z.formatDepth, depth));
  EXPECT_EQ(z.foundFormats, static_cast<uint32_t>(FORMAT_FOUND_DEPTH | FORMAT_TAKEN_DEPTH));
  DDPIXELFORMAT pal8b = pal8;
  // A change in a field that plays no part in the choice, just so the comparison can tell the
  // second palettised format from the first.
  pal8b.dwFourCC = 9;
  D3DDeviceInfo p = Choose({pal8, pal8b, a1555});
  EXPECT_TRUE(Same(p.format8, pal8));
  EXPECT_EQ(p.foundFormats, static_cast<uint32_t>(FORMAT_FOUND_8BIT | FORMAT_TAKEN_8BIT | FORMAT_FOUND_16BIT |
                                                  FORMAT_FOUND_1555));
  // Once 1-5-5-5 is found every later format is read as non-RGB: a palettised one still counts.
  D3DDeviceInfo after = Choose({a1555, r565, pal8, depth});
  EXPECT_TRUE(Same(after.format16, a1555));
  EXPECT_TRUE(Same(after.format8, pal8));
  EXPECT_TRUE(Same(after.formatDepth, depth));
  // A null info block is tolerated, and the result lets the enumeration go on.
  EXPECT_EQ(EnumPixelFormat(&depth, nullptr), D3DENUMRET_OK);
}

TEST(PixelFormatChoice, AlphaBitsBelongToTheFormatThatHasThem) {
  // A format without an alpha mask after one with one-bit alpha (even on an
  // earlier device) is not taken for 1-5-5-5.
  Choose({PixelFormatA1R5G5B5()});
  const DDPIXELFORMAT x1555 = d3d_test::RgbFormat(0x7C00, 0x03E0, 0x001F, 0);
  // If the first format passed for 1-5-5-5, it would be kept and the flag set. As it does not, the
  // later 5-6-5 replaces it as the last 16-bit format seen.
  D3DDeviceInfo next = Choose({x1555, PixelFormatR5G6B5()});
  EXPECT_TRUE(Same(next.format16, PixelFormatR5G6B5()));
  EXPECT_EQ(next.foundFormats & FORMAT_FOUND_1555, 0u);
  // The other way round, within one device: the format without alpha must not replace the real
  // 1-5-5-5.
  D3DDeviceInfo same = Choose({PixelFormatA1R5G5B5(), x1555});
  EXPECT_TRUE(Same(same.format16, PixelFormatA1R5G5B5()));
}
