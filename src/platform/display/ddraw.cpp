// The display device: objects, surfaces in memory, blits, flips, clears, the
// device's recorded states, the test configuration.
#include "platform/display/ddraw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/backend.h"
#include "platform/display/ddraw_objects.h"
#include "platform/display/ddraw_present.h"
#include "platform/display/ddraw_testing.h"
#include "platform/display/pixelformat.h"
#include "platform/raster/raster.h"

// --- identifiers --------------------------------------------------------------

bool operator==(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }

// QueryInterface and FindDevice compare identifiers over the whole GUID with the operator above. A
// caller has to pass these very constants; an interface asked for under another value ends in
// DDERR_NOINTERFACE.
const GUID IID_IDirectDraw4 = {0x7A3E1001, 0x51C2, 0x4E0B, {0x9A, 0x11, 0x54, 0x61, 0x76, 0x72, 0x65, 0x01}};
const GUID IID_IDirect3D3 = {0x7A3E1002, 0x51C2, 0x4E0B, {0x9A, 0x11, 0x54, 0x61, 0x76, 0x72, 0x65, 0x02}};
const GUID IID_IDirect3DTexture2 = {0x7A3E1003, 0x51C2, 0x4E0B, {0x9A, 0x11, 0x54, 0x61, 0x76, 0x72, 0x65, 0x03}};
const GUID IID_SoftwareRasterDevice = {0x7A3E1004, 0x51C2, 0x4E0B, {0x9A, 0x11, 0x54, 0x61, 0x76, 0x72, 0x65, 0x04}};

// --- formats ------------------------------------------------------------------

static DDPIXELFORMAT RgbFormat(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  // The braces zero the fields that are not set below, which matters because SameFormat compares
  // masks and flags field by field. DDPF_ALPHAPIXELS goes in only with a non-zero alpha mask, so
  // X8R8G8B8 and a 32-bit format with alpha never count as the same.
  DDPIXELFORMAT f{};
  f.dwSize = sizeof(DDPIXELFORMAT);
  f.dwFlags = DDPF_RGB | (a != 0 ? static_cast<uint32_t>(DDPF_ALPHAPIXELS) : 0u);
  f.dwRGBBitCount = bits;
  f.dwRBitMask = r;
  f.dwGBitMask = g;
  f.dwBBitMask = b;
  f.dwRGBAlphaBitMask = a;
  return f;
}

// This format and X8R8G8B8 below are the two that IsRenderTarget accepts, and also the two that
// DisplayMode reports for a mode set by the exclusive owner.
DDPIXELFORMAT PixelFormatR5G6B5() { return RgbFormat(16, 0xF800, 0x07E0, 0x001F, 0); }
DDPIXELFORMAT PixelFormatX8R8G8B8() { return RgbFormat(32, 0xFF0000, 0x00FF00, 0x0000FF, 0); }
DDPIXELFORMAT PixelFormatA1R5G5B5() { return RgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000); }

// The colour masks stay zero because a pixel is an index, not a colour. The format also lacks
// DDPF_RGB, which is why ValidPixelFormat has to let it through before it tests that flag.
DDPIXELFORMAT PixelFormatPal8() {
  DDPIXELFORMAT f{};
  f.dwSize = sizeof(DDPIXELFORMAT);
  f.dwFlags = DDPF_PALETTEINDEXED8;
  f.dwRGBBitCount = 8;
  return f;
}

DDPIXELFORMAT PixelFormatFloatDepth() {
  DDPIXELFORMAT f{};
  f.dwSize = sizeof(DDPIXELFORMAT);
  f.dwFlags = DDPF_ZBUFFER;
  f.dwZBufferBitDepth = 32;
  f.dwZBitMask = 0xFFFFFFFFu;
  return f;
}

// dwSize is left out of the comparison, so a caller's format matches on flags, bit count and masks
// alone. MakeSurface writes the proper dwSize into the surface's own copy.
static bool SameFormat(const DDPIXELFORMAT& a, const DDPIXELFORMAT& b) {
  return a.dwFlags == b.dwFlags && a.dwRGBBitCount == b.dwRGBBitCount && a.dwRBitMask == b.dwRBitMask &&
         a.dwGBitMask == b.dwGBitMask && a.dwBBitMask == b.dwBBitMask &&
         a.dwRGBAlphaBitMask == b.dwRGBAlphaBitMask;
}

static bool IsPal8(const DDPIXELFORMAT& f) { return (f.dwFlags & DDPF_PALETTEINDEXED8) != 0; }
static bool IsDepth(const DDPIXELFORMAT& f) { return (f.dwFlags & DDPF_ZBUFFER) != 0; }
static bool IsRenderTarget(const DDPIXELFORMAT& f) {
  return SameFormat(f, PixelFormatR5G6B5()) || SameFormat(f, PixelFormatX8R8G8B8());
}

// One channel of `pixel` widened to 8 bits by repeating its top bits.
static uint32_t ChannelTo8(uint32_t pixel, uint32_t mask) {
  uint32_t bits = static_cast<uint32_t>(ChannelBits(mask));
  // An absent channel has a zero mask and reads as 0. Without this return the loop below would not
  // end, since `have` would grow by 0 bits each time round.
  if (bits == 0) return 0;
  uint32_t v = (pixel & mask) >> ChannelShift(mask);
  // A channel of eight bits or more keeps its top eight.
  if (bits >= 8) return v >> (bits - 8);
  uint32_t out = 0;
  int have = 0;
  // Each round places the value below the bits already filled. A 5-bit 22 (10110) first shifts
  // left by 3 and gives 176; then `have` is 5, the shift is -2, and 22 >> 2 adds 5, so the result
  // is 181. Full scale stays full scale: 31 gives 248 | 7 = 255.
  while (have < 8) {
    int shift = 8 - have - static_cast<int>(bits);
    out |= shift >= 0 ? v << shift : v >> -shift;
    have += static_cast<int>(bits);
  }
  return out & 0xFF;
}

// The reverse of ChannelTo8: the low bits that the channel has no room for are dropped. With the
// green mask 0x07E0, 255 >> 2 is 63, which shifted up by 5 fills the mask exactly. A zero mask
// yields 0, so ArgbToPixel can pass the alpha mask of a format that has no alpha.
static uint32_t ChannelFrom8(uint32_t value, uint32_t mask) {
  uint32_t bits = static_cast<uint32_t>(ChannelBits(mask));
  if (bits == 0) return 0;
  uint32_t v = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
  return (v << ChannelShift(mask)) & mask;
}

// The result is 0x00RRGGBB; alpha is dropped and the top byte is left zero.
uint32_t DDPixelToRgb(uint32_t pixel, const DDPIXELFORMAT& f) {
  return ChannelTo8(pixel, f.dwRBitMask) << 16 | ChannelTo8(pixel, f.dwGBitMask) << 8 |
         ChannelTo8(pixel, f.dwBBitMask);
}

// Clear2 uses this to turn its ARGB colour into a raw pixel of the target. Opaque red, 0xFFFF0000,
// becomes 0xF800 in R5G6B5: red keeps its top five bits, and alpha vanishes because that mask is
// zero.
static uint32_t ArgbToPixel(uint32_t argb, const DDPIXELFORMAT& f) {
  return ChannelFrom8((argb >> 16) & 0xFF, f.dwRBitMask) | ChannelFrom8((argb >> 8) & 0xFF, f.dwGBitMask) |
         ChannelFrom8(argb & 0xFF, f.dwBBitMask) | ChannelFrom8(argb >> 24, f.dwRGBAlphaBitMask);
}

// --- the layer's state -----------------------------------------------------------

namespace {

// One switch for each DDCall, set by DDTestFailCall and used up by CallFails. The successes are
// spent first, then the failures.
struct FailSwitch {
  int32_t armed;
  int32_t successes_left;
  int32_t failures_left;  // 0: fails for good
};

// The state that all objects of the layer share, held in a single instance reached through
// Layer(). It ties the display mode, the test switches, the counters and the list of surfaces
// together.
struct LayerState {
  bool adapters_set = false;
  // Objects remember an index into this list, not a pointer, so the list can be replaced while
  // they live. AdapterOf checks the index at each lookup.
  std::vector<DDTestAdapter> adapters;
  // The display: a mode set by the exclusive owner, else the desktop.
  DDDirectDraw* exclusive_owner = nullptr;
  // Counts only together with exclusive_owner: an owner that has not set a mode still sees the
  // desktop.
  int32_t mode_set = 0;
  int32_t mode_width = 0, mode_height = 0, mode_bits = 0;
  FailSwitch fail[DD_CALL_COUNT] = {};
  int32_t calls[DD_CALL_COUNT] = {};
  // What Restore answers for a lost surface; DD_OK lets it come back.
  HRESULT restore_result = DD_OK;
  // Extra bytes at the end of each row, to show up code that takes the pitch for width times pixel
  // size.
  int32_t pitch_padding = 0;
  DDStats stats = {};
  // Objects made and not yet destroyed; Died releases the presenter when this gets back to zero.
  int32_t live = 0;
  // Holds no references. MakeSurface adds a surface and its last Release takes it out, so the list
  // never names a dead one.
  std::vector<DDSurface*> surfaces;
};

// The standard adapter is put in on the first call. A flag decides this, not an empty list, so
// that a test which sets no adapters at all keeps an empty list instead of getting the standard
// one back.
LayerState& Layer() {
  static LayerState state;
  if (!state.adapters_set) {
    state.adapters_set = true;
    state.adapters.push_back(DDStandardAdapter());
  }
  return state;
}

const DDPresenter& Presenter() { return PlatformHeadless() ? HeadlessPresenter() : SdlPresenter(); }

// Counts the call and says whether the test configuration makes it fail.
bool CallFails(DDCall call) {
  // The call is counted before the switch is looked at, so DDTestCallCount includes calls that
  // were made to fail. Methods that check a pointer ahead of CallFails do not count a call turned
  // down by that check.
  LayerState& s = Layer();
  ++s.calls[call];
  FailSwitch& f = s.fail[call];
  if (!f.armed) return false;
  if (f.successes_left > 0) {
    --f.successes_left;
    return false;
  }
  // With successes 2 and failures 1, calls one and two pass, call three fails and disarms the
  // switch, and call four passes again. When failures_left starts at 0 the first half of the test
  // is false, so the switch stays armed and the call goes on failing.
  if (f.failures_left > 0 && --f.failures_left == 0) f.armed = 0;
  return true;
}

// Goes with every `new` of a layer object, as Died goes with every delete in Destroy. A creation
// without it would bring the count to zero too early and release the presenter under objects still
// in use.
void Born() { ++Layer().live; }

void Died() {
  LayerState& s = Layer();
  if (--s.live == 0) Presenter().release();
}

// Null for an index outside the list, which can happen to an older object after DDTestSetAdapters
// has put in a shorter list. Callers handle the null.
const DDTestAdapter* AdapterOf(int32_t index) {
  const LayerState& s = Layer();
  if (index < 0 || index >= static_cast<int32_t>(s.adapters.size())) return nullptr;
  return &s.adapters[static_cast<size_t>(index)];
}

// Returns the first device with this GUID and, when `index` is given, its position. The pointer
// leads into the layer's own list, so it must not be kept across a change of adapters;
// CreateDevice keeps the index instead.
const DDTestDevice* FindDevice(int32_t adapter, REFIID guid, int32_t* index) {
  const DDTestAdapter* a = AdapterOf(adapter);
  if (a == nullptr) return nullptr;
  for (size_t i = 0; i < a->devices.size(); ++i) {
    if (a->devices[i].guid == guid) {
      if (index != nullptr) *index = static_cast<int32_t>(i);
      return &a->devices[i];
    }
  }
  return nullptr;
}

void DesktopSize(const DDTestAdapter* a, int32_t* w, int32_t* h) {
  // A size fixed by the test adapter wins over the real desktop, and both sides must be positive
  // for it to count.
  if (a != nullptr && a->desktop_width > 0 && a->desktop_height > 0) {
    *w = a->desktop_width;
    *h = a->desktop_height;
    return;
  }
  // The presenter may fail or report an empty size. The fixed size below then makes sure that a
  // primary surface never gets zero rows or columns.
  if (Presenter().desktop_size(w, h) && *w > 0 && *h > 0) return;
  *w = 1024;
  *h = 768;
}

// The display as an object of `adapter` sees it.
void DisplayMode(int32_t adapter, int32_t* w, int32_t* h, DDPIXELFORMAT* format) {
  const LayerState& s = Layer();
  // Both conditions are needed. After SetCooperativeLevel alone there is an owner but no mode, and
  // after RestoreDisplayMode the owner stays while the mode goes; in both cases the desktop is
  // reported.
  if (s.exclusive_owner != nullptr && s.mode_set) {
    *w = s.mode_width;
    *h = s.mode_height;
    *format = s.mode_bits == 16 ? PixelFormatR5G6B5() : PixelFormatX8R8G8B8();
    return;
  }
  const DDTestAdapter* a = AdapterOf(adapter);
  DesktopSize(a, w, h);
  *format = a != nullptr ? a->desktop_format : PixelFormatX8R8G8B8();
}

// Does nothing for an object that does not own the display, so Release and SetCooperativeLevel may
// call it without asking first. Dropping mode_set makes DisplayMode report the desktop again.
void LeaveExclusive(DDDirectDraw* dd) {
  LayerState& s = Layer();
  if (s.exclusive_owner != dd) return;
  s.exclusive_owner = nullptr;
  s.mode_set = 0;
  Presenter().set_exclusive(0, 0, 0);
}

// The end of an object whose last reference went.
template <typename T>
uint32_t Destroy(T* object) {
  // The object goes first and is counted out second, so the presenter is released only after the
  // last object's destructor has run. The returned 0 is the reference count that Release hands to
  // its caller.
  delete object;
  Died();
  return 0;
}

// The end of an interface that lives on another object and holds it.
template <typename T, typename Owner>
uint32_t DestroyFace(T* face, Owner* owner, T* Owner::*slot) {
  // The order matters. The owner's slot is cleared first so that ShareFace cannot hand out a
  // deleted interface, and the owner is released last because the interface's hold may be the last
  // thing keeping it alive, with the slot still inside it.
  if (owner != nullptr && owner->*slot == face) owner->*slot = nullptr;
  Destroy(face);
  if (owner != nullptr) owner->Release();
  return 0;
}

// Another interface of `owner`, made on first demand and shared after that;
// it holds its owner.
template <typename T, typename Owner>
T* ShareFace(T*& face, Owner* owner, Owner* T::*back) {
  // Asking twice gives the same object with one more reference, so pointer comparison works as
  // callers of COM interfaces expect.
  if (face != nullptr) {
    face->AddRef();
    return face;
  }
  // The owner's slot is a plain pointer without a reference, while the new interface does hold its
  // owner. If both held each other, neither count could reach zero.
  face = new T();
  Born();
  face->*back = owner;
  owner->AddRef();
  return face;
}

// Takes the pointer by reference, so the slot is null afterwards and a second call on it does
// nothing.
template <typename T>
void ReleaseHeld(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

template <typename T>
void Hold(T*& slot, T* object) {
  // The new object is taken before the old one is let go. When both are the same object with a
  // count of 1, this order goes 1, 2, 1; the reverse would destroy it and then store a dead
  // pointer.
  if (object != nullptr) object->AddRef();
  if (slot != nullptr) slot->Release();
  slot = object;
}

// Whether any device of `adapter` offers a texture format that `wanted` accepts.
template <typename Wanted>
bool TextureFormatOffered(int32_t adapter, Wanted wanted) {
  // `wanted` is called with each texture format until one fits, and an unknown adapter offers
  // nothing.
  const DDTestAdapter* a = AdapterOf(adapter);
  if (a == nullptr) return false;
  for (const DDTestDevice& d : a->devices)
    for (const DDPIXELFORMAT& t : d.texture_formats)
      if (wanted(t)) return true;
  return false;
}

bool FormatOffered(int32_t adapter, const DDPIXELFORMAT& f) {
  return TextureFormatOffered(adapter, [&f](const DDPIXELFORMAT& t) { return SameFormat(t, f); });
}

// Palettes exist for the 8-bit textures only.
bool PaletteOffered(int32_t adapter) { return TextureFormatOffered(adapter, IsPal8); }

int32_t BytesPerPixel(const DDPIXELFORMAT& f) {
  if (IsDepth(f)) return 4;  // depth is kept as floats whatever the bit count
  if (IsPal8(f)) return 1;
  return static_cast<int32_t>(f.dwRGBBitCount / 8);
}

// All surfaces are made here, with their memory zeroed. The caller must have checked size and
// format already: the arithmetic below relies on sides of at most 8192 or on the size of the
// display.
DDSurface* MakeSurface(int32_t w, int32_t h, const DDPIXELFORMAT& format, uint32_t caps, uint32_t caps2) {
  auto* s = new DDSurface();
  s->caps = caps;
  s->caps2 = caps2;
  s->width = w;
  s->height = h;
  s->format = format;
  s->format.dwSize = sizeof(DDPIXELFORMAT);
  s->bytes_per_pixel = BytesPerPixel(format);
  // Rows are rounded up to a multiple of four bytes before the test padding is added. Five 16-bit
  // pixels take 10 bytes, and (10 + 3) & ~3 makes that 12; with a padding of 6 the pitch would be
  // 18.
  s->pitch = ((w * s->bytes_per_pixel + 3) & ~3) + Layer().pitch_padding;
  // The rasterizer reads pixels in whole groups of four, up to 16 bytes past
  // the last pixel it draws: spare bytes after the last row keep those reads
  // inside the surface.
  s->memory.assign(static_cast<size_t>(s->pitch) * static_cast<size_t>(h) + kRasterSlack, 0);
  Layer().surfaces.push_back(s);
  Born();
  return s;
}

// The first byte of pixel (x, y).
template <typename Surface>
auto PixelAt(Surface* s, int32_t x, int32_t y) {
  // A template so that a const surface yields a const pointer and a writable one a writable
  // pointer. It checks no bounds; callers clip or validate the position first.
  return s->memory.data() + static_cast<size_t>(y) * static_cast<size_t>(s->pitch) +
         static_cast<size_t>(x) * static_cast<size_t>(s->bytes_per_pixel);
}

// Entries start .. start + count - 1 of a 256-entry palette.
bool PaletteRange(uint32_t start, uint32_t count) { return start <= 256 && count <= 256 - start; }

// Tested on the unsigned values, so a negative number passed by a caller shows up as a huge one
// and is refused. The upper bound also keeps the row size of 8192 * 4 = 32768 bytes well inside 32
// bits.
bool ValidSize(uint32_t w, uint32_t h) { return w >= 1 && h >= 1 && w <= 8192 && h <= 8192; }

bool ValidPixelFormat(const DDPIXELFORMAT& f) {
  if (IsPal8(f)) return true;
  if ((f.dwFlags & DDPF_RGB) == 0) return false;
  // 24-bit formats are refused: StorePixel knows pixels of one, two and four bytes. The alpha mask
  // may be zero, but a colour format without one of its three colour masks is turned down.
  return (f.dwRGBBitCount == 16 || f.dwRGBBitCount == 32) && f.dwRBitMask != 0 && f.dwGBitMask != 0 &&
         f.dwBBitMask != 0;
}

// `r` cut to `clip`; false when nothing is left.
bool Intersect(RECT* r, const RECT& clip) {
  // Right and bottom are exclusive, so rectangles that merely touch leave nothing. `r` is
  // overwritten even when the result is false and must not be used then.
  r->left = std::max(r->left, clip.left);
  r->top = std::max(r->top, clip.top);
  r->right = std::min(r->right, clip.right);
  r->bottom = std::min(r->bottom, clip.bottom);
  return r->left < r->right && r->top < r->bottom;
}

RECT WholeSurface(const DDSurface* s) { return RECT{0, 0, s->width, s->height}; }

// A rectangle that is not empty and lies wholly on the surface.
bool InsideSurface(const RECT& r, const DDSurface* s) {
  return r.left >= 0 && r.top >= 0 && r.right <= s->width && r.bottom <= s->height && r.left < r.right &&
         r.top < r.bottom;
}

// The window rectangle a primary with a clipper may be drawn in, in screen coordinates.
bool ClipperWindowRect(const DDSurface* s, RECT* out) {
  // `out` is written only on success. A surface that is not a primary, or a clipper that has no
  // window yet, means that no window limits the drawing.
  if ((s->caps & DDSCAPS_PRIMARYSURFACE) == 0 || s->clipper == nullptr || s->clipper->window == nullptr)
    return false;
  // The client rectangle starts at 0, 0, so its right and bottom are the size, and the origin is
  // moved from there to the screen. A 640 by 480 client area at 100, 50 gives the rectangle 100,
  // 50, 740, 530.
  RECT client{};
  POINT origin{0, 0};
  if (!DDGetClientRect(s->clipper->window, &client) || !DDClientToScreen(s->clipper->window, &origin))
    return false;
  *out = RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
  return true;
}

// memcpy puts no demand on alignment, which the test padding can break for whole rows. The 16-bit
// case narrows the value first, so the low half is what gets stored.
void StorePixel(uint8_t* p, int32_t bytes, uint32_t value) {
  switch (bytes) {
    case 1: *p = static_cast<uint8_t>(value); break;
    case 2: { uint16_t v = static_cast<uint16_t>(value); std::memcpy(p, &v, 2); break; }
    default: std::memcpy(p, &value, 4); break;
  }
}

// The first row of the rectangle pixel by pixel, the others copied from it.
void FillRect(DDSurface* s, const RECT& r, uint32_t value) {
  // `r` must be non-empty and already clipped to the surface, since the first pixel is reached
  // without a check. Just the rectangle's own bytes are copied to each further row, which leaves
  // pixels beside it and the padding alone.
  const int32_t bpp = s->bytes_per_pixel;
  const size_t bytes = static_cast<size_t>(r.right - r.left) * static_cast<size_t>(bpp);
  uint8_t* first = PixelAt(s, r.left, r.top);
  for (int32_t x = r.left; x < r.right; ++x) StorePixel(first + static_cast<size_t>(x - r.left) * bpp, bpp, value);
  for (int32_t y = r.top + 1; y < r.bottom; ++y) std::memcpy(PixelAt(s, r.left, y), first, bytes);
  ++s->version;
}


}  // namespace

// Anything other than R5G6B5 is announced as XRGB8888, including formats that are not laid out
// like that; DDFrameToTexture converts those pixel by pixel. The two functions have to agree on
// this choice.
DDTextureLayout DDFrameTextureLayout(const DDPIXELFORMAT& f) {
  return SameFormat(f, PixelFormatR5G6B5()) ? DD_TEXTURE_RGB565 : DD_TEXTURE_XRGB8888;
}

void DDFrameToTexture(const DDFrame& frame, uint8_t* texture, int32_t pitch) {
  const int32_t bytes = static_cast<int32_t>(frame.format.dwRGBBitCount / 8);
  // True when the frame's pixels already have the texture's layout, so that rows can be copied as
  // they are.
  const bool same = DDFrameTextureLayout(frame.format) == DD_TEXTURE_RGB565 ||
                    SameFormat(frame.format, PixelFormatX8R8G8B8());
  for (int32_t y = 0; y < frame.height; ++y) {
    // Frame and texture each have their own pitch, so the picture cannot be copied in one piece.
    const uint8_t* in = frame.pixels + static_cast<size_t>(y) * static_cast<size_t>(frame.pitch);
    uint8_t* out = texture + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    if (same) {
      std::memcpy(out, in, static_cast<size_t>(frame.width) * static_cast<size_t>(bytes));
      continue;
    }
    for (int32_t x = 0; x < frame.width; ++x) {
      // Zeroed for each pixel, because a 16-bit pixel fills only two of the four bytes and the
      // rest would keep old bits.
      uint32_t v = 0;
      std::memcpy(&v, in + static_cast<size_t>(x) * static_cast<size_t>(bytes), static_cast<size_t>(bytes));
      const uint32_t rgb = DDPixelToRgb(v, frame.format);
      std::memcpy(out + static_cast<size_t>(x) * 4, &rgb, 4);
    }
  }
}

namespace {

void PresentRect(const DDSurface* s, RECT r) {
  // A window that lies wholly off the surface shows nothing, and such a call does not count as a
  // present.
  if (!Intersect(&r, WholeSurface(s))) return;
  DDFrame frame{};
  // The frame borrows the surface's memory without a copy. Its pitch remains that of the whole
  // surface, so a presenter steps from row to row correctly even when the rectangle is narrower.
  frame.pixels = PixelAt(s, r.left, r.top);
  frame.width = r.right - r.left;
  frame.height = r.bottom - r.top;
  frame.pitch = s->pitch;
  frame.format = s->format;
  ++Layer().stats.presents;
  Presenter().present(frame);
}

// What the player sees of a primary: the whole front buffer of a flip chain,
// or the window's part of a windowed primary.
void PresentPrimary(const DDSurface* s) {
  // A surface with a chain ignores its clipper and is shown whole. A single primary starts from
  // the whole surface too and is narrowed only if ClipperWindowRect finds a window.
  RECT r = WholeSurface(s);
  if (s->chain.empty()) {
    RECT window{};
    if (ClipperWindowRect(s, &window)) r = window;
  }
  PresentRect(s, r);
}

}  // namespace

// --- enumeration and creation --------------------------------------------------------

HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, void* context) {
  if (CallFails(DD_CALL_ENUMERATE)) return DDERR_GENERIC;
  if (callback == nullptr) return DDERR_INVALIDPARAMS;
  const std::vector<DDTestAdapter> adapters = Layer().adapters;  // the callback may make objects
  for (const DDTestAdapter& a : adapters) {
    // The callback's parameters are not const, so it gets local copies that it may write to. Text
    // longer than 255 characters is cut by snprintf.
    GUID guid = a.guid;
    char description[256];
    std::snprintf(description, sizeof description, "%s", a.description.c_str());
    char module[] = "display";
    // The default adapter is reported with a null GUID, which is also what DirectDrawCreate takes
    // to mean the default. Any answer other than DDENUMRET_CANCEL goes on to the next adapter.
    if (callback(a.is_default ? nullptr : &guid, description, module, context) == DDENUMRET_CANCEL) break;
  }
  return DD_OK;
}

HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, void* /*outer*/) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (CallFails(DD_CALL_CREATE)) return DDERR_GENERIC;
  const LayerState& s = Layer();
  int32_t found = -1;
  for (size_t i = 0; i < s.adapters.size() && found < 0; ++i) {
    const DDTestAdapter& a = s.adapters[i];
    // Null picks the adapter marked as default. A GUID is matched against the others only, so the
    // default adapter's own GUID does not find it, in keeping with the enumeration, which never
    // reports that GUID.
    if (guid == nullptr ? a.is_default != 0 : (!a.is_default && a.guid == *guid)) found = static_cast<int32_t>(i);
  }
  if (found < 0) return DDERR_INVALIDDIRECTDRAWGUID;
  auto* dd = new DDDirectDraw();
  dd->adapter = found;
  Born();
  *out = dd;
  return DD_OK;
}

// --- DDDirectDraw -----------------------------------------------------------------------

HRESULT DDDirectDraw::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // DirectDraw is the object itself, so this needs just another reference.
  if (iid == IID_IDirectDraw4) {
    if (CallFails(DD_CALL_QUERY_DIRECTDRAW4)) return DDERR_NOINTERFACE;
    AddRef();
    *out = static_cast<IDirectDraw4*>(this);
    return DD_OK;
  }
  if (iid == IID_IDirect3D3) {
    // Direct3D is a separate object that is made on the first request and shared from then on. It
    // holds this one, so the caller may release DirectDraw first.
    if (CallFails(DD_CALL_QUERY_DIRECT3D3)) return DDERR_NOINTERFACE;
    *out = static_cast<IDirect3D3*>(ShareFace(d3d, this, &DDDirect3D::ddraw));
    return DD_OK;
  }
  return DDERR_NOINTERFACE;
}

uint32_t DDDirectDraw::AddRef() { return ++refs; }

// The display is given back before the object is destroyed; otherwise the layer would go on naming
// a deleted object as the exclusive owner.
uint32_t DDDirectDraw::Release() {
  if (--refs > 0) return refs;
  LeaveExclusive(this);
  return Destroy(this);
}

HRESULT DDDirectDraw::SetCooperativeLevel(WindowHandle w, uint32_t flags) {
  if (CallFails(DD_CALL_SET_COOPERATIVE_LEVEL)) return DDERR_GENERIC;
  LayerState& s = Layer();
  // The flags are compared whole, so a further bit added to either level leads to
  // DDERR_INVALIDPARAMS. Going back to normal also ends the mode this object had set.
  if (flags == DDSCL_NORMAL) {
    LeaveExclusive(this);
  } else if (flags == (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE) && w != nullptr) {
    // One owner at a time; the present owner may ask again, for instance with another window.
    if (s.exclusive_owner != nullptr && s.exclusive_owner != this) return DDERR_NOEXCLUSIVEMODE;
    s.exclusive_owner = this;
  } else {
    return DDERR_INVALIDPARAMS;
  }
  // Recorded only once the level is accepted, so a refused call leaves the earlier window and
  // level in force. CreateSurface reads `cooperative` to see whether a level has been set.
  window = w;
  cooperative = flags;
  return DD_OK;
}

HRESULT DDDirectDraw::GetCaps(DDCAPS* hardware, DDCAPS* emulation) {
  if (CallFails(DD_CALL_GET_CAPS)) return DDERR_GENERIC;
  // The caller must fill in dwSize beforehand. Both structures are checked before either is
  // written, so an error leaves the two untouched.
  if ((hardware != nullptr && hardware->dwSize != sizeof(DDCAPS)) ||
      (emulation != nullptr && emulation->dwSize != sizeof(DDCAPS)))
    return DDERR_INVALIDPARAMS;
  const DDTestAdapter* a = AdapterOf(adapter);
  if (hardware != nullptr) {
    hardware->dwCaps = DDCAPS_3D | DDCAPS_BLT | DDCAPS_BLTCOLORFILL;
    hardware->dwCaps2 = a != nullptr ? a->hardware_caps2 : 0;
    // A fixed 64 MB, 67,108,864 bytes, reported as both total and free. Making surfaces does not
    // lower it.
    hardware->dwVidMemTotal = hardware->dwVidMemFree = 64u << 20;
  }
  if (emulation != nullptr) {
    emulation->dwCaps = DDCAPS_BLT | DDCAPS_BLTCOLORFILL;
    emulation->dwCaps2 = a != nullptr ? a->emulation_caps2 : 0;
  }
  return DD_OK;
}

HRESULT DDDirectDraw::GetDisplayMode(DDSURFACEDESC2* desc) {
  if (CallFails(DD_CALL_GET_DISPLAY_MODE)) return DDERR_GENERIC;
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  int32_t w = 0, h = 0;
  DDPIXELFORMAT format{};
  DisplayMode(adapter, &w, &h, &format);
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<uint32_t>(w);
  desc->dwHeight = static_cast<uint32_t>(h);
  // The plain row size, without the rounding and padding that MakeSurface applies: 1024 pixels of
  // 32 bits give 4096. Code that writes to a surface must take the pitch from that surface's own
  // description.
  desc->lPitch = w * BytesPerPixel(format);
  desc->dwRefreshRate = 60;
  desc->ddpfPixelFormat = format;
  return DD_OK;
}

HRESULT DDDirectDraw::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bits, uint32_t, uint32_t) {
  if (CallFails(DD_CALL_SET_DISPLAY_MODE)) return DDERR_GENERIC;
  LayerState& s = Layer();
  // SetCooperativeLevel with the exclusive flags has to come first. The refresh rate and the flags
  // of this call are ignored.
  if (s.exclusive_owner != this) return DDERR_NOEXCLUSIVEMODE;
  static constexpr uint32_t kModes[][2] = {{320, 240}, {400, 300}, {512, 384}, {640, 400}, {640, 480},
                                           {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
  bool known = false;
  // Width and height must match as a pair, so 640 by 400 is accepted while 800 by 480 is not.
  // Nothing is changed until both the size and the bit count have passed.
  for (const auto& m : kModes) known = known || (m[0] == width && m[1] == height);
  if (!known || (bits != 16 && bits != 32)) return DDERR_INVALIDMODE;
  s.mode_set = 1;
  s.mode_width = static_cast<int32_t>(width);
  s.mode_height = static_cast<int32_t>(height);
  s.mode_bits = static_cast<int32_t>(bits);
  ++s.stats.display_mode_sets;
  // Setting the mode again is what a surface lost to a wrong mode waits for.
  if (s.restore_result == DDERR_WRONGMODE) s.restore_result = DD_OK;
  // The presenter learns the new size last, when the layer's own state already agrees with it.
  // Surfaces made before this call keep their old size and format.
  Presenter().set_exclusive(1, s.mode_width, s.mode_height);
  return DD_OK;
}

HRESULT DDDirectDraw::RestoreDisplayMode() {
  LayerState& s = Layer();
  // The object stays the exclusive owner and may set another mode without asking for the level
  // again. For any other object the call succeeds and changes nothing.
  if (s.exclusive_owner == this) s.mode_set = 0;
  return DD_OK;
}

HRESULT DDDirectDraw::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, void* /*outer*/) {
  if (out == nullptr || desc == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if ((desc->dwFlags & DDSD_CAPS) == 0) return DDERR_INVALIDPARAMS;
  const uint32_t caps = desc->ddsCaps.dwCaps;
  const uint32_t caps2 = desc->ddsCaps.dwCaps2;
  // Width and height count as given only when both flags are present; the fields are not trusted
  // by value.
  const bool sized = (desc->dwFlags & DDSD_WIDTH) && (desc->dwFlags & DDSD_HEIGHT);
  const bool formatted = (desc->dwFlags & DDSD_PIXELFORMAT) != 0;
  LayerState& s = Layer();

  // The caps choose one of three ways: a primary or flip chain takes size and format from the
  // display, depth buffers and textures need both from the caller, and an offscreen surface needs
  // a size but may leave the format to the display. The primary bit is tested first and so wins
  // over the others.
  if (caps & DDSCAPS_PRIMARYSURFACE) {
    const bool chain = (caps & DDSCAPS_FLIP) != 0;
    // A flip chain and a single primary have separate test switches, so a test can make the chain
    // fail and let the windowed way succeed.
    if (CallFails(chain ? DD_CALL_CREATE_FLIP_CHAIN : DD_CALL_CREATE_PRIMARY)) return DDERR_GENERIC;
    if (cooperative == 0) return DDERR_NOEXCLUSIVEMODE;
    int32_t w = 0, h = 0;
    DDPIXELFORMAT format{};
    DisplayMode(adapter, &w, &h, &format);
    // The desktop format comes from the adapter's description and may be one the layer cannot draw
    // in, such as a paletted or 24-bit one.
    if (!ValidPixelFormat(format) || IsPal8(format)) return DDERR_INVALIDPIXELFORMAT;
    if (!chain) {
      *out = MakeSurface(w, h, format, caps | DDSCAPS_VIDEOMEMORY, 0);
      return DD_OK;
    }
    // A flip chain needs the whole display, so exclusive ownership is demanded here; the single
    // primary above gets by with the normal level.
    if (s.exclusive_owner != this) return DDERR_NOEXCLUSIVEMODE;
    // Checked before the first surface is made, so a refused request leaves nothing behind to
    // release.
    if ((caps & DDSCAPS_COMPLEX) == 0 || (desc->dwFlags & DDSD_BACKBUFFERCOUNT) == 0 ||
        desc->dwBackBufferCount < 1 || desc->dwBackBufferCount > 3)
      return DDERR_INVALIDPARAMS;
    DDSurface* front = MakeSurface(w, h, format, caps | DDSCAPS_FRONTBUFFER | DDSCAPS_VIDEOMEMORY, 0);
    for (uint32_t i = 0; i < desc->dwBackBufferCount; ++i) {
      // The primary and front bits are taken off the caller's caps, and just the first back buffer
      // is marked as one. In a chain with two back buffers the second therefore carries neither
      // mark and is reached through the chain alone.
      uint32_t back_caps = (caps & ~(DDSCAPS_PRIMARYSURFACE | DDSCAPS_FRONTBUFFER)) | DDSCAPS_VIDEOMEMORY |
                           (i == 0 ? static_cast<uint32_t>(DDSCAPS_BACKBUFFER) : 0u);
      // The creation reference of each back buffer belongs to the front surface, whose last
      // Release gives it up. The caller receives the front alone.
      front->chain.push_back(MakeSurface(w, h, format, back_caps, 0));
    }
    *out = front;
    return DD_OK;
  }

  // Converted ahead of the size check, but used only after ValidSize has limited both sides to
  // 8192.
  const int32_t width = static_cast<int32_t>(desc->dwWidth), height = static_cast<int32_t>(desc->dwHeight);
  // Depth buffers and textures name their own format.
  if (caps & (DDSCAPS_ZBUFFER | DDSCAPS_TEXTURE)) {
    // If both bits are set the surface counts as a depth buffer.
    const bool depth = (caps & DDSCAPS_ZBUFFER) != 0;
    if (CallFails(depth ? DD_CALL_CREATE_ZBUFFER : DD_CALL_CREATE_TEXTURE)) return DDERR_GENERIC;
    if (!sized || !ValidSize(desc->dwWidth, desc->dwHeight) || !formatted) return DDERR_INVALIDPARAMS;
    const DDPIXELFORMAT& format = desc->ddpfPixelFormat;
    // A depth format just has to carry DDPF_ZBUFFER. A texture format must equal one offered by a
    // device of this adapter; with the standard adapter that leaves A1R5G5B5 alone.
    if (depth ? !IsDepth(format) : !FormatOffered(adapter, format)) return DDERR_INVALIDPIXELFORMAT;
    *out = MakeSurface(width, height, format, caps, caps2);
    return DD_OK;
  }

  if (CallFails(DD_CALL_CREATE_OFFSCREEN)) return DDERR_GENERIC;
  if (!sized || !ValidSize(desc->dwWidth, desc->dwHeight)) return DDERR_INVALIDPARAMS;
  int32_t dw = 0, dh = 0;
  DDPIXELFORMAT format{};
  DisplayMode(adapter, &dw, &dh, &format);
  // Without a format of its own an offscreen surface takes the display's, so copying it to the
  // primary needs no conversion, which Blt would refuse.
  if (formatted) format = desc->ddpfPixelFormat;
  if (!ValidPixelFormat(format)) return DDERR_INVALIDPIXELFORMAT;
  // Caught here because CreateDevice demands the same of its target.
  if ((caps & DDSCAPS_3DDEVICE) && !IsRenderTarget(format)) return DDERR_INVALIDPIXELFORMAT;
  *out = MakeSurface(width, height, format, caps | DDSCAPS_OFFSCREENPLAIN, caps2);
  return DD_OK;
}

// The clipper starts without a window and limits nothing until SetHWnd gives it one.
HRESULT DDDirectDraw::CreateClipper(uint32_t, IDirectDrawClipper** out, void*) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (CallFails(DD_CALL_CREATE_CLIPPER)) return DDERR_GENERIC;
  *out = new DDClipper();
  Born();
  return DD_OK;
}

HRESULT DDDirectDraw::CreatePalette(uint32_t flags, PALETTEENTRY* entries, IDirectDrawPalette** out, void*) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (CallFails(DD_CALL_CREATE_PALETTE)) return DDERR_GENERIC;
  // A palette could not be attached to anything on an adapter without 8-bit textures. The standard
  // adapter offers none, so this is its answer unless a test adds such a format.
  if (!PaletteOffered(adapter)) return DDERR_UNSUPPORTED;
  if ((flags & DDPCAPS_8BIT) == 0) return DDERR_INVALIDPARAMS;
  auto* p = new DDPalette();
  Born();
  // `entries` must point to a full palette, because the whole array is copied whatever the caller
  // meant to set.
  if (entries != nullptr) std::memcpy(p->entries, entries, sizeof p->entries);
  *out = p;
  return DD_OK;
}

// --- DDSurface ------------------------------------------------------------------

uint32_t DDSurface::AddRef() { return ++refs; }

uint32_t DDSurface::Release() {
  if (--refs > 0) return refs;
  // Queued draws may still write to this memory, so they are finished before anything is let go.
  RasterFinishSurface(this);
  // This gives up the front's references only. A back buffer that someone got from
  // GetAttachedSurface lives on until that reference is released too.
  for (DDSurface*& back : chain) ReleaseHeld(back);
  ReleaseHeld(depth);
  ReleaseHeld(clipper);
  ReleaseHeld(palette);
  std::vector<DDSurface*>& all = Layer().surfaces;
  // Without this DDTestLoseSurfaces would later mark a deleted surface as lost.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  return Destroy(this);
}

HRESULT DDSurface::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // The texture interface exists just for surfaces made with DDSCAPS_TEXTURE, so a plain offscreen
  // surface cannot end up bound to a stage.
  if (!(iid == IID_IDirect3DTexture2) || (caps & DDSCAPS_TEXTURE) == 0) return DDERR_NOINTERFACE;
  if (CallFails(DD_CALL_QUERY_TEXTURE)) return DDERR_NOINTERFACE;
  *out = static_cast<IDirect3DTexture2*>(ShareFace(texture, this, &DDTexture::surface));
  return DD_OK;
}

// Shared by Lock and GetSurfaceDesc. The pixel pointer is left null here; Lock alone fills it in,
// along with its flag. The back buffer flag appears only on the front of a chain.
static void Describe(const DDSurface& s, DDSURFACEDESC2* desc) {
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = static_cast<uint32_t>(s.width);
  desc->dwHeight = static_cast<uint32_t>(s.height);
  desc->lPitch = s.pitch;
  desc->dwBackBufferCount = static_cast<uint32_t>(s.chain.size());
  if (!s.chain.empty()) desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
  desc->ddpfPixelFormat = s.format;
  desc->ddsCaps = DDSCAPS2{s.caps, s.caps2, 0, 0};
  desc->lpSurface = nullptr;
}

HRESULT DDSurface::Lock(RECT* rect, DDSURFACEDESC2* desc, uint32_t, void*) {
  if (CallFails(DD_CALL_LOCK)) return DDERR_GENERIC;
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  // Each of these refusals comes before `locked` is set, so a failed Lock must not be followed by
  // an Unlock.
  if (lost) return DDERR_SURFACELOST;
  if (locked) return DDERR_SURFACEBUSY;
  RECT r = rect != nullptr ? *rect : WholeSurface(this);
  // The rectangle is refused, not clipped: on a surface 640 wide a right edge of 641 fails.
  if (!InsideSurface(r, this)) return DDERR_INVALIDRECT;
  RasterFinishSurface(this);  // whoever locks reads or writes the picture
  locked = 1;
  ++version;  // whoever locks may write
  Describe(*this, desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  // The pointer leads to the rectangle's first pixel, while width, height and pitch still describe
  // the whole surface. Flip refuses to run while a buffer of the chain is locked, so the memory
  // does not move under the caller.
  desc->lpSurface = PixelAt(this, r.left, r.top);
  return DD_OK;
}

HRESULT DDSurface::Unlock(RECT*) {
  // An Unlock without a matching Lock is an error and changes nothing. The rectangle is ignored,
  // as there is just one lock per surface.
  if (!locked) return DDERR_NOTLOCKED;
  locked = 0;
  return DD_OK;
}

HRESULT DDSurface::GetPixelFormat(DDPIXELFORMAT* out) {
  if (CallFails(DD_CALL_GET_PIXEL_FORMAT)) return DDERR_GENERIC;
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = format;
  return DD_OK;
}


HRESULT DDSurface::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (CallFails(DD_CALL_GET_SURFACE_DESC)) return DDERR_GENERIC;
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  Describe(*this, desc);
  return DD_OK;
}

HRESULT DDSurface::GetAttachedSurface(DDSCAPS2* wanted, IDirectDrawSurface4** out) {
  if (out == nullptr || wanted == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (CallFails(DD_CALL_GET_ATTACHED_SURFACE)) return DDERR_GENERIC;
  DDSurface* found = nullptr;
  // The first back buffer stands for the chain. The depth test comes second, so it wins if the
  // caller asks for both and both exist.
  if ((wanted->dwCaps & DDSCAPS_BACKBUFFER) && !chain.empty()) found = chain.front();
  if ((wanted->dwCaps & DDSCAPS_ZBUFFER) && depth != nullptr) found = depth;
  if (found == nullptr) return DDERR_NOTFOUND;
  // The caller gets a reference of its own and must release it.
  found->AddRef();
  *out = found;
  return DD_OK;
}

HRESULT DDSurface::AddAttachedSurface(DDSurface* surface) {
  if (CallFails(DD_CALL_ADD_ATTACHED_SURFACE)) return DDERR_GENERIC;
  if (surface == nullptr || surface == this) return DDERR_INVALIDPARAMS;
  // Draws already queued belong to the state without this depth buffer, so they are finished
  // before it is attached.
  RasterFinishSurface(this);
  // A surface takes one depth buffer, of exactly its own size, and a depth buffer cannot take
  // another. The equal size lets Clear2 use a single area for both.
  if ((surface->caps & DDSCAPS_ZBUFFER) == 0 || (caps & DDSCAPS_ZBUFFER) != 0 || depth != nullptr ||
      surface->width != width || surface->height != height)
    return DDERR_CANNOTATTACHSURFACE;
  // The surface keeps the depth buffer alive, so the caller may release it after attaching.
  Hold(depth, surface);
  return DD_OK;
}

HRESULT DDSurface::Blt(RECT* dst, DDSurface* src, RECT* src_rect, uint32_t flags, DDBLTFX* fx) {
  if (CallFails(DD_CALL_BLT)) return DDERR_GENERIC;
  if (lost || (src != nullptr && src->lost)) return DDERR_SURFACELOST;
  if (locked || (src != nullptr && src->locked)) return DDERR_SURFACEBUSY;
  // `target` stays as the caller gave it, and may reach beyond the surface, because the scaling
  // below is measured from its edges. Only `clipped` is cut to what can be written.
  RECT target = dst != nullptr ? *dst : WholeSurface(this);
  if (target.left >= target.right || target.top >= target.bottom) return DDERR_INVALIDRECT;
  RECT clipped = target;
  RECT window{};
  bool visible = Intersect(&clipped, WholeSurface(this));
  // Pixel positions on a primary are screen positions, so the window's screen rectangle can be
  // used directly as a limit.
  if (visible && ClipperWindowRect(this, &window)) visible = Intersect(&clipped, window);
  LayerState& s = Layer();

  // Draws queued for either surface come before the blit in the caller's order, so their pixels
  // must be in memory before it reads or overwrites them.
  RasterFinishSurface(this);
  RasterFinishSurface(src);
  ++version;
  if (flags & DDBLT_COLORFILL) {
    if (fx == nullptr) return DDERR_INVALIDPARAMS;
    ++s.stats.colour_fills;
    // The fill value is a raw pixel in this surface's own format; no colour conversion takes
    // place.
    if (visible) FillRect(this, clipped, fx->dwFillColor);
  } else {
    if (src == nullptr) return DDERR_INVALIDPARAMS;
    RECT from = src_rect != nullptr ? *src_rect : WholeSurface(src);
    // Unlike the destination, the source rectangle must lie wholly on its surface. That is what
    // keeps the reads below in bounds, as they are not checked again.
    if (!InsideSurface(from, src)) return DDERR_INVALIDRECT;
    // A blit scales but does not convert. Comparing the formats whole also stops a depth buffer
    // from being copied into a colour surface of equal pixel size.
    if (src->bytes_per_pixel != bytes_per_pixel || !SameFormat(src->format, format)) return DDERR_UNSUPPORTED;
    ++s.stats.copy_blits;
    if (visible) {
      // A copy of the source first when a surface blits onto itself.
      SurfaceBytes own;
      // Both arms refer to an existing object, so the pixels are duplicated only when source and
      // destination are the same surface. Without the copy, rows already written would be read
      // again as source.
      const SurfaceBytes& source = src == this ? (own = src->memory) : src->memory;
      // 64 bits, because the destination may lie far off the surface and the products below
      // multiply two such distances.
      const int64_t tw = target.right - target.left, th = target.bottom - target.top;
      const int64_t fw = from.right - from.left, fh = from.bottom - from.top;
      const int32_t bpp = bytes_per_pixel;
      for (int32_t y = clipped.top; y < clipped.bottom; ++y) {
        // Nearest row, rounded down. With 240 source rows spread over 480, the row 101 below the
        // top reads 101 * 240 / 480 = 50. The offset is below `th`, so the result stays below
        // from.bottom.
        const int64_t sy = from.top + (y - target.top) * fh / th;
        const uint8_t* srow = source.data() + sy * src->pitch;
        uint8_t* drow = memory.data() + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        if (tw == fw) {
          // Equal widths allow one copy per row. The part clipped off on the left is skipped in
          // the source as well: a target starting at -10 is clipped to 0 and reads from the
          // source's column 10.
          const int64_t sx = from.left + (clipped.left - target.left);
          std::memcpy(drow + static_cast<size_t>(clipped.left) * bpp, srow + sx * bpp,
                      static_cast<size_t>(clipped.right - clipped.left) * bpp);
          continue;
        }
        for (int32_t x = clipped.left; x < clipped.right; ++x) {
          // The same rounding as for the rows, done for each pixel when the widths differ.
          const int64_t sx = from.left + (x - target.left) * fw / tw;
          std::memcpy(drow + static_cast<size_t>(x) * bpp, srow + sx * bpp, static_cast<size_t>(bpp));
        }
      }
    }
  }
  // A blit to the primary is shown at once, as there is no flip to wait for. This happens after
  // fills as well as copies.
  if (caps & DDSCAPS_PRIMARYSURFACE) PresentPrimary(this);
  return DD_OK;
}

HRESULT DDSurface::Flip(DDSurface*, uint32_t) {
  if (CallFails(DD_CALL_FLIP)) return DDERR_GENERIC;
  if (chain.empty()) return DDERR_NOTFLIPPABLE;
  bool any_lost = lost != 0, any_locked = locked != 0;
  // The whole chain is checked before any memory moves, so a refused flip leaves the buffers as
  // they were. A lost surface is reported ahead of a locked one.
  for (const DDSurface* b : chain) {
    any_lost = any_lost || b->lost;
    any_locked = any_locked || b->locked;
  }
  if (any_lost) return DDERR_SURFACELOST;
  if (any_locked) return DDERR_SURFACEBUSY;
  // Queued draws were aimed at the memory as it lies now; after the move they would land in the
  // wrong picture.
  RasterFinishSurface(this);
  for (DDSurface* b : chain) RasterFinishSurface(b);
  // The memory moves, the objects stay: the front buffer shows what the first
  // back buffer held, and the last back buffer gets the old front.
  SurfaceBytes old_front = std::move(memory);
  // With a front holding A and back buffers holding B and C, the result is B in front, then C and
  // A. The buffers have equal size, format and pitch, so the vectors can change places without
  // copying pixels. Pointers from GetAttachedSurface stay valid and now name the next buffer to
  // draw.
  memory = std::move(chain.front()->memory);
  for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->memory = std::move(chain[i + 1]->memory);
  chain.back()->memory = std::move(old_front);
  // Each buffer now shows another picture, so each version moves, not just the front's.
  ++version;
  for (DDSurface* b : chain) ++b->version;
  ++Layer().stats.flips;
  PresentPrimary(this);
  return DD_OK;
}

HRESULT DDSurface::SetClipper(DDClipper* c) {
  if (CallFails(DD_CALL_SET_CLIPPER)) return DDERR_GENERIC;
  // Null takes the clipper off. The surface holds the clipper, so the caller may release its own
  // reference.
  Hold(clipper, c);
  return DD_OK;
}

HRESULT DDSurface::SetPalette(DDPalette* p) {
  if (CallFails(DD_CALL_SET_PALETTE)) return DDERR_GENERIC;
  // Null is accepted for any format, which lets a caller detach without asking what the surface
  // is.
  if (p != nullptr && !IsPal8(format)) return DDERR_INVALIDPIXELFORMAT;
  Hold(palette, p);
  // The indices in memory stay the same, but the colours they stand for do not, so the picture
  // counts as changed.
  ++version;
  return DD_OK;
}

HRESULT DDSurface::IsLost() { return lost ? DDERR_SURFACELOST : DD_OK; }

HRESULT DDSurface::Restore() {
  LayerState& s = Layer();
  // Counted even when nothing was lost, so the figure tells how often Restore was called and not
  // how often it helped.
  ++s.stats.restores;
  if (!lost) return DD_OK;
  // A test can keep surfaces lost by choosing this result. With DDERR_WRONGMODE it turns to DD_OK
  // at the next successful SetDisplayMode.
  if (s.restore_result != DD_OK) return s.restore_result;
  RasterFinishSurface(this);
  for (DDSurface* b : chain) RasterFinishSurface(b);
  lost = 0;
  for (DDSurface* b : chain) b->lost = 0;  // a flip chain comes back whole
  return DD_OK;
}

// --- clipper and palette --------------------------------------------------------------------

uint32_t DDClipper::AddRef() { return ++refs; }
uint32_t DDClipper::Release() {
  if (--refs > 0) return refs;
  return Destroy(this);
}
HRESULT DDClipper::SetHWnd(uint32_t, WindowHandle w) {
  // Only the handle is recorded. ClipperWindowRect asks for the window's place at each use, so a
  // moved or resized window needs no new call here.
  window = w;
  return DD_OK;
}

uint32_t DDPalette::AddRef() { return ++refs; }
uint32_t DDPalette::Release() {
  if (--refs > 0) return refs;
  return Destroy(this);
}
HRESULT DDPalette::SetEntries(uint32_t, uint32_t start, uint32_t count, const PALETTEENTRY* from) {
  if (CallFails(DD_CALL_SET_ENTRIES)) return DDERR_GENERIC;
  // The range must fit the 256 entries whole: start 10 with count 246 passes, count 247 does not.
  // An empty range is accepted as long as `start` is at most 256.
  if (from == nullptr || !PaletteRange(start, count)) return DDERR_INVALIDPARAMS;
  std::memcpy(entries + start, from, count * sizeof(PALETTEENTRY));
  ++version;
  return DD_OK;
}
HRESULT DDPalette::GetEntries(uint32_t, uint32_t start, uint32_t count, PALETTEENTRY* to) {
  if (to == nullptr || !PaletteRange(start, count)) return DDERR_INVALIDPARAMS;
  std::memcpy(to, entries + start, count * sizeof(PALETTEENTRY));
  return DD_OK;
}

// --- DDDirect3D ------------------------------------------------------------------------------------

uint32_t DDDirect3D::AddRef() { return ++refs; }

uint32_t DDDirect3D::Release() {
  if (--refs > 0) return refs;
  // Clears the DirectDraw object's slot, so a later QueryInterface makes a new Direct3D object,
  // and then gives back the hold taken by ShareFace.
  return DestroyFace(this, ddraw, &DDDirectDraw::d3d);
}

HRESULT DDDirect3D::EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) {
  if (CallFails(DD_CALL_ENUM_DEVICES)) return DDERR_GENERIC;
  if (callback == nullptr) return DDERR_INVALIDPARAMS;
  const DDTestAdapter* a = AdapterOf(ddraw->adapter);
  if (a == nullptr) return DD_OK;
  // A copy, because the callback may change the list of adapters while the loop runs.
  const std::vector<DDTestDevice> devices = a->devices;
  for (const DDTestDevice& d : devices) {
    GUID guid = d.guid;
    char description[256], name[256];
    std::snprintf(description, sizeof description, "%s", d.description.c_str());
    std::snprintf(name, sizeof name, "%s", d.name.c_str());
    // Copies for each call, so a callback that alters a description cannot change what the layer
    // reports later.
    D3DDEVICEDESC hardware = d.hardware, emulation = d.emulation;
    // A device marked null_guid is reported without an identifier, yet FindDevice still compares
    // the GUID stored for it.
    if (callback(d.null_guid ? nullptr : &guid, description, name, &hardware, &emulation, context) ==
        D3DENUMRET_CANCEL)
      break;
  }
  return DD_OK;
}

static HRESULT EnumFormats(const std::vector<DDPIXELFORMAT>& formats, LPD3DENUMPIXELFORMATSCALLBACK callback,
                           void* context) {
  if (callback == nullptr) return DDERR_INVALIDPARAMS;
  // The callback gets pointers to local copies, from a list that it cannot shorten by changing the
  // test configuration.
  const std::vector<DDPIXELFORMAT> copy = formats;
  for (DDPIXELFORMAT f : copy)
    if (callback(&f, context) == D3DENUMRET_CANCEL) break;
  return DD_OK;
}

HRESULT DDDirect3D::EnumZBufferFormats(REFIID device, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
  if (CallFails(DD_CALL_ENUM_ZBUFFER_FORMATS)) return DDERR_GENERIC;
  // An unknown device is an error here, not an empty enumeration, so a caller can tell it from a
  // device without depth formats.
  const DDTestDevice* d = FindDevice(ddraw->adapter, device, nullptr);
  if (d == nullptr) return DDERR_INVALIDPARAMS;
  return EnumFormats(d->zbuffer_formats, callback, context);
}

HRESULT DDDirect3D::CreateDevice(REFIID device, DDSurface* target, IDirect3DDevice3** out, void*) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if (CallFails(DD_CALL_CREATE_DEVICE)) return DDERR_GENERIC;
  int32_t index = 0;
  if (FindDevice(ddraw->adapter, device, &index) == nullptr) return DDERR_INVALIDPARAMS;
  // The target must have been made with DDSCAPS_3DDEVICE and in one of the two formats drawn to.
  // Both are tested again here since any surface may be passed in.
  if (target == nullptr || (target->caps & DDSCAPS_3DDEVICE) == 0 || !IsRenderTarget(target->format))
    return DDERR_INVALIDPARAMS;
  if (target->lost) return DDERR_SURFACELOST;
  auto* dev = new DDDevice();
  Born();
  dev->adapter = ddraw->adapter;
  dev->device = index;
  // The device keeps the Direct3D object and the target alive for as long as it lives; Release
  // gives both up.
  Hold(dev->d3d, this);
  Hold(dev->target, target);
  // The states a new device starts with.
  uint32_t* rs = dev->render_state;
  // Depth testing starts switched on only if the depth buffer is already attached. A caller that
  // attaches it after making the device has to set ZENABLE itself.
  rs[D3DRENDERSTATE_ZENABLE] = target->depth != nullptr ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRENDERSTATE_ZWRITEENABLE] = 1;
  rs[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
  rs[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
  rs[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
  rs[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFFu;
  for (uint32_t* stage : dev->stage_state) {
    stage[D3DTSS_ADDRESS] = D3DTADDRESS_WRAP;
    stage[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    stage[D3DTSS_MINFILTER] = D3DTFN_POINT;
  }
  uint32_t* s0 = dev->stage_state[0];
  // The first stage multiplies the texture's colour by the current colour, but takes alpha from
  // the texture alone.
  s0[D3DTSS_COLOROP] = D3DTOP_MODULATE;
  s0[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
  s0[D3DTSS_COLORARG2] = D3DTA_CURRENT;
  s0[D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
  s0[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
  s0[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
  uint32_t* s1 = dev->stage_state[1];
  // The second stage starts off, so binding a texture to it shows nothing until its operations are
  // set.
  s1[D3DTSS_COLOROP] = D3DTOP_DISABLE;
  s1[D3DTSS_ALPHAOP] = D3DTOP_DISABLE;
  // Comes last, when target and states are in place, and is undone by RasterCloseDevice in
  // Release.
  RasterOpenDevice(dev);
  *out = dev;
  return DD_OK;
}

HRESULT DDDirect3D::CreateViewport(IDirect3DViewport3** out, void*) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // A new viewport belongs to no device. SetViewport2 and Clear2 refuse to work until AddViewport
  // has been called with it.
  if (CallFails(DD_CALL_CREATE_VIEWPORT)) return DDERR_GENERIC;
  *out = new DDViewport();
  Born();
  return DD_OK;
}

// --- DDDevice --------------------------------------------------------------------------------

uint32_t DDDevice::AddRef() { return ++refs; }

uint32_t DDDevice::Release() {
  if (--refs > 0) return refs;
  // The rasterizer lets go of the device first, while the textures and the target that its queued
  // draws use still exist.
  RasterCloseDevice(this);
  for (DDTexture*& t : textures) ReleaseHeld(t);
  for (DDViewport*& v : viewports) {
    // A viewport may outlive the device if the caller holds it. Clearing the pointer makes its
    // methods answer D3DERR_VIEWPORTHASNODEVICE instead of reaching a deleted device.
    if (v->device == this) v->device = nullptr;
    ReleaseHeld(v);
  }
  ReleaseHeld(target);
  // Read before Destroy, which deletes the member along with the device. The owner is released
  // last, as this may destroy Direct3D and then DirectDraw.
  DDDirect3D* owner = d3d;
  Destroy(this);
  if (owner != nullptr) owner->Release();
  return 0;
}

HRESULT DDDevice::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
  if (CallFails(DD_CALL_ENUM_TEXTURE_FORMATS)) return DDERR_GENERIC;
  const DDTestAdapter* a = AdapterOf(adapter);
  // The stored index is checked again because the adapters may have been replaced since the device
  // was made.
  if (a == nullptr || device < 0 || device >= static_cast<int32_t>(a->devices.size())) return DDERR_GENERIC;
  return EnumFormats(a->devices[static_cast<size_t>(device)].texture_formats, callback, context);
}

HRESULT DDDevice::AddViewport(DDViewport* v) {
  if (CallFails(DD_CALL_ADD_VIEWPORT)) return DDERR_GENERIC;
  // A viewport belongs to one device at a time, and adding it twice fails for the same reason.
  if (v == nullptr || v->device != nullptr) return DDERR_INVALIDPARAMS;
  v->AddRef();
  v->device = this;
  viewports.push_back(v);
  return DD_OK;
}

HRESULT DDDevice::DeleteViewport(DDViewport* v) {
  auto it = std::find(viewports.begin(), viewports.end(), v);
  if (v == nullptr || it == viewports.end()) return DDERR_INVALIDPARAMS;
  viewports.erase(it);
  // The current viewport holds no reference of its own, so it must be forgotten here. The release
  // comes after the last use of `v`, since it may delete it.
  if (viewport == v) viewport = nullptr;
  v->device = nullptr;
  v->Release();
  return DD_OK;
}

HRESULT DDDevice::SetCurrentViewport(DDViewport* v) {
  // Just viewports already added can become current; the list's reference is what keeps the
  // current one alive.
  if (v == nullptr || std::find(viewports.begin(), viewports.end(), v) == viewports.end())
    return DDERR_INVALIDPARAMS;
  viewport = v;
  return DD_OK;
}

HRESULT DDDevice::BeginScene() {
  // The flag does nothing but allow DrawPrimitive. Scenes are not counted, so a second BeginScene
  // needs no second EndScene, and ending a scene does not finish queued draws.
  in_scene = 1;
  return D3D_OK;
}

HRESULT DDDevice::EndScene() {
  in_scene = 0;
  return D3D_OK;
}

HRESULT DDDevice::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  // The state number is used directly as an array index, so the bound must be checked first.
  if (state >= D3D_RENDER_STATE_COUNT) return DDERR_INVALIDPARAMS;
  ++Layer().stats.render_state_changes;
  render_state[state] = value;
  // The old filter states are names for the first stage's filters.
  if (state == D3DRENDERSTATE_TEXTUREMAG)
    stage_state[0][D3DTSS_MAGFILTER] = value == D3DFILTER_LINEAR ? D3DTFG_LINEAR : D3DTFG_POINT;
  // Filter values other than D3DFILTER_LINEAR become point sampling. The copy goes one way:
  // SetTextureStageState does not write back to the old states, and whichever call comes last
  // decides the filter.
  if (state == D3DRENDERSTATE_TEXTUREMIN)
    stage_state[0][D3DTSS_MINFILTER] = value == D3DFILTER_LINEAR ? D3DTFN_LINEAR : D3DTFN_POINT;
  // Every state is read afresh by the next DrawPrimitive; FLUSHBATCH has nothing to flush.
  return D3D_OK;
}

HRESULT DDDevice::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) {
  if (state >= D3D_RENDER_STATE_COUNT || value == nullptr) return DDERR_INVALIDPARAMS;
  *value = render_state[state];
  return D3D_OK;
}

HRESULT DDDevice::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) {
  // Stage and state are both array indices. The value itself is stored unchecked and given meaning
  // only when drawing.
  if (stage >= D3D_STAGE_COUNT || state >= D3D_STAGE_STATE_COUNT) return DDERR_INVALIDPARAMS;
  ++Layer().stats.stage_state_changes;
  stage_state[stage][state] = value;
  return D3D_OK;
}

HRESULT DDDevice::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t* value) {
  if (stage >= D3D_STAGE_COUNT || state >= D3D_STAGE_STATE_COUNT || value == nullptr) return DDERR_INVALIDPARAMS;
  *value = stage_state[stage][state];
  return D3D_OK;
}

HRESULT DDDevice::SetTexture(uint32_t stage, DDTexture* texture) {
  if (stage >= D3D_STAGE_COUNT) return DDERR_INVALIDPARAMS;
  ++Layer().stats.set_texture_calls;
  // Null empties the stage. The device's hold keeps a bound texture, and through it the surface,
  // alive after the caller has released it.
  Hold(textures[stage], texture);
  return D3D_OK;
}

HRESULT DDDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, void* vertices, uint32_t count,
                                        uint32_t) {
  // Vertices must come already transformed and lit, as lists of triangles or lines; strips and
  // fans are refused.
  if (fvf != D3DFVF_TLVERTEX || (type != D3DPT_TRIANGLELIST && type != D3DPT_LINELIST)) return DDERR_INVALIDPARAMS;
  if (count > 0 && vertices == nullptr) return DDERR_INVALIDPARAMS;
  if (!in_scene) return D3DERR_INVALIDCALL;
  if (target == nullptr) return D3DERR_INVALIDCALL;
  // Depth is checked along with the target, since a draw may write to both.
  if (target->lost || (target->depth != nullptr && target->depth->lost)) return DDERR_SURFACELOST;
  if (target->locked) return DDERR_SURFACEBUSY;
  DDStats& stats = Layer().stats;
  ++stats.draw_primitive_calls;
  // Leftover vertices are not counted: 7 vertices make 2 triangles. Primitives are counted as they
  // are submitted, whether or not they turn out to cover a pixel.
  if (type == D3DPT_TRIANGLELIST) stats.triangles += count / 3;
  else stats.lines += count / 2;
  RasterDraw(this, type, static_cast<const D3DTLVERTEX*>(vertices), count);
  // The versions move when the draw is handed over, even though its pixels may be written later.
  // Whoever reads the memory must first call RasterFinishSurface, as Lock and Blt do.
  ++target->version;
  if (target->depth != nullptr) ++target->depth->version;
  return D3D_OK;
}

// --- DDViewport ----------------------------------------------------------------------------

uint32_t DDViewport::AddRef() { return ++refs; }

uint32_t DDViewport::Release() {
  if (--refs > 0) return refs;
  return Destroy(this);
}

HRESULT DDViewport::SetViewport2(D3DVIEWPORT2* d) {
  if (CallFails(DD_CALL_SET_VIEWPORT)) return DDERR_GENERIC;
  if (d == nullptr) return DDERR_INVALIDPARAMS;
  if (device == nullptr) return D3DERR_VIEWPORTHASNODEVICE;
  data = *d;
  // Until this is set DDViewportArea takes the whole surface, so a viewport without data still
  // clears everything within the rectangles given.
  data_set = 1;
  return D3D_OK;
}

HRESULT DDViewport::GetViewport2(D3DVIEWPORT2* d) {
  if (d == nullptr) return DDERR_INVALIDPARAMS;
  *d = data;
  return D3D_OK;
}

HRESULT DDViewport::Clear2(uint32_t count, D3DRECT* rects, uint32_t flags, uint32_t colour, float z,
                                   uint32_t) {
  if (device == nullptr) return D3DERR_VIEWPORTHASNODEVICE;
  if (count > 0 && rects == nullptr) return DDERR_INVALIDPARAMS;
  DDSurface* target = device->target;
  DDSurface* depth = target->depth;
  // Asking to clear depth without a depth buffer fails as a whole; the colour is not cleared
  // either. No scene has to be open for a clear.
  if ((flags & D3DCLEAR_ZBUFFER) && depth == nullptr) return D3DERR_INVALIDCALL;
  if (target->lost || (depth != nullptr && depth->lost)) return DDERR_SURFACELOST;
  ++Layer().stats.clears;
  RECT area{};
  // A viewport that lies outside the target leaves nothing to clear. That counts as success, and
  // the call is already in the statistics.
  if (!DDViewportArea(this, target, &area)) return D3D_OK;
  const uint32_t pixel = ArgbToPixel(colour, target->format);
  // The clear goes in order with the device's queued draws, tile by tile.
  std::vector<RECT> cut;
  // Rectangles that miss the viewport are dropped here, so the rasterizer sees non-empty ones
  // only. With a count of 0 the list stays empty and nothing is cleared.
  for (uint32_t i = 0; i < count; ++i) {
    RECT r{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2};
    if (Intersect(&r, area)) cut.push_back(r);
  }
  const bool colours = (flags & D3DCLEAR_TARGET) != 0, depths = (flags & D3DCLEAR_ZBUFFER) != 0;
  RasterClear(device, cut.data(), static_cast<uint32_t>(cut.size()), colours, pixel, depths, z);
  // The pictures count as changed only if a rectangle was left and that part was asked for.
  if (colours && !cut.empty()) ++target->version;
  if (depths && !cut.empty()) ++depth->version;
  return D3D_OK;
}

int DDViewportArea(const DDViewport* viewport, const DDSurface* surface, RECT* area) {
  // 64 bits, because position plus size can pass the 32-bit limit. A dwX of 600 with a width of
  // 0xFFFFFFFF would wrap round to 599 and look empty; here the sum is 4294967895 and is cut to
  // the surface's width.
  int64_t x0 = 0, y0 = 0, x1 = surface->width, y1 = surface->height;
  if (viewport != nullptr && viewport->data_set) {
    const D3DVIEWPORT2& v = viewport->data;
    x0 = std::max<int64_t>(x0, v.dwX);
    y0 = std::max<int64_t>(y0, v.dwY);
    x1 = std::min<int64_t>(x1, static_cast<int64_t>(v.dwX) + v.dwWidth);
    y1 = std::min<int64_t>(y1, static_cast<int64_t>(v.dwY) + v.dwHeight);
  }
  // `area` is written only when something is left, so a caller must look at the result first.
  if (x0 >= x1 || y0 >= y1) return 0;
  // Inside the surface now, so every corner fits 32 bits again.
  *area = RECT{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1), static_cast<int32_t>(y1)};
  return 1;
}

// --- DDTexture ------------------------------------------------------------------------------

uint32_t DDTexture::AddRef() { return ++refs; }

uint32_t DDTexture::Release() {
  if (--refs > 0) return refs;
  // The surface forgets the interface and loses one reference, which may be its last if the caller
  // has already released the surface.
  return DestroyFace(this, surface, &DDSurface::texture);
}

HRESULT DDTexture::PaletteChanged(uint32_t start, uint32_t count) {
  // Nothing is converted here; the call checks its range, needs a palette on the surface, and
  // leaves a count behind.
  if (!PaletteRange(start, count)) return DDERR_INVALIDPARAMS;
  if (surface == nullptr || surface->palette == nullptr) return DDERR_NOPALETTEATTACHED;
  ++palette_changes;
  return D3D_OK;
}

// --- window glue ----------------------------------------------------------------------------------

int DDGetClientRect(WindowHandle window, RECT* rect) {
  int32_t w = 0, h = 0;
  // Left and top are 0 by definition, so just the size is asked for. On failure the rectangle
  // stays as it was.
  if (rect == nullptr || !GetWindowClientSize(window, &w, &h)) return 0;
  *rect = RECT{0, 0, w, h};
  return 1;
}

int DDClientToScreen(WindowHandle window, POINT* point) {
  int32_t x = 0, y = 0;
  if (point == nullptr || !GetWindowScreenOrigin(window, &x, &y)) return 0;
  // Added to the point, not stored over it, so positions inside the client area are converted too,
  // not only its corner.
  point->x += x;
  point->y += y;
  return 1;
}

WindowHandle DDGetActiveWindow() {
  // With the focus elsewhere the game still draws into its own window.
  WindowHandle active = GetActivePlatformWindow();
  return active != nullptr ? active : OpenPlatformWindow();
}

void DDShowWindowMaximised(WindowHandle window) { ShowPlatformWindow(window, SW_MAXIMIZE); }

// --- what tests see ---------------------------------------------------------------------------------

DDStats& DDGetStats() {
  // The pixels of queued draws count once they are drawn.
  RasterFinishAll();
  Layer().stats.pixels += RasterTakeWrittenPixels();
  return Layer().stats;
}
void DDResetStats() {
  RasterFinishAll();
  // The result is thrown away on purpose: pixels drawn before the reset would otherwise appear in
  // the next total.
  RasterTakeWrittenPixels();
  LayerState& s = Layer();
  s.stats = DDStats{};
  // Call counts restart as well, while armed failures stay armed; DDTestClearFailures is there for
  // those.
  for (int32_t& c : s.calls) c = 0;
}
int32_t DDLiveObjects() { return Layer().live; }

int DDReadPresentedFrame(std::vector<uint32_t>* pixels, int32_t* width, int32_t* height) {
  return HeadlessReadFrame(pixels, width, height);
}

DDDisplayState DDGetDisplayState() {
  const LayerState& s = Layer();
  DDDisplayState d{};
  DDPIXELFORMAT format{};
  // Without an owner the display is reported as the first adapter sees it, that is, its desktop.
  DisplayMode(s.exclusive_owner != nullptr ? s.exclusive_owner->adapter : 0, &d.width, &d.height, &format);
  d.bits = static_cast<int32_t>(format.dwRGBBitCount);
  d.exclusive = s.exclusive_owner != nullptr;
  d.window = s.exclusive_owner != nullptr ? s.exclusive_owner->window : nullptr;
  return d;
}

// --- test configuration --------------------------------------------------------------------------

DDTestDevice DDStandardDevice() {
  DDTestDevice d;
  d.guid = IID_SoftwareRasterDevice;
  d.name = "Tavren software raster";
  d.description = "Tavren software rasterizer";
  D3DDEVICEDESC& h = d.hardware;
  h.dwSize = sizeof(D3DDEVICEDESC);
  h.dwFlags = D3DDD_COLORMODEL | D3DDD_DEVCAPS | D3DDD_TRICAPS;
  h.dcmColorModel = D3DCOLOR_RGB;
  h.dwDevCaps = D3DDEVCAPS_FLOATTLVERTEX | D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_HWRASTERIZATION;
  D3DPRIMCAPS caps{};
  caps.dwSize = sizeof(D3DPRIMCAPS);
  caps.dwRasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_SUBPIXEL;
  const uint32_t blends = D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR |
                          D3DPBLENDCAPS_INVSRCCOLOR | D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA |
                          D3DPBLENDCAPS_DESTALPHA | D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR |
                          D3DPBLENDCAPS_INVDESTCOLOR;
  caps.dwSrcBlendCaps = blends;
  caps.dwDestBlendCaps = blends;
  h.dpcLineCaps = caps;
  h.dpcTriCaps = caps;
  h.dwDeviceRenderBitDepth = 16 | 32;
  h.dwDeviceZBufferBitDepth = 32;
  h.dwMaxVertexCount = 65535;
  h.dwMinTextureWidth = h.dwMinTextureHeight = 1;
  // This is what the device reports to a caller who asks. CreateSurface does not hold textures to
  // it and goes by ValidSize.
  h.dwMaxTextureWidth = h.dwMaxTextureHeight = 256;
  // The emulation side gets a size and no abilities, so a caller that compares the two
  // descriptions finds them in the hardware one.
  d.emulation.dwSize = sizeof(D3DDEVICEDESC);
  // This list decides what CreateSurface accepts as a texture. As it holds no 8-bit format,
  // CreatePalette is refused on this adapter as well.
  d.texture_formats = {PixelFormatA1R5G5B5()};
  d.zbuffer_formats = {PixelFormatFloatDepth()};
  return d;
}

DDTestAdapter DDStandardAdapter() {
  DDTestAdapter a;
  a.is_default = 1;
  a.description = "Tavren display";
  a.desktop_format = PixelFormatX8R8G8B8();
  a.devices = {DDStandardDevice()};
  return a;
}

// Layer() has put in the standard adapter by the time the assignment runs, so the list given here
// replaces it. Existing objects keep their index and see whatever now stands there.
void DDTestSetAdapters(const std::vector<DDTestAdapter>& adapters) { Layer().adapters = adapters; }

void DDTestFailCall(DDCall call, int32_t successes, int32_t failures) {
  if (call < 0 || call >= DD_CALL_COUNT) return;
  // Replaces an earlier switch for the same call. A negative failure count is taken as 0, which
  // makes the call fail until the switch is cleared.
  Layer().fail[call] = FailSwitch{1, successes, failures > 0 ? failures : 0};
}

void DDTestClearFailures() {
  // Disarms the switches but keeps the call counts, which DDResetStats clears.
  for (FailSwitch& f : Layer().fail) f = FailSwitch{0, 0, 0};
}

int32_t DDTestCallCount(DDCall call) { return call >= 0 && call < DD_CALL_COUNT ? Layer().calls[call] : 0; }

void DDTestLoseSurfaces(uint32_t caps_mask, HRESULT restore_result) {
  RasterFinishAll();  // what was drawn before the loss is drawn
  LayerState& s = Layer();
  s.restore_result = restore_result;
  // One shared bit with the mask is enough. Surfaces marked DDSCAPS2_TEXTUREMANAGE are passed
  // over, and the others are only flagged: their memory stays as it is.
  for (DDSurface* surface : s.surfaces)
    if ((surface->caps & caps_mask) != 0 && (surface->caps2 & DDSCAPS2_TEXTUREMANAGE) == 0) surface->lost = 1;
}

// Applies to surfaces made from now on; existing ones keep their pitch. Values outside 0 to 4096
// are brought to the nearer end.
void DDTestSetPitchPadding(int32_t bytes) { Layer().pitch_padding = std::clamp(bytes, 0, 4096); }

void DDTestSetDither(int32_t enabled) { RasterSetDither(enabled); }
void DDTestFinishDrawing() { RasterFinishAll(); }
void DDTestSetSmallTriangleLanes(int32_t enabled) { RasterSetLaneLists(enabled); }

// --- the interfaces: each call goes to the object behind it ------------------------------

HRESULT IDirectDraw4::QueryInterface(REFIID iid, void** out) { return Object(this)->QueryInterface(iid, out); }
// Object() leads from the interface to the class that implements it, where the reference count
// lives. Casting an interface pointer by hand instead would bypass that mapping.
uint32_t IDirectDraw4::AddRef() { return Object(this)->AddRef(); }
uint32_t IDirectDraw4::Release() { return Object(this)->Release(); }
HRESULT IDirectDraw4::SetCooperativeLevel(WindowHandle window, uint32_t flags) {
  return Object(this)->SetCooperativeLevel(window, flags);
}
HRESULT IDirectDraw4::GetCaps(DDCAPS* hardware, DDCAPS* emulation) {
  return Object(this)->GetCaps(hardware, emulation);
}
HRESULT IDirectDraw4::GetDisplayMode(DDSURFACEDESC2* desc) { return Object(this)->GetDisplayMode(desc); }
HRESULT IDirectDraw4::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bits, uint32_t refresh, uint32_t flags) {
  return Object(this)->SetDisplayMode(width, height, bits, refresh, flags);
}
HRESULT IDirectDraw4::RestoreDisplayMode() { return Object(this)->RestoreDisplayMode(); }
HRESULT IDirectDraw4::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface4** out, void* outer) {
  return Object(this)->CreateSurface(desc, out, outer);
}
HRESULT IDirectDraw4::CreateClipper(uint32_t flags, IDirectDrawClipper** out, void* outer) {
  return Object(this)->CreateClipper(flags, out, outer);
}
HRESULT IDirectDraw4::CreatePalette(uint32_t flags, PALETTEENTRY* entries, IDirectDrawPalette** out, void* outer) {
  return Object(this)->CreatePalette(flags, entries, out, outer);
}

uint32_t IDirectDrawSurface4::AddRef() { return Object(this)->AddRef(); }
uint32_t IDirectDrawSurface4::Release() { return Object(this)->Release(); }
HRESULT IDirectDrawSurface4::QueryInterface(REFIID iid, void** out) { return Object(this)->QueryInterface(iid, out); }
HRESULT IDirectDrawSurface4::Lock(RECT* rect, DDSURFACEDESC2* desc, uint32_t flags, void* event) {
  return Object(this)->Lock(rect, desc, flags, event);
}
HRESULT IDirectDrawSurface4::Unlock(RECT* rect) { return Object(this)->Unlock(rect); }
HRESULT IDirectDrawSurface4::GetPixelFormat(DDPIXELFORMAT* format) { return Object(this)->GetPixelFormat(format); }
HRESULT IDirectDrawSurface4::GetSurfaceDesc(DDSURFACEDESC2* desc) { return Object(this)->GetSurfaceDesc(desc); }
HRESULT IDirectDrawSurface4::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface4** out) {
  return Object(this)->GetAttachedSurface(caps, out);
}
HRESULT IDirectDrawSurface4::AddAttachedSurface(IDirectDrawSurface4* surface) {
  // Surface arguments are unwrapped as well, because the class methods read the other surface's
  // fields directly. They must therefore be surfaces of this layer.
  return Object(this)->AddAttachedSurface(Object(surface));
}
HRESULT IDirectDrawSurface4::Blt(RECT* dst, IDirectDrawSurface4* src, RECT* src_rect, uint32_t flags, DDBLTFX* fx) {
  return Object(this)->Blt(dst, Object(src), src_rect, flags, fx);
}
HRESULT IDirectDrawSurface4::Flip(IDirectDrawSurface4* target, uint32_t flags) {
  // The target is passed on for the sake of the signature; DDSurface::Flip ignores it and moves
  // the whole chain by one place.
  return Object(this)->Flip(Object(target), flags);
}
HRESULT IDirectDrawSurface4::SetClipper(IDirectDrawClipper* clipper) {
  return Object(this)->SetClipper(Object(clipper));
}
HRESULT IDirectDrawSurface4::SetPalette(IDirectDrawPalette* palette) {
  return Object(this)->SetPalette(Object(palette));
}
HRESULT IDirectDrawSurface4::IsLost() { return Object(this)->IsLost(); }
HRESULT IDirectDrawSurface4::Restore() { return Object(this)->Restore(); }

uint32_t IDirectDrawClipper::AddRef() { return Object(this)->AddRef(); }
uint32_t IDirectDrawClipper::Release() { return Object(this)->Release(); }
HRESULT IDirectDrawClipper::SetHWnd(uint32_t flags, WindowHandle window) {
  return Object(this)->SetHWnd(flags, window);
}

uint32_t IDirectDrawPalette::AddRef() { return Object(this)->AddRef(); }
uint32_t IDirectDrawPalette::Release() { return Object(this)->Release(); }
HRESULT IDirectDrawPalette::SetEntries(uint32_t flags, uint32_t start, uint32_t count, const PALETTEENTRY* entries) {
  return Object(this)->SetEntries(flags, start, count, entries);
}
HRESULT IDirectDrawPalette::GetEntries(uint32_t flags, uint32_t start, uint32_t count, PALETTEENTRY* entries) {
  return Object(this)->GetEntries(flags, start, count, entries);
}

uint32_t IDirect3D3::AddRef() { return Object(this)->AddRef(); }
uint32_t IDirect3D3::Release() { return Object(this)->Release(); }
HRESULT IDirect3D3::EnumDevices(LPD3DENUMDEVICESCALLBACK callback, void* context) {
  return Object(this)->EnumDevices(callback, context);
}
HRESULT IDirect3D3::EnumZBufferFormats(REFIID device, LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
  return Object(this)->EnumZBufferFormats(device, callback, context);
}
HRESULT IDirect3D3::CreateDevice(REFIID device, IDirectDrawSurface4* target, IDirect3DDevice3** out, void* outer) {
  // The device gets the surface object itself, as it reads its caps, format and depth buffer.
  return Object(this)->CreateDevice(device, Object(target), out, outer);
}
HRESULT IDirect3D3::CreateViewport(IDirect3DViewport3** out, void* outer) {
  return Object(this)->CreateViewport(out, outer);
}

uint32_t IDirect3DDevice3::AddRef() { return Object(this)->AddRef(); }
uint32_t IDirect3DDevice3::Release() { return Object(this)->Release(); }
HRESULT IDirect3DDevice3::EnumTextureFormats(LPD3DENUMPIXELFORMATSCALLBACK callback, void* context) {
  return Object(this)->EnumTextureFormats(callback, context);
}
HRESULT IDirect3DDevice3::AddViewport(IDirect3DViewport3* viewport) {
  return Object(this)->AddViewport(Object(viewport));
}
HRESULT IDirect3DDevice3::DeleteViewport(IDirect3DViewport3* viewport) {
  return Object(this)->DeleteViewport(Object(viewport));
}
HRESULT IDirect3DDevice3::SetCurrentViewport(IDirect3DViewport3* viewport) {
  return Object(this)->SetCurrentViewport(Object(viewport));
}
HRESULT IDirect3DDevice3::BeginScene() { return Object(this)->BeginScene(); }
HRESULT IDirect3DDevice3::EndScene() { return Object(this)->EndScene(); }
HRESULT IDirect3DDevice3::SetRenderState(D3DRENDERSTATETYPE state, uint32_t value) {
  return Object(this)->SetRenderState(state, value);
}
HRESULT IDirect3DDevice3::GetRenderState(D3DRENDERSTATETYPE state, uint32_t* value) {
  return Object(this)->GetRenderState(state, value);
}
HRESULT IDirect3DDevice3::SetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t value) {
  return Object(this)->SetTextureStageState(stage, state, value);
}
HRESULT IDirect3DDevice3::GetTextureStageState(uint32_t stage, D3DTEXTURESTAGESTATETYPE state, uint32_t* value) {
  return Object(this)->GetTextureStageState(stage, state, value);
}
HRESULT IDirect3DDevice3::SetTexture(uint32_t stage, IDirect3DTexture2* texture) {
  // Unwrapped to the shared DDTexture, so each stage that uses the same surface holds the same
  // object.
  return Object(this)->SetTexture(stage, Object(texture));
}
HRESULT IDirect3DDevice3::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t fvf, void* vertices, uint32_t count,
                                        uint32_t flags) {
  return Object(this)->DrawPrimitive(type, fvf, vertices, count, flags);
}

uint32_t IDirect3DViewport3::AddRef() { return Object(this)->AddRef(); }
uint32_t IDirect3DViewport3::Release() { return Object(this)->Release(); }
HRESULT IDirect3DViewport3::SetViewport2(D3DVIEWPORT2* data) { return Object(this)->SetViewport2(data); }
HRESULT IDirect3DViewport3::GetViewport2(D3DVIEWPORT2* data) { return Object(this)->GetViewport2(data); }
HRESULT IDirect3DViewport3::Clear2(uint32_t count, D3DRECT* rects, uint32_t flags, uint32_t colour, float z,
                                   uint32_t stencil) {
  // The stencil value is passed along and ignored by DDViewport::Clear2.
  return Object(this)->Clear2(count, rects, flags, colour, z, stencil);
}

uint32_t IDirect3DTexture2::AddRef() { return Object(this)->AddRef(); }
uint32_t IDirect3DTexture2::Release() { return Object(this)->Release(); }
HRESULT IDirect3DTexture2::PaletteChanged(uint32_t start, uint32_t count) {
  return Object(this)->PaletteChanged(start, count);
}
