// CD audio: the music tracks.
#pragma once

#include <cstdint>

extern int32_t CDMusicEnabled;  // setting: CD music on
extern int32_t CDPlaying;  // a CD track is playing; the end-of-track notice clears it

// Opens the CD audio device and reads its track table; 1 (also when already
// open) or 0 with a log line.
int32_t InitCDAudio();
// Plays a track; an invalid track or a failed play switches CDMusicEnabled off.
void PlayCDTrack(int32_t track);
// Stops, or stops and closes, CD audio when open.
void StopCDAudio();
void CloseCDAudio();
// Music volume 0..65535.
void SetCDVolume(int32_t volume);
