// q7tool model dump --effect: an ability effect's file read back as the effect
// sets itself up from it: for each texture set with a phase material, one line
// per phase, "set I in|loop|out MATERIAL end=T SAMPLER=INFO:PICTURES ..." (the
// texture information each sampler finds and its picture count), or
// "set I PHASE none" for a phase the set lacks.
#include <cmath>
#include <cstdio>
#include <string>

#include "model/kt2_model_items.h"
#include "model/kt2_model_material.h"
#include "model_components/ability_effect.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"

std::string DumpAbilityEffectFile(const Kt2ResourceFile& file) {
  static const char* const kPhases[3] = {"in", "loop", "out"};
  Op::AbilityEffect effect(-2);
  if (!effect.SetUp(&file)) return "";
  std::string text;
  for (int32_t i = 0; i < Op::AbilityEffect::kSetCount; ++i) {
    const Op::AbilityEffectTextureSet* set = effect.GetTextureSet(i);
    if (set == nullptr) continue;
    bool any = false;
    for (const Op::AbilityEffectPhaseRecord& record : set->phases) any = any || record.material != nullptr;
    if (!any) continue;
    for (int32_t p = 0; p < 3; ++p) {
      const Op::AbilityEffectPhaseRecord& record = set->phases[p];
      text += "set " + std::to_string(i) + " " + kPhases[p];
      if (record.material == nullptr) {
        text += " none\n";
        continue;
      }
      char name[32];
      Op::AbilityEffect::PhaseMaterialName(p, i, name, sizeof(name));
      char end[32];
      std::snprintf(end, sizeof(end), "%.5g", record.end_time);
      text += std::string(" ") + name + " end=" + end;
      for (int32_t t = 0; t < Op::kAbilityTextureTypeCount; ++t) {
        const Kt2ModelTextureInfo* info = record.textures[t];
        if (info == nullptr) continue;
        const Kt2ResourceItem* block = info->GetResource();
        text += std::string(" ") + Op::AbilityEffect::SamplerName(t) + "=" +
                (block != nullptr && block->GetName() != nullptr ? block->GetName() : "(no block)") + ":" +
                std::to_string(info->GetPatternCount());
      }
      text += "\n";
    }
  }
  return text;
}
