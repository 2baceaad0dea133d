// Cue sheets of the sound library.
#include "sound/cri_atom_ex_acb.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "formats/acb_cue_sheet.h"
#include "formats/acf_file.h"
#include "formats/awb_bank.h"
#include "sound/sound_library.h"
#include "sound/sound_stream.h"
#include "sound/sound_read_binder.h"
#include "kernel/byte_order.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Path of the wave bank of slot `slot`: the given path for a sheet with one
// slot; with several, the slot's name + ".awb" beside the given path.
void SlotPath(const CriAtomTblCsb& sheet, uint16_t slot, const char* awb_path, char* out, size_t size) {
  if (sheet.GetNumStreamSlots() <= 1 || sheet.GetFormatVersion() < 0x01260000) {
    std::snprintf(out, size, "%s", awb_path);
    return;
  }
  const char* name = sheet.GetStreamSlotName(slot);
  const char* slash = std::strrchr(awb_path, '/');
  const int directory = slash != nullptr ? static_cast<int>(slash - awb_path + 1) : 0;
  std::snprintf(out, size, "%.*s%s.awb", directory, awb_path, name != nullptr ? name : "");
}

AwbHandle* OpenStreamBank(CriAtomExAcb* acb, uint16_t slot, const char* awb_path) {
  CriAtomTblCsb& sheet = *acb->sheet;
  char path[1024];
  SlotPath(sheet, slot, awb_path, path, sizeof(path));
  uint32_t header_size = 0;
  const uint8_t* header = sheet.GetStreamWaveBankHeader(slot, &header_size);
  uint8_t* work = sheet.GetStreamSlotWork(slot);
  if (header != nullptr && header_size > 0) {
    return AwbHandle::CreateFromAfs2Header(header, header_size, acb->awb_binder, path, work,
                                           work != nullptr ? static_cast<int32_t>(CriAtomTblCsb::kStreamSlotWork) : 0);
  }
  // Older sheets keep no header copy: the bank's own header is read from the file.
  AwbHandle* bank = AwbHandle::CreateFromFile(acb->awb_binder, path, nullptr, 0);
  if (bank == nullptr) return nullptr;
  // Reads through the read interface complete at once; a few steps settle the load.
  int32_t status = kAwbStatusLoading;
  for (int32_t i = 0; i < 16 && status == kAwbStatusLoading; ++i) status = bank->GetTocStatus();
  if (status != kAwbStatusComplete) {
    AwbHandle::Destroy(bank);
    return nullptr;
  }
  return bank;
}

void FreeAcb(CriAtomExAcb* acb) {
  if (acb == nullptr) return;
  // Its voices are gone; a read the streamer began for one of them ends before the banks go.
  SoundStreamerFence();
  if (acb->sheet != nullptr) {
    for (size_t slot = 0; slot < acb->stream_banks.size(); ++slot) {
      if (acb->stream_banks[slot] == nullptr) continue;
      acb->sheet->DetachStreamWaveBank(static_cast<uint16_t>(slot));
      AwbHandle::Destroy(acb->stream_banks[slot]);
    }
    acb->sheet->Release();
    delete acb->sheet;
  }
  delete acb->awb_binder;
  SoundFree(acb->owned_data);
  delete acb;
}

CriAtomExAcb* Load(uint8_t* data, int32_t size, bool owned, CriFsBinder* awb_binder, const char* awb_path) {
  SoundLibrary& lib = SoundLib();
  auto* acb = new (std::nothrow) CriAtomExAcb;
  if (acb == nullptr) return nullptr;
  acb->owned_data = owned ? data : nullptr;
  acb->size = size;
  acb->sheet = new (std::nothrow) CriAtomTblCsb;
  acb->awb_binder = new (std::nothrow) SoundReadBinder(awb_binder);
  if (acb->sheet == nullptr || acb->awb_binder == nullptr || acb->sheet->Set(data, static_cast<size_t>(size)) == 0) {
    if (!owned) acb->owned_data = nullptr;
    FreeAcb(acb);
    return nullptr;
  }
  const uint16_t slots = acb->sheet->GetNumStreamSlots();
  if (awb_path != nullptr && awb_path[0] != '\0' && slots > 0 && acb->sheet->HasStream()) {
    acb->stream_banks.assign(slots, nullptr);
    for (uint16_t slot = 0; slot < slots; ++slot) {
      AwbHandle* bank = OpenStreamBank(acb, slot, awb_path);
      if (bank == nullptr) continue;  // its waveforms report the missing bank when played
      if (acb->sheet->AttachStreamWaveBank(slot, bank, acb) == 0) {
        AwbHandle::Destroy(bank);
        continue;
      }
      acb->stream_banks[slot] = bank;
    }
  }
  lib.acbs.push_back(acb);
  return acb;
}

const CriAtomTblCsb* Sheet(const CriAtomExAcb* acb) {
  return acb != nullptr && acb->sheet != nullptr && acb->sheet->IsLoaded() ? acb->sheet : nullptr;
}

}  // namespace

CriAtomExAcb* CriAtomExAcbLoadAcbData(void* acb_data, int32_t acb_size, CriFsBinder* awb_binder,
                                      const char* awb_path) {
  Lock lock(SoundLib().lock);
  if (!SoundLib().initialized || acb_data == nullptr || acb_size <= 0) return nullptr;
  return Load(static_cast<uint8_t*>(acb_data), acb_size, false, awb_binder, awb_path);
}

CriAtomExAcb* CriAtomExAcbLoadAcbFile(CriFsBinder* acb_binder, const char* acb_path, CriFsBinder* awb_binder,
                                      const char* awb_path) {
  if (!CriAtomExIsInitialized() || acb_path == nullptr) return nullptr;
  // Read before taking the lock: the mix must not wait for a file.
  int32_t size = 0;
  uint8_t* data = SoundReadWholeFile(acb_binder, acb_path, &size);
  if (data == nullptr) return nullptr;
  Lock lock(SoundLib().lock);
  if (!SoundLib().initialized) {
    SoundFree(data);
    return nullptr;
  }
  CriAtomExAcb* acb = Load(data, size, true, awb_binder, awb_path);
  if (acb == nullptr) SoundFree(data);
  return acb;
}

void CriAtomExAcbRelease(CriAtomExAcb* acb) {
  SoundLibrary& lib = SoundLib();
  Lock lock(lib.lock);
  for (size_t i = 0; i < lib.acbs.size(); ++i) {
    if (lib.acbs[i] != acb) continue;
    SoundStopPlaybacksOfAcb(acb);
    lib.acbs.erase(lib.acbs.begin() + static_cast<std::ptrdiff_t>(i));
    FreeAcb(acb);
    return;
  }
}

void SoundReleaseAllAcbs() {
  SoundLibrary& lib = SoundLib();
  while (!lib.acbs.empty()) CriAtomExAcbRelease(lib.acbs.back());
}

int32_t CriAtomExAcbGetNumLoaded() {
  Lock lock(SoundLib().lock);
  return static_cast<int32_t>(SoundLib().acbs.size());
}

int32_t CriAtomExAcbGetNumCues(const CriAtomExAcb* acb) {
  Lock lock(SoundLib().lock);
  const CriAtomTblCsb* sheet = Sheet(acb);
  return sheet != nullptr ? sheet->GetNumCues() : 0;
}

bool CriAtomExAcbExistsId(const CriAtomExAcb* acb, int32_t id) {
  Lock lock(SoundLib().lock);
  const CriAtomTblCsb* sheet = Sheet(acb);
  return sheet != nullptr && sheet->ExistsCueById(id);
}

int32_t CriAtomExAcbGetCueIdByName(const CriAtomExAcb* acb, const char* name) {
  Lock lock(SoundLib().lock);
  const CriAtomTblCsb* sheet = Sheet(acb);
  if (sheet == nullptr || name == nullptr) return -1;
  return sheet->GetCueIdByName(name);
}

int32_t CriAtomExAcbGetCueIdByIndex(const CriAtomExAcb* acb, int32_t index) {
  Lock lock(SoundLib().lock);
  const CriAtomTblCsb* sheet = Sheet(acb);
  if (sheet == nullptr || index < 0 || index >= sheet->GetNumCues()) return -1;
  return sheet->GetCueIdByIndex(index);
}

const char* CriAtomExAcbGetCueNameById(const CriAtomExAcb* acb, int32_t id) {
  Lock lock(SoundLib().lock);
  const CriAtomTblCsb* sheet = Sheet(acb);
  if (sheet == nullptr || !sheet->ExistsCueById(id)) return nullptr;
  return sheet->GetCueNameById(id);
}

bool CriAtomExAcbGetCueInfoById(const CriAtomExAcb* acb, int32_t id, CriAtomExCueInfo* info) {
  Lock lock(SoundLib().lock);
  const CriAtomTblCsb* sheet = Sheet(acb);
  if (sheet == nullptr || info == nullptr) return false;
  uint16_t index = 0;
  if (!sheet->GetCueIndexById(id, &index)) return false;
  CriAtomCueInfo cue{};
  if (sheet->GetCueInfo(index, &cue) == 0) return false;
  *info = CriAtomExCueInfo{};
  info->id = cue.id;
  info->name = cue.name;
  info->length = cue.length_ms;
  for (int32_t i = 0; i < kCriAtomCueCategorySlots; ++i) {
    if (cue.categories[i] < 0) continue;
    info->categories[info->num_categories++] = static_cast<uint16_t>(cue.categories[i]);
  }
  return true;
}

int64_t CriAtomExAcbGetLengthById(const CriAtomExAcb* acb, int32_t id) {
  Lock lock(SoundLib().lock);
  const CriAtomTblCsb* sheet = Sheet(acb);
  if (sheet == nullptr || !sheet->ExistsCueById(id)) return -2;
  const uint32_t length = sheet->GetCueLengthById(id);
  return length == 0xFFFFFFFFu ? -1 : static_cast<int64_t>(length);
}

namespace {

// The usable AISAC controls of a cue: the bits of its control map.
int32_t AisacControls(const CriAtomTblCsb* sheet, int32_t id, int32_t wanted, CriAtomExAisacControlInfo* info) {
  uint16_t index = 0;
  if (sheet == nullptr || !sheet->GetCueIndexById(id, &index)) return 0;
  CriAtomCueAisacMap map{};
  if (sheet->GetCueAisacControlMap(index, &map) == 0 || map.bytes == nullptr) return 0;
  const CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  int32_t found = 0;
  if (map.short_form) {
    const uint32_t mask = ReadBe32(map.bytes);
    for (uint32_t j = 0; j < 32; ++j) {
      if ((mask >> j & 1u) == 0) continue;
      if (found == wanted && info != nullptr) {
        info->id = 1000 + j;
        info->name = acf != nullptr ? acf->GetAisacControlName(static_cast<uint16_t>(1000 + j)) : nullptr;
      }
      ++found;
    }
    return found;
  }
  for (uint32_t byte = 0; byte < map.length; ++byte) {
    for (uint32_t bit = 0; bit < 8; ++bit) {
      if ((map.bytes[byte] >> bit & 1u) == 0) continue;
      if (found == wanted && info != nullptr) {
        // Row 8j + k of the settings file's control name table. The settings
        // reader offers no lookup by row, so the row stands for the control.
        info->id = byte * 8 + bit;
        info->name = nullptr;
      }
      ++found;
    }
  }
  return found;
}

}  // namespace

int32_t CriAtomExAcbGetNumUsableAisacControlsById(const CriAtomExAcb* acb, int32_t id) {
  Lock lock(SoundLib().lock);
  return AisacControls(Sheet(acb), id, -1, nullptr);
}

bool CriAtomExAcbGetUsableAisacControlById(const CriAtomExAcb* acb, int32_t id, int32_t index,
                                           CriAtomExAisacControlInfo* info) {
  Lock lock(SoundLib().lock);
  if (info == nullptr || index < 0) return false;
  *info = CriAtomExAisacControlInfo{};
  return AisacControls(Sheet(acb), id, index, info) > index;
}

void CriAtomExAcbResetCuePlayedState(CriAtomExAcb* acb, int32_t id) {
  Lock lock(SoundLib().lock);
  if (Sheet(acb) == nullptr) return;
  uint16_t index = 0;
  if (acb->sheet->GetCueIndexById(id, &index)) acb->sheet->ResetPlaybackPosition(index);
}
