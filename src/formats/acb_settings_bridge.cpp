#include "formats/acb_settings_bridge.h"

#include "formats/acf_file.h"

bool AcbSettingsRegistered() { return CriAtomTblAcf::Registered() != nullptr; }

const uint8_t* AcbSettingsHash() {
  const CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  return acf != nullptr ? acf->GetHash() : nullptr;
}

bool AcbSettingsHasReference(uint8_t kind, const char* name, const char* second_name, uint32_t id) {
  CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  if (acf == nullptr) return false;
  switch (kind) {
    case 1: {
      AcfGameVariableInfo info;
      return acf->GetGameVariableInfoById(static_cast<uint16_t>(id), &info) == 1;
    }
    case 2: {
      AcfGameVariableInfo info;
      return acf->GetGameVariableInfoByName(name, &info) == 1;
    }
    case 3: {
      const uint16_t row = acf->GetCategoryIndexById(id);
      if (row == kAcfNone) return false;
      AcfCategoryInfo info;
      return acf->GetCategoryInfo(row, &info) == 1 && info.name != nullptr;
    }
    case 4:
      return acf->GetGlobalAisacIndex(name) != kAcfNone;
    case 5:
      return acf->GetAisacControlId(name) != kAcfNone;
    case 6:
      return acf->GetVoiceLimitGroupIndex(name) != kAcfNone;
    case 7:
      return acf->GetSelectorLabel(name, second_name) != kAcfNone;
    case 8:
      return acf->GetSelector(name) != kAcfNone;
    case 9:
      return acf->GetBusIndex(name) >= 0;
    default:
      return true;  // kinds this reader does not know ask nothing of the settings
  }
}

int32_t AcbSettingsCategoryIndexById(uint32_t id) {
  const CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  if (acf == nullptr) return -1;
  const uint16_t row = acf->GetCategoryIndexById(id);
  return row == kAcfNone ? -1 : row;
}

int32_t AcbSettingsCategoryIndexByName(const char* name) {
  const CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  if (acf == nullptr) return -1;
  const uint16_t row = acf->GetCategoryIndexByName(name);
  return row == kAcfNone ? -1 : row;
}

const uint8_t* AcbSettingsCategoryFactorCommands(int32_t category_row, uint32_t* size) {
  *size = 0;
  const CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  if (acf == nullptr || category_row < 0 || category_row >= 0xFFFF) return nullptr;
  return acf->GetCategoryFactorCommands(static_cast<uint16_t>(category_row), size);
}

namespace {

bool Copy(const AcfGameVariableInfo& info, AcbSettingsGameVariable* out) {
  out->name = info.name != nullptr ? info.name : "";
  out->index = info.row;
  out->id = info.id;
  out->value = info.value;
  return true;
}

}  // namespace

bool AcbSettingsGameVariableById(uint32_t id, AcbSettingsGameVariable* out) {
  const CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  AcfGameVariableInfo info;
  if (acf == nullptr || id > 0xFFFF || acf->GetGameVariableInfoById(static_cast<uint16_t>(id), &info) != 1) {
    return false;
  }
  return Copy(info, out);
}

bool AcbSettingsGameVariableByName(const char* name, AcbSettingsGameVariable* out) {
  const CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  AcfGameVariableInfo info;
  if (acf == nullptr || name == nullptr || acf->GetGameVariableInfoByName(name, &info) != 1) return false;
  return Copy(info, out);
}

int32_t AcbSettingsGlobalAisacIndex(const char* name) {
  const CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  if (acf == nullptr || name == nullptr) return -1;
  const uint16_t row = acf->GetGlobalAisacIndex(name);
  return row == kAcfNone ? -1 : row;
}

bool AcbSettingsGlobalAisac(int32_t index, AcbSettingsAisac* out) {
  const CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  if (acf == nullptr || index < 0 || index > 0x7FFF) return false;
  AcfAisac aisac;
  if (acf->GetAisac(static_cast<uint16_t>(0x8000 | index), &aisac) != 1) return false;
  out->control_id = aisac.control_id;
  out->kind = aisac.kind;
  out->modulation = aisac.modulation_row < 0 ? 0xFFFF : static_cast<uint16_t>(aisac.modulation_row);
  out->has_default = false;  // the settings reader keeps global defaults to itself
  out->default_value = 0.0f;
  return true;
}

int32_t AcbSettingsVoiceLimitGroup(const char* name) {
  const CriAtomTblAcf* acf = CriAtomTblAcf::Registered();
  if (acf == nullptr || name == nullptr) return -1;
  const uint16_t row = acf->GetVoiceLimitGroupIndex(name);
  return row == kAcfNone ? -1 : row;
}
