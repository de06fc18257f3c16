/*
 * Builds one list of 3D devices and points the Glide function table at the back end of the chosen
 * entry. Select3DDevice fills the list on first use, then either loads the Glide library or
 * installs the Direct3D functions under the same names. Free3DDevices undoes this and empties the
 * list, so a later selection enumerates again.
 */
#include "engine/backend3d.h"

#include <cstdio>

#include "engine/d3d/d3dglide.h"
#include "engine/d3d/device.h"
#include "engine/glide.h"
#include "engine/glidewrap.h"
#include "engine/glideload.h"

Device3D Device3DList[MAX_3D_DEVICES] = {};
int32_t Device3DCount = 0;
int32_t Device3DListFilled = 0;
int32_t BackEndActive = 0;
int32_t BackEndKind = DEVICE3D_GLIDE;
int32_t SelectedD3DDevice = 0;
int32_t NoEightBitOption = 0;
int32_t TripleBufferOption = 0;

int32_t Select3DDevice(int32_t index, int32_t no_eight_bit, int32_t triple_buffer) {
  if (!Device3DListFilled) {
    EnumerateD3DDevices();
    AddGlideDevice();
    // An empty list is not marked as filled, so the next call looks for devices again.
    if (Device3DCount > 0) Device3DListFilled = 1;
  }
  if (index < 0 || index >= Device3DCount) index = 0;
  // An empty list reads as one zero entry: the Glide kind, whose fill then fails.
  const int32_t kind = Device3DCount > 0 ? Device3DList[index].kind : DEVICE3D_GLIDE;
  if (kind == DEVICE3D_GLIDE) {
    BackEndActive = LoadGlideFunctions();
    BackEndKind = DEVICE3D_GLIDE;
  } else if (kind == DEVICE3D_DIRECT3D) {
    BackEndActive = InstallGlideEmulation(index, no_eight_bit, triple_buffer);
    BackEndKind = DEVICE3D_DIRECT3D;
  } else {
    BackEndActive = 0;
    BackEndKind = DEVICE3D_GLIDE;
  }
  return BackEndActive;
}

// The kind doubles as the answer because DEVICE3D_DIRECT3D is 1. It is set even when the install
// failed; BackEndActive tells whether that worked.
int32_t IsDirect3DActive() { return BackEndKind; }

int32_t EnumerateD3DDevices() {
  if (!Succeeded(DirectDrawEnumerateA(EnumDisplayAdapter, nullptr))) return 0;
  // Entries are appended to a shared list, so success is judged by growth, not by the count
  // itself.
  const int32_t before = Device3DCount;
  BuildD3DDeviceList();
  return Device3DCount > before ? 1 : 0;
}

int32_t InstallGlideEmulation(int32_t index, int32_t no_eight_bit, int32_t triple_buffer) {
  if (index < 0 || index >= Device3DCount) return 0;
  SelectedD3DDevice = index;
// Expands once per listed function, pointing the table entry at the function of the same name in
// d3d.
#define INSTALL_D3D_ENTRY(name, ...) GlideTable.name = d3d::name;
  GLIDE_LIBRARY_CALL_LIST(INSTALL_D3D_ENTRY)
  GLIDE_DEPTH_VARIANT_LIST(INSTALL_D3D_ENTRY)
#undef INSTALL_D3D_ENTRY
  NoEightBitOption = no_eight_bit;
  TripleBufferOption = triple_buffer;
  return 1;
}

void Free3DDevices() {
  FreeEmulatedTextures();
  if (Device3DListFilled) {
    // The open window uses its entry's record: it goes first.
    if (D3DWindowOpen) d3d::grSstWinClose();
    for (int32_t i = 0; i < Device3DCount; ++i) {
      // The list owns these records; clearing the pointer keeps a later call from deleting one
      // twice.
      delete Device3DList[i].info;
      Device3DList[i].info = nullptr;
    }
    Device3DListFilled = 0;
    BackEndActive = 0;
    Device3DCount = 0;
  }
  FreeGlideLibrary();
}

int32_t GetDeviceAdapterName(int32_t index, char* buffer) {
  if (!BackEndActive) return -1;
  if (index < 0 || index >= Device3DCount) index = 0;
  if (buffer != nullptr) std::snprintf(buffer, sizeof Device3DList[index].adapterName, "%s", Device3DList[index].adapterName);
  return index;
}
