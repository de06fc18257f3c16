#include "sound/fmv.h"

// not built yet
void PlayFmv(WindowHandle, int32_t, int32_t) {}
