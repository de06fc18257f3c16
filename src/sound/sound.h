// The sound layer: device, channels, samples, banks and volume.
#pragma once

#include <cstdint>

// The sound settings (stored in config.dat).
extern int32_t SoundEffectsEnabled;
extern int32_t DopplerEnabled;
extern float EffectsVolume;      // 0..1
extern float MusicVolume;        // 0..1
extern int32_t SampleBits;       // 8 or 16
extern int32_t SampleRate;       // 22050 or 44100
extern int32_t SpeakerConfig;    // 0 stereo, 1 quad, 2 mono, 3 headphone, 4 surround
extern int32_t SoundDeviceIndex; // the sound output device
extern int32_t SpeakerMode;      // mixing mode 0..2, passed to InitSound
extern int32_t EaxWanted;        // reverb wanted, passed to InitSound

// Fills the sound device list once.
void EnumerateSoundDevices();
// Opens sound; 1, or 0 with the log line "=> Error allocating sound hardware <=".
int32_t InitSound(int32_t device, int32_t speakerMode, int32_t eax);
// Closes sound when it is open.
void ShutdownSound();
// Stops all sounds and frees every loaded sample.
void FreeAllSamples();
// Loads the samples of a ".dss" list into a bank; returns 0.
int32_t LoadSampleList(const char* path, int32_t bank);
// Reverb preset 0..6, forwarded while sound is open.
void SetSoundEnvironment(int32_t preset);
// Per tick or frame: fades, listener, channels.
void UpdateSound();
// Per pass: mutes every channel when sound is closed or switched off.
void SilenceChannelsWhenSoundOff();
// Fades the master volume to 0 over 10 frames; ends a fade and restores it.
void FadeOutSound();
void RestoreSoundVolume();
// The settings' setters: master volume 0..1, output format, speaker type.
void SetSoundMasterVolume(float volume);
void SetSoundOutputFormat(int32_t bits, int32_t rate);
void SetSpeakerConfig(int32_t type);
// Starts a sample (a sample number, or a bank in the top bits with an index
// in the low byte) on a channel (-1 any) at a world position; the channel, or -1.
int32_t PlaySample(int32_t sample, int32_t channel, int32_t x, int32_t y, int32_t z);
// A channel's volume (-10000..0; 0x7fff the sample's own), frequency in Hz (-1
// the sample's own) and position.
void SetChannelVolume(int32_t channel, int32_t volume);
void SetChannelFrequency(int32_t channel, int32_t frequency);
void SetChannelPosition(int32_t channel, int32_t x, int32_t y, int32_t z);
