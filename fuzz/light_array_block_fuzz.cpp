// Reads an arbitrary block of scene-light records and hands it to a light
// manager as the stage loader does: a block the reader takes must hold its
// records inside the bytes, every record must add or be refused by kind, a
// point-light query must list at most four lights, and replacing and
// clearing the records must leave no node behind.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "model/light_module.h"
#include "model_components/light_manager.h"
#include "model_components/light_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool module = (LightModuleSoftInit(), true);
  (void)module;
  // The game's blocks come 16-byte aligned inside their package.
  std::vector<Op::Light::LightRecord> aligned(size / sizeof(Op::Light::LightRecord) + 2);
  if (size > 0) std::memcpy(aligned.data(), data, size);
  const auto* bytes = reinterpret_cast<const uint8_t*>(aligned.data());
  Op::Light::LightArrayBlock block;
  std::string error;
  if (!Op::Light::ReadLightArrayBlock(bytes, size, &block, &error)) {
    Check(!error.empty());
    return 0;
  }
  Check(Op::Light::kLightArrayHeaderSize + uint64_t{block.count} * sizeof(Op::Light::LightRecord) <= size);
  KtTask root(static_cast<KtTask*>(nullptr), "fuzz");
  auto* manager = new Op::Light::Manager(&root);
  manager->SetBounds(KtVector{-50, -20, -50, 1}, KtVector{50, 20, 50, 1}, 8, 2, 8);
  manager->AddRecords(&block);
  int32_t groups = 0;
  for (uint32_t i = 0; i < block.count; ++i) groups += manager->GetGroup(block.records[i].kind) != nullptr ? 1 : 0;
  Check(manager->CountNodes() == groups);
  manager->PrePhase2();
  manager->PostPhase2();
  Op::Light::PointLightList list;
  manager->QueryPointLights(KtVector{-60, -30, -60, 1}, KtVector{60, 30, 60, 1}, &list);
  Check(list.GetCount() <= 4);
  manager->ReplaceRecords(&block);
  Check(manager->CountNodes() == groups);
  manager->Clear(1);
  Check(manager->CountNodes() == 0);
  manager->DestroyNow();
  return 0;
}
