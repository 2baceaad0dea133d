#include "world/stage/bg_stage_lights.h"

#include <algorithm>
#include <cstring>

#include "files/package_index.h"
#include "kernel/window_command_poster.h"
#include "model_components/light_manager_list.h"

namespace {

bool EndsWith(const char* name, const char* extension) {
  if (name == nullptr) return false;
  const size_t n = std::strlen(name), e = std::strlen(extension);
  return n >= e && std::strcmp(name + n - e, extension) == 0;
}

}  // namespace

bool BgStageLights::SetUp(const PackageIndex& package, KtTask* parent, std::string* error) {
  const PackageEntry* lar = nullptr;
  const PackageEntry* lps = nullptr;
  for (uint32_t i = 0; i < package.GetCount(); ++i) {
    const PackageEntry* entry = package.GetEntry(i);
    if (entry == nullptr || entry->kind != kPackageKindRaw || entry->failed != 0 || entry->data == nullptr) continue;
    if (lar == nullptr && EndsWith(entry->name, ".lar")) lar = entry;
    if (lps == nullptr && EndsWith(entry->name, ".lps")) lps = entry;
  }
  auto bytes = [](const PackageEntry* e) { return e != nullptr ? static_cast<const uint8_t*>(e->data) : nullptr; };
  auto size = [](const PackageEntry* e) { return e != nullptr && e->size > 0 ? static_cast<size_t>(e->size) : 0; };
  return SetUpFromBytes(bytes(lar), size(lar), bytes(lps), size(lps), parent, error);
}

bool BgStageLights::SetUpFromBytes(const uint8_t* lar, size_t lar_size, const uint8_t* lps, size_t lps_size,
                                   KtTask* parent, std::string* error) {
  Release();
  std::string reasons;
  if (lar != nullptr && lar_size > 0) {
    auto scene = std::make_unique<Scene>();
    scene->records.resize((lar_size + sizeof(Chunk) - 1) / sizeof(Chunk));
    std::memcpy(scene->records.data(), lar, lar_size);
    std::string why;
    if (!Op::Light::ReadLightArrayBlock(reinterpret_cast<const uint8_t*>(scene->records.data()), lar_size,
                                        &scene->block, &why)) {
      reasons += "light records: " + why;
    } else if (scene->block.count > 0) {
      // The point-light tree spans the point lights' spheres, with a margin for
      // lights that move a little.
      for (uint32_t i = 0; i < scene->block.count; ++i) {
        const Op::Light::LightRecord& r = scene->block.records[i];
        if (r.kind != Op::Light::kLightPoint) continue;
        const float reach = std::max(r.range, 1.0f) + 2.0f;
        const KtVector a{r.position.x - reach, r.position.y - reach, r.position.z - reach, 1};
        const KtVector b{r.position.x + reach, r.position.y + reach, r.position.z + reach, 1};
        const KtVector& lo = scene->lo;
        const KtVector& hi = scene->hi;
        scene->lo = scene->bounded ? KtVector{std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z), 1} : a;
        scene->hi = scene->bounded ? KtVector{std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z), 1} : b;
        scene->bounded = true;
      }
      scene->parent = parent;
      Scene* posted = scene.get();
      if (KtGetWindowCommandPoster().Post(&BgStageLights::_Make, &posted, sizeof(posted))) {
        record_count_ = static_cast<int32_t>(scene->block.count);
        scene_ = scene.release();
      } else {
        reasons += "light records: the window thread's queue refused them";
      }
    }
  }
  if (lps != nullptr && lps_size > 0) {
    probe_ = std::make_unique<KtLightProbe>();
    std::string why;
    if (!probe_->SetUp(kProbeInstances, lps, lps_size, &why)) {
      if (!reasons.empty()) reasons += "; ";
      reasons += "light probes: " + why;
      probe_.reset();
    }
  }
  if (error != nullptr) *error = reasons;
  return reasons.empty();
}

void BgStageLights::Release() {
  if (scene_ != nullptr) {
    // Freed by the window thread after every command before it; never here,
    // where it could still be walked or drawn. A refused post leaves it.
    Scene* posted = scene_;
    KtGetWindowCommandPoster().Post(&BgStageLights::_Free, &posted, sizeof(posted));
    scene_ = nullptr;
  }
  record_count_ = 0;
  probe_.reset();
}

void BgStageLights::_Make(void* payload) {
  Scene* scene = *static_cast<Scene**>(payload);
  auto* manager = new Op::Light::Manager(scene->parent);
  if (scene->bounded) manager->SetBounds(scene->lo, scene->hi, 8, 2, 8);
  manager->AddRecords(&scene->block);
  Op::Light::AddManager(manager);
  scene->manager = manager;
}

void BgStageLights::_Free(void* payload) {
  Scene* scene = *static_cast<Scene**>(payload);
  // Out of the list before its lights go (DestroyNow frees the children
  // before the manager itself), so no reader finds it half freed.
  if (scene->manager != nullptr) {
    Op::Light::RemoveManager(scene->manager);
    scene->manager->DestroyNow();
  }
  delete scene;
}
