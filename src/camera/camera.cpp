#include "camera/camera.h"

FloatVector CameraPosition = {0.0f, 0.0f, 0.0f, 0.0f};
EulerAngles CameraAngles = {0, 0, 0};
