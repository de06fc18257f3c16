#include "car/skids.h"

// not built yet
void InitSkidMarks() {}

// not built yet
void InitCarShadow() {}

// not built yet
void DrawPlayerSkidMarks() {}

// not built yet
void DrawLeaderSkidMarks() {}
