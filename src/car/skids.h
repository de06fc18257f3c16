// Skid marks and car shadows.
#pragma once

#include <cstdint>

#include "core/mathtypes.h"

struct CarState;

// Per wheel track of the player's car and of car 65: 1 when it laid a segment
// last time, -1 when it did not.
extern int32_t PlayerSkidTrackStates[4];
extern int32_t LeaderSkidTrackStates[4];
// The ground points under the player's four skid points (this tick's).
extern int32_t PlayerSkidPoints[4][3];

// Clears both skid buffers and looks up the skid texture (level start).
void InitSkidMarks();
// Looks up the car-shadow texture (level start).
void InitCarShadow();
// Every track of both cars laid nothing last time.
void ResetSkidTrackStates();
// The player's skid points of this tick, and keeping them as last tick's.
void ComputePlayerWheelPoints();
void SavePlayerWheelPoints();
// A car's four skid points, and keeping car 65's as last tick's.
void ComputeCarWheelPoints(const CarState* car, FloatVector points[4]);
void StoreLeaderWheelPoints(const FloatVector points[4]);
// One skid segment on a track of the player's car or of car 65, joined to the
// track's previous one when `joined`.
void AddPlayerSkidSegment(int32_t track, int32_t joined);
void AddLeaderSkidSegment(int32_t track, const FloatVector& point, int32_t joined);
// The player's and the chase leader's skid-mark ring buffers (per frame).
void DrawPlayerSkidMarks();
void DrawLeaderSkidMarks();
// The shadow under a drawn car (slot), on the ground under its corners.
void DrawCarShadow(int32_t slot);
