#include "sound/cdaudio.h"

// not built yet
int32_t CDMusicEnabled = 1;
int32_t CDPlaying = 0;

// not built yet
int32_t InitCDAudio() { return 0; }

// There is no CD yet: every play fails, which switches CD music off so that
// the callers stop retrying.
// not built yet
void PlayCDTrack(int32_t) { CDMusicEnabled = 0; }

// not built yet
void StopCDAudio() {}

// not built yet
void CloseCDAudio() {}

// not built yet
void SetCDVolume(int32_t) {}
