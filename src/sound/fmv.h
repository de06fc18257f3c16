// The film and answerphone player.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

// Plays the film and then the answerphone message (-1 = none).
void PlayFmv(WindowHandle window, int32_t film, int32_t message);
