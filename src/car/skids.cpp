#include "car/skids.h"

// not built yet
int32_t PlayerSkidTrackStates[4] = {-1, -1, -1, -1};
int32_t LeaderSkidTrackStates[4] = {-1, -1, -1, -1};
int32_t PlayerSkidPoints[4][3] = {};

// not built yet
void InitSkidMarks() {}

// not built yet
void InitCarShadow() {}

void ResetSkidTrackStates() {
  for (int32_t& state : PlayerSkidTrackStates) state = -1;
  for (int32_t& state : LeaderSkidTrackStates) state = -1;
}

// not built yet
void ComputePlayerWheelPoints() {}

// not built yet
void SavePlayerWheelPoints() {}

// not built yet
void ComputeCarWheelPoints(const CarState*, FloatVector points[4]) {
  for (int i = 0; i < 4; i++) points[i] = FloatVector{};
}

// not built yet
void StoreLeaderWheelPoints(const FloatVector*) {}

// not built yet
void AddPlayerSkidSegment(int32_t, int32_t) {}

// not built yet
void AddLeaderSkidSegment(int32_t, const FloatVector&, int32_t) {}

// not built yet
void DrawPlayerSkidMarks() {}

// not built yet
void DrawLeaderSkidMarks() {}

// not built yet
void DrawCarShadow(int32_t) {}
