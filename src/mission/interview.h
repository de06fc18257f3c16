// The car-park driving test and the training course.
#pragma once

#include <cstdint>

extern int32_t InterviewFlag;  // the car-park driving test runs

// Level start in cities 4 and 5.
void InitInterview();
// Per frame: the test's and the course's overlays.
void DrawInterview();
// Per tick: the test's clipboard ticks.
void AnimateInterviewTicks();
// Per tick from the car controls in the car-park test and in training.
void UpdateInterview(uint32_t controlBits);
