#include "mission/interview.h"

// not built yet
int32_t InterviewFlag = 0;

// not built yet
void InitInterview() {}

// not built yet
void DrawInterview() {}

// not built yet
void AnimateInterviewTicks() {}

// not built yet
void UpdateInterview(uint32_t) {}
