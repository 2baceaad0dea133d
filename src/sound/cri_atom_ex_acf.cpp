// The settings file (ACF) of the sound library and its categories.
#include <cstring>

#include "formats/acf_file.h"
#include "sound/cri_atom_ex.h"
#include "sound/sound_library.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

bool RegisterBytes(uint8_t* bytes, int32_t size, bool owned) {
  SoundLibrary& lib = SoundLib();
  if (!lib.initialized || bytes == nullptr || size <= 0) return false;
  if (lib.acf_registered) SoundUnregisterAcf();
  if (!CriAtomTblAcf::Register(bytes, static_cast<size_t>(size))) return false;
  CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  if (acf == nullptr) return false;
  lib.acf_registered = true;
  lib.acf_owned = owned ? bytes : nullptr;
  lib.categories.clear();
  const uint32_t count = acf->GetNumCategories();
  lib.categories.reserve(count);
  for (uint32_t row = 0; row < count; ++row) {
    AcfCategoryInfo info{};
    SoundCategory category;
    if (acf->GetCategoryInfo(static_cast<uint16_t>(row), &info) != 0) {
      category.id = info.id;
      category.group = info.group;
      category.name = info.name;
      float volume = info.parameter0;
      if (!(volume >= 0.0f)) volume = 0.0f;
      if (volume > 1.0f) volume = 1.0f;
      category.volume = volume;
    }
    lib.categories.push_back(category);
  }
  return true;
}

bool FillInfo(int32_t row, CriAtomExCategoryInfo* info) {
  const SoundLibrary& lib = SoundLib();
  if (info == nullptr || row < 0 || row >= static_cast<int32_t>(lib.categories.size())) return false;
  const SoundCategory& c = lib.categories[static_cast<size_t>(row)];
  info->group_no = c.group;
  info->id = c.id;
  info->name = c.name;
  info->volume = c.volume;
  return true;
}

}  // namespace

void SoundUnregisterAcf() {
  SoundLibrary& lib = SoundLib();
  if (!lib.acf_registered) return;
  CriAtomTblAcf::Unregister();
  lib.categories.clear();
  lib.dsp_bus_setting[0] = '\0';
  SoundFree(lib.acf_owned);
  lib.acf_owned = nullptr;
  lib.acf_registered = false;
}

int32_t SoundCategoryRowById(uint32_t id) {
  const SoundLibrary& lib = SoundLib();
  for (size_t i = 0; i < lib.categories.size(); ++i) {
    if (lib.categories[i].id == id) return static_cast<int32_t>(i);
  }
  return -1;
}

float SoundCategoryVolumeByRow(int32_t row) {
  const SoundLibrary& lib = SoundLib();
  if (row < 0 || row >= static_cast<int32_t>(lib.categories.size())) return 1.0f;
  return lib.categories[static_cast<size_t>(row)].volume;
}

bool CriAtomExAcfRegisterAcfData(void* data, int32_t size) {
  Lock lock(SoundLib().lock);
  return RegisterBytes(static_cast<uint8_t*>(data), size, false);
}

bool CriAtomExAcfRegisterAcfFile(CriFsBinder* binder, const char* path) {
  if (!CriAtomExIsInitialized()) return false;
  // Read before taking the lock: the mix must not wait for a file.
  int32_t size = 0;
  uint8_t* bytes = SoundReadWholeFile(binder, path, &size);
  if (bytes == nullptr) return false;
  Lock lock(SoundLib().lock);
  if (!RegisterBytes(bytes, size, true)) {
    SoundFree(bytes);
    return false;
  }
  return true;
}

void CriAtomExAcfUnregister() {
  Lock lock(SoundLib().lock);
  SoundUnregisterAcf();
}

bool CriAtomExAcfIsRegistered() {
  Lock lock(SoundLib().lock);
  return SoundLib().acf_registered;
}

bool CriAtomExAcfAttachDspBusSetting(const char* name) {
  SoundLibrary& lib = SoundLib();
  Lock lock(lib.lock);
  CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  if (!lib.acf_registered || acf == nullptr || name == nullptr) return false;
  AcfDspSetting setting{};
  if (acf->GetDspSetting(name, &setting) == 0) return false;
  std::strncpy(lib.dsp_bus_setting, name, sizeof(lib.dsp_bus_setting) - 1);
  lib.dsp_bus_setting[sizeof(lib.dsp_bus_setting) - 1] = '\0';
  return true;
}

const char* CriAtomExAcfGetAttachedDspBusSetting() {
  Lock lock(SoundLib().lock);
  return SoundLib().dsp_bus_setting;
}

int32_t CriAtomExAcfGetNumCategories() {
  Lock lock(SoundLib().lock);
  if (!SoundLib().acf_registered) return -1;
  return static_cast<int32_t>(SoundLib().categories.size());
}

bool CriAtomExAcfGetCategoryInfo(int32_t index, CriAtomExCategoryInfo* info) {
  Lock lock(SoundLib().lock);
  return FillInfo(index, info);
}

bool CriAtomExAcfGetCategoryInfoById(uint32_t id, CriAtomExCategoryInfo* info) {
  Lock lock(SoundLib().lock);
  return FillInfo(SoundCategoryRowById(id), info);
}

bool CriAtomExAcfGetCategoryInfoByName(const char* name, CriAtomExCategoryInfo* info) {
  Lock lock(SoundLib().lock);
  if (name == nullptr) return false;
  const SoundLibrary& lib = SoundLib();
  for (size_t i = 0; i < lib.categories.size(); ++i) {
    const char* n = lib.categories[i].name;
    if (n != nullptr && std::strcmp(n, name) == 0) return FillInfo(static_cast<int32_t>(i), info);
  }
  return false;
}

float CriAtomExCategoryGetVolumeById(uint32_t id) {
  Lock lock(SoundLib().lock);
  const int32_t row = SoundCategoryRowById(id);
  return row < 0 ? -1.0f : SoundLib().categories[static_cast<size_t>(row)].volume;
}

void CriAtomExCategorySetVolumeById(uint32_t id, float volume) {
  Lock lock(SoundLib().lock);
  const int32_t row = SoundCategoryRowById(id);
  if (row < 0) return;
  if (!(volume >= 0.0f)) volume = 0.0f;
  if (volume > 1.0f) volume = 1.0f;
  SoundLib().categories[static_cast<size_t>(row)].volume = volume;
}
