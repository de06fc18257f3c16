// The main window's SDL side, for other platform code only (the presenter).
#pragma once

#include <SDL.h>

// The SDL window behind the main window; null when there is none (or headless).
SDL_Window* SdlMainWindow();
