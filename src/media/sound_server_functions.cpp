#include "media/sound_server_functions.h"

#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_acb.h"
#include "sound/sound_system_glue.h"

namespace {

const CriAtomExAcb* Sheet(int32_t slot) { return slot >= 0 ? GetAcbHandle(slot) : nullptr; }

bool AisacInfo(int32_t slot, int32_t cue, int32_t index, CriAtomExAisacControlInfo* info) {
  const CriAtomExAcb* acb = Sheet(slot);
  return acb != nullptr && cue >= 0 && index >= 0 && CriAtomExAcbGetUsableAisacControlById(acb, cue, index, info);
}

bool CategoryInfo(int32_t id, CriAtomExCategoryInfo* info) {
  return id >= 0 && CriAtomExAcfGetCategoryInfoById(static_cast<uint32_t>(id), info);
}

template <class F>
void OnServer(F&& apply) {
  if (KtSoundServer* server = KtSoundServer::GetInstance()) apply(*server);
}

}  // namespace

bool KtSoundLoadCueSheetFromMemory(int32_t slot, void* data, int32_t size, const char* wave_bank) {
  return LoadAcbData(slot, data, size, wave_bank) != nullptr;
}
bool KtSoundLoadCueSheetFromFiles(int32_t slot, const char* cue_sheet, const char* wave_bank) {
  return LoadAcbFile(slot, cue_sheet, wave_bank) != nullptr;
}
void KtSoundReleaseCueSheet(int32_t slot) { ReleaseAcb(slot); }
void KtSoundReleaseAllCueSheets() {
  for (int32_t slot = 0; slot < GetAcbHandleCount(); ++slot) ReleaseAcb(slot);
}
CriAtomExAcb* KtSoundGetCueSheet(int32_t slot) { return slot >= 0 ? GetAcbHandle(slot) : nullptr; }
int32_t KtSoundGetCueSheetSlotCount() { return GetAcbHandleCount(); }
bool KtSoundIsCueSheetSlotEmpty(int32_t slot) { return Sheet(slot) == nullptr; }

bool KtSoundRegisterAcfFromMemory(void* data, int32_t size) {
  if (IsAcfRegistered()) UnregisterAcf();
  return RegisterAcfData(data, size);
}
bool KtSoundRegisterAcfFromFile(const char* path) {
  if (IsAcfRegistered()) UnregisterAcf();
  return RegisterAcfFile(path);
}
void KtSoundUnregisterAcf() { UnregisterAcf(); }

int32_t KtSoundGetCueIdByName(int32_t slot, const char* name) {
  const CriAtomExAcb* acb = Sheet(slot);
  return acb != nullptr && name != nullptr ? CriAtomExAcbGetCueIdByName(acb, name) : -1;
}
const char* KtSoundGetCueName(int32_t slot, int32_t cue) {
  const CriAtomExAcb* acb = Sheet(slot);
  return acb != nullptr && cue >= 0 ? CriAtomExAcbGetCueNameById(acb, cue) : nullptr;
}
int32_t KtSoundGetCueCount(int32_t slot) {
  const CriAtomExAcb* acb = Sheet(slot);
  return acb != nullptr ? CriAtomExAcbGetNumCues(acb) : 0;
}
int32_t KtSoundGetCueIdByIndex(int32_t slot, int32_t index) {
  const CriAtomExAcb* acb = Sheet(slot);
  return acb != nullptr && index >= 0 ? CriAtomExAcbGetCueIdByIndex(acb, index) : -1;
}
int64_t KtSoundGetCueLength(int32_t slot, int32_t cue) {
  const CriAtomExAcb* acb = Sheet(slot);
  return acb != nullptr && cue >= 0 ? CriAtomExAcbGetLengthById(acb, cue) : -2;
}
bool KtSoundIsCueLooping(int32_t slot, int32_t cue) { return KtSoundGetCueLength(slot, cue) == -1; }
int32_t KtSoundGetAisacControlCount(int32_t slot, int32_t cue) {
  const CriAtomExAcb* acb = Sheet(slot);
  return acb != nullptr && cue >= 0 ? CriAtomExAcbGetNumUsableAisacControlsById(acb, cue) : 0;
}
int32_t KtSoundGetAisacControlId(int32_t slot, int32_t cue, int32_t index) {
  CriAtomExAisacControlInfo info;
  return AisacInfo(slot, cue, index, &info) ? static_cast<int32_t>(info.id) : -1;
}
const char* KtSoundGetAisacControlName(int32_t slot, int32_t cue, int32_t index) {
  CriAtomExAisacControlInfo info;
  return AisacInfo(slot, cue, index, &info) ? info.name : nullptr;
}

float KtSoundGetCategoryVolume(int32_t id) {
  return id >= 0 ? CriAtomExCategoryGetVolumeById(static_cast<uint32_t>(id)) : -1.0f;
}
void KtSoundSetCategoryVolume(int32_t id, float volume) {
  if (id < 0) return;
  volume = volume >= 0.0f ? (volume > 1.0f ? 1.0f : volume) : 0.0f;
  CriAtomExCategorySetVolumeById(static_cast<uint32_t>(id), volume);
}
int32_t KtSoundGetCategoryCount() {
  const int32_t count = CriAtomExAcfGetNumCategories();
  return count > 0 ? count : 0;
}
int32_t KtSoundGetCategoryId(int32_t index) {
  CriAtomExCategoryInfo info;
  return index >= 0 && CriAtomExAcfGetCategoryInfo(index, &info) ? static_cast<int32_t>(info.id) : -1;
}
int32_t KtSoundFindCategoryId(const char* name) {
  CriAtomExCategoryInfo info;
  return name != nullptr && CriAtomExAcfGetCategoryInfoByName(name, &info) ? static_cast<int32_t>(info.id) : -1;
}
const char* KtSoundGetCategoryName(int32_t id) {
  CriAtomExCategoryInfo info;
  return CategoryInfo(id, &info) ? info.name : nullptr;
}
bool KtSoundHasCategory(int32_t id) {
  CriAtomExCategoryInfo info;
  return CategoryInfo(id, &info);
}

void KtSoundSetMasterVolume(float volume) {
  OnServer([&](KtSoundServer& s) { s.SetMasterVolume(volume); });
}
float KtSoundGetMasterVolume() {
  KtSoundServer* server = KtSoundServer::GetInstance();
  return server != nullptr ? server->GetMasterVolume() : 1.0f;
}
void KtSoundSetListener(const KtSoundVector* position, const KtSoundVector* velocity, const KtSoundVector* front,
                        const KtSoundVector* top) {
  OnServer([&](KtSoundServer& s) { s.SetListener(position, velocity, front, top); });
}
void KtSoundSetListenerAll(const KtSoundServer::Listener& listener) {
  OnServer([&](KtSoundServer& s) { s.SetListenerAll(listener); });
}
void KtSoundSetListenerDistanceFactor(float factor) {
  OnServer([&](KtSoundServer& s) { s.SetListenerDistanceFactor(factor); });
}
void KtSoundPauseAll(bool on) {
  OnServer([&](KtSoundServer& s) { s.PauseAll(on); });
}
void KtSoundMuteAll(bool on) {
  OnServer([&](KtSoundServer& s) { s.MuteAll(on); });
}
void KtSoundResetAll() {
  OnServer([](KtSoundServer& s) { s.ResetAll(); });
}
void KtSoundStopAll() {
  OnServer([](KtSoundServer& s) { s.StopAll(); });
}
