// The in-game cameras: the current camera's place and orientation.
#pragma once

#include <cstdint>

#include "shell/mathtypes.h"

// The current camera's world position (x; y, negative upward; z; a fourth value
// with no use), written by the camera modes, fly-bys and cut-scenes.
extern FloatVector CameraPosition;

// The current camera's orientation: x pitch, y yaw, z roll, each 0..4095.
extern EulerAngles CameraAngles;
