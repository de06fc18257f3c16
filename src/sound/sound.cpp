#include "sound/sound.h"

// not built yet
int32_t SoundEffectsEnabled = 1;
int32_t DopplerEnabled = 1;
float EffectsVolume = 1.0f;
float MusicVolume = 1.0f;
int32_t SampleBits = 8;
int32_t SampleRate = 22050;
int32_t SpeakerConfig = 0;
int32_t SoundDeviceIndex = 0;
int32_t SpeakerMode = 0;
int32_t EaxWanted = 1;

// not built yet
void EnumerateSoundDevices() {}

// not built yet
int32_t InitSound(int32_t, int32_t, int32_t) { return 0; }

// not built yet
void ShutdownSound() {}

// not built yet
void FreeAllSamples() {}

// not built yet
int32_t LoadSampleList(const char*, int32_t) { return 0; }

// not built yet
void SetSoundEnvironment(int32_t) {}

// not built yet
void UpdateSound() {}

// not built yet
void SilenceChannelsWhenSoundOff() {}

// not built yet
void FadeOutSound() {}

// not built yet
void RestoreSoundVolume() {}

// not built yet
void SetSoundMasterVolume(float) {}

// not built yet
void SetSoundOutputFormat(int32_t, int32_t) {}

// not built yet
void SetSpeakerConfig(int32_t) {}

// not built yet
int32_t PlaySample(int32_t, int32_t, int32_t, int32_t, int32_t) { return -1; }

// not built yet
void SetChannelVolume(int32_t, int32_t) {}

// not built yet
void SetChannelFrequency(int32_t, int32_t) {}

// not built yet
void SetChannelPosition(int32_t, int32_t, int32_t, int32_t) {}
