#pragma once
// The engine's sound functions. The slot, cue and category queries work on
// the sound library's cue-sheet slots and settings file (every query answers
// -1, 0 or null for an empty slot or a negative argument); the master volume,
// listener and all-player functions work on the sound server and do nothing
// while there is none.
#include <cstdint>

#include "media/sound_server.h"

struct CriAtomExAcb;

// Cue-sheet slots; a load releases the slot first. True when it loaded.
bool KtSoundLoadCueSheetFromMemory(int32_t slot, void* data, int32_t size, const char* wave_bank);
bool KtSoundLoadCueSheetFromFiles(int32_t slot, const char* cue_sheet, const char* wave_bank);
void KtSoundReleaseCueSheet(int32_t slot);
void KtSoundReleaseAllCueSheets();
CriAtomExAcb* KtSoundGetCueSheet(int32_t slot);
int32_t KtSoundGetCueSheetSlotCount();
bool KtSoundIsCueSheetSlotEmpty(int32_t slot);

// The settings file; registering first unregisters one registered before.
bool KtSoundRegisterAcfFromMemory(void* data, int32_t size);
bool KtSoundRegisterAcfFromFile(const char* path);
void KtSoundUnregisterAcf();

int32_t KtSoundGetCueIdByName(int32_t slot, const char* name);  // -1 when unknown
const char* KtSoundGetCueName(int32_t slot, int32_t cue);
int32_t KtSoundGetCueCount(int32_t slot);
int32_t KtSoundGetCueIdByIndex(int32_t slot, int32_t index);
// Milliseconds; -1 for a cue without end, -2 for no cue.
int64_t KtSoundGetCueLength(int32_t slot, int32_t cue);
bool KtSoundIsCueLooping(int32_t slot, int32_t cue);
int32_t KtSoundGetAisacControlCount(int32_t slot, int32_t cue);
int32_t KtSoundGetAisacControlId(int32_t slot, int32_t cue, int32_t index);  // -1 when none
const char* KtSoundGetAisacControlName(int32_t slot, int32_t cue, int32_t index);

float KtSoundGetCategoryVolume(int32_t id);  // -1 when unknown
void KtSoundSetCategoryVolume(int32_t id, float volume);  // clamped to 0..1
int32_t KtSoundGetCategoryCount();
int32_t KtSoundGetCategoryId(int32_t index);      // -1 when absent
int32_t KtSoundFindCategoryId(const char* name);  // -1 when absent
const char* KtSoundGetCategoryName(int32_t id);   // null when absent
bool KtSoundHasCategory(int32_t id);

void KtSoundSetMasterVolume(float volume);
float KtSoundGetMasterVolume();  // 1 without a server
void KtSoundSetListener(const KtSoundVector* position, const KtSoundVector* velocity, const KtSoundVector* front,
                        const KtSoundVector* top);
void KtSoundSetListenerAll(const KtSoundServer::Listener& listener);
void KtSoundSetListenerDistanceFactor(float factor);
void KtSoundPauseAll(bool on);
void KtSoundMuteAll(bool on);
void KtSoundResetAll();
void KtSoundStopAll();
