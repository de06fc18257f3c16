// The 3D devices and the choice of the back end that fills the Glide table:
// the device list (the machine's Direct3D devices, then a Glide library), the
// chosen entry and its lifetime.
#pragma once

#include <cstdint>

struct D3DDeviceInfo;  // engine/d3d/device.h

enum : int32_t { DEVICE3D_GLIDE = 0, DEVICE3D_DIRECT3D = 1 };

struct Device3D {
  int32_t kind;              // DEVICE3D_GLIDE or DEVICE3D_DIRECT3D
  char adapterName[32];      // "3Dfx", or the display adapter's description
  char deviceName[32];       // "Glide 2.x", or the Direct3D device's name
  int32_t eightBitTextures;  // 1 when the device textures from 8-bit surfaces itself
  D3DDeviceInfo* info;       // the Direct3D device's record (owned by the list); null for Glide
};

constexpr int MAX_3D_DEVICES = 4;
extern Device3D Device3DList[MAX_3D_DEVICES];
extern int32_t Device3DCount;       // entries in use
extern int32_t Device3DListFilled;  // 1 once the list was built with at least one entry
extern int32_t BackEndActive;       // 1 when filling GlideTable for the chosen entry succeeded
extern int32_t BackEndKind;         // DEVICE3D_GLIDE (also when none was chosen) or DEVICE3D_DIRECT3D
extern int32_t SelectedD3DDevice;   // the Direct3D device index InstallGlideEmulation kept
extern int32_t NoEightBitOption;    // 1: emulate 8-bit textures even where the device has them
extern int32_t TripleBufferOption;  // 1: two back buffers in full screen

// --- back-end choice and lifetime ------------------------------------------------------

// Builds the device list (once), then installs the back end of entry `index`
// (entry 0 when out of range). Returns the new BackEndActive.
int32_t Select3DDevice(int32_t index, int32_t no_eight_bit, int32_t triple_buffer);

// 1 when the Direct3D back end was chosen.
int32_t IsDirect3DActive();
// 1 when the Glide library draws (also when no back end was chosen), 0 under Direct3D.
inline int32_t GlideBackEnd() { return BackEndKind == DEVICE3D_GLIDE ? 1 : 0; }

// Adds the Direct3D devices of the machine to the list; 1 when at least one was added.
int32_t EnumerateD3DDevices();

// Fills all 123 entries with the Direct3D back end; 0 (nothing changed) for an index outside the list.
int32_t InstallGlideEmulation(int32_t index, int32_t no_eight_bit, int32_t triple_buffer);

// The shutdown of the back end: emulated textures, the device list, the Glide
// library. Safe to call twice. The table keeps its entries, which do nothing
// while no 3D window is open.
void Free3DDevices();

// Copies entry `index`'s adapter name (index out of range: entry 0) into `buffer`
// (at least 32 bytes); returns the index used, -1 while no back end is active.
int32_t GetDeviceAdapterName(int32_t index, char* buffer);
