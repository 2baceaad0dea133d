// Loads arbitrary bytes as a sound settings file (on a writable copy, as the
// kit loads one) and runs every lookup over every row, including the ones that
// write into the file: game variables, DSP values, voice limits, cue limits.
// A file the reader loads packs back from its layout to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/acf_file.h"
#include "formats/cri_error.h"
#include "writers/acb_layout.h"

namespace {

void Quiet(CriErrorSeverity, const char*, void*) {}

volatile uint64_t g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CriErrorSetCallback(Quiet, nullptr);
  std::vector<uint8_t> bytes(data, data + size);
  {
    std::string layout;
    std::string error;
    std::vector<uint8_t> again;
    if (AcfLayout(data, size, &layout, &error)) {
      if (!AcfPackWithLayout(layout, &again, &error)) std::abort();
      if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    }
  }
  auto acf = std::make_unique<CriAtomTblAcf>();
  if (!acf->Load(bytes.data(), bytes.size())) return 0;
  const uint8_t* begin = bytes.data();
  const uint8_t* end = begin + bytes.size();
  uint64_t sum = acf->GetInfo().category_count;
  const char* const names[] = {"", "a", "MasterOut", "BUS3", "voice", "zzzz"};
  for (const char* name : names) {
    sum += acf->GetCategoryIndexByName(name) + acf->GetAisacControlId(name) + acf->GetGlobalAisacIndex(name) +
           static_cast<uint64_t>(acf->GetBusIndex(name)) + acf->GetSelector(name) + acf->GetSelectorLabel(name, name) +
           acf->GetVoiceLimitGroupIndex(name);
    acf->SetGameVariable(name, 0.5f);
    AcfDspSetting setting;
    AcfDspSnapshot snapshot;
    acf->GetDspSetting(name, &setting);
    acf->FindDspSnapshot(name, name, &snapshot);
  }
  for (uint32_t row = 0; row < 64; ++row) {
    const uint16_t r = static_cast<uint16_t>(row);
    AcfCategoryInfo category;
    AcfGameVariableInfo variable;
    AcfDspBus bus;
    AcfDspSend send;
    AcfDspEffect effect;
    AcfDspSnapshot snapshot;
    AcfAisac aisac;
    uint32_t length = 0;
    if (acf->GetCategoryInfo(r, &category)) sum += category.id;
    if (const uint8_t* list = acf->GetCategoryCommands(r, &length)) {
      if (list < begin || list + length > end) std::abort();
    }
    acf->GetGameVariableInfoByRow(r, &variable);
    acf->SetGameVariable(r, 1.0f);
    sum += acf->GetGameVariable(r) > 0.0f ? 1 : 0;
    acf->GetCategoryIndexById(row);
    acf->GetDspBus(r, &bus);
    acf->GetDspSend(r, &send);
    if (acf->GetDspEffect(r, &effect) && effect.parameters != nullptr &&
        (effect.parameters < begin || effect.parameters + effect.parameter_size > end)) {
      std::abort();
    }
    acf->GetDspSnapshot(static_cast<int32_t>(row), &snapshot);
    acf->GetAisac(r, &aisac);
    acf->GetAisac(static_cast<uint16_t>(0x8000 | row), &aisac);
    acf->GetAisacControlName(r);
    acf->GetGlobalAisacName(r);
    acf->GetDspSettingName(static_cast<int32_t>(row));
    acf->GetSelectorName(r);
    acf->GetSelectorLabelName(r);
    uint16_t first;
    acf->GetNumSelectorLabels(r, &first);
    uint8_t values[1024] = {};
    for (AcfDspValueKind kind : {AcfDspValueKind::kBus, AcfDspValueKind::kSend, AcfDspValueKind::kEffect}) {
      acf->WriteDspValues(kind, r, values, sizeof(values));
      sum += acf->ReadDspValues(kind, r, values, sizeof(values));
    }
  }
  if (const uint32_t* limits = acf->GetVoiceLimits()) {
    const uint8_t* at = reinterpret_cast<const uint8_t*>(limits);
    if (at < begin || at + 4 * (uint64_t{limits[0]} + 1) > end) std::abort();
  }
  CriCueLimitArea* area = acf->GetCueLimitArea();
  for (uint32_t list = 0; list < 4; ++list) sum += area->Reserve(list, 3);
  int16_t bus_values[8] = {};
  acf->SetBusValue("MasterOut", 3, bus_values, 8);
  uint32_t groups = 0;
  uint32_t count = 0;
  acf->CheckCategoryConfig(CriAtomAcfKitConfig{}, &groups, &count);
  g_sink = sum;
  return 0;
}
