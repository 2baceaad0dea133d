#pragma once
// The engine's glue over the sound library: the library started with the
// engine's allocators and the voice pools of the file-system settings, the pool
// of cue-sheet handles the sound server fills, and the one settings file (ACF).
// Wave banks and cue-sheet files are read through the archives when found
// there, else as loose files under the host root.
#include <cstdint>

#include "files/file_system_glue.h"  // VoicePoolDescriptor

namespace platform {
class AudioOutput;
}
struct CriAtomExAcb;

// The game's five pools.
constexpr int32_t kGameVoicePoolCount = 5;
extern const VoicePoolDescriptor kGameVoicePools[kGameVoicePoolCount];

// Started with FileSystemSettings::sound_configuration when given.
bool InitSoundSystem();
void ShutdownSoundSystem();
bool IsSoundSystemInitialized();
// The library's voice pool of descriptor `index` (null for skipped types).
struct CriAtomExVoicePool* GetVoicePool(int32_t index);

CriAtomExAcb* GetAcbHandle(int32_t index);  // null for -1, out of range or empty
int32_t GetAcbHandleCount();
void ReleaseAcb(int32_t index);
// Loads into slot `index` (released first when occupied); the handle or null.
// LoadAcbData and RegisterAcfData work on a copy of `data` that the glue keeps
// until the sheet (the settings) is released: the caller's bytes may go at once.
CriAtomExAcb* LoadAcbData(int32_t index, void* data, int32_t size, const char* awb_name);
CriAtomExAcb* LoadAcbFile(int32_t index, const char* acb_name, const char* awb_name);
bool RegisterAcfData(void* data, int32_t size);
bool RegisterAcfFile(const char* name);
void UnregisterAcf();
bool IsAcfRegistered();
void SetSoundOutputValue(int32_t value);
// The mixed output: SDL's audio device, or its dummy driver (no device, same
// pace) when `headless` or when no device opens. With a `wav_path` the mix is
// also written there as WAV while it plays (a file that cannot be written is
// logged by the output and the sound plays on). False when nothing opens or
// the sound system is not started.
bool StartSoundOutput(bool headless, const char* wav_path = nullptr);
// The mix to an output the caller made and keeps (the frame-driven one of an
// unpaced run); it must outlive StopSoundOutput. False as above.
bool StartSoundOutputOn(platform::AudioOutput& output);
// Stops the output; the underruns it counted (buffers that went out silent
// because the mix was late).
int64_t StopSoundOutput();
