#include "traffic/traffic.h"

#include "camera/camera.h"
#include "car/cars.h"

// not built yet
CarAiState CarAiStates[CAR_AI_STATE_COUNT] = {};
int16_t PlayerLightBarAngle = 0;
int32_t ChaseLeaderCaught = 0;
int32_t ChaseLeaderLost = 0;

// not built yet
void BuildTrafficSpawnRing() {}

// Until start positions are read, the player starts at the origin facing +x,
// undamaged, with the camera above the car.
// not built yet
void InitStartCars() {
  static constexpr int32_t origin[3] = {0, 0, 0};
  static constexpr int32_t START_HEADING = 1024;
  static constexpr float CAMERA_ABOVE = -400.0f;
  CarState* car = InitCarBody(&Cars[0], origin);
  car->modelSlot = 0;
  car->heading = START_HEADING;
  SetCarOrientationFromHeading(car, 0);
  CameraPosition.x = static_cast<float>(car->worldPos[0]);
  CameraPosition.y = CAMERA_ABOVE;
  CameraPosition.z = static_cast<float>(car->worldPos[2]);
  for (int32_t& zone : car->damage) zone = 0;
  car->damageTotal = 0;
}

// not built yet
void InitTraffic() {}

// not built yet
void UpdateTraffic() {}

// not built yet
void DrawTrafficCars() {}

// not built yet
void WakeTrafficCar(int32_t) {}

// not built yet
void ReactToCarCollision(int32_t, int32_t, int32_t) {}
