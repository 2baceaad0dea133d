#include "world/bg_stage_lights.h"

#include <algorithm>
#include <cstring>

#include "files/package_index.h"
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
    records_.resize((lar_size + sizeof(Chunk) - 1) / sizeof(Chunk));
    std::memcpy(records_.data(), lar, lar_size);
    std::string why;
    if (!Op::Light::ReadLightArrayBlock(reinterpret_cast<const uint8_t*>(records_.data()), lar_size, &block_, &why)) {
      reasons += "light records: " + why;
      records_.clear();
      block_ = {};
    }
  }
  if (block_.count > 0) {
    manager_ = new Op::Light::Manager(parent);
    // The point-light tree spans the point lights' spheres, with a margin for
    // lights that move a little.
    bool any_point = false;
    KtVector lo{0, 0, 0, 1}, hi{0, 0, 0, 1};
    for (uint32_t i = 0; i < block_.count; ++i) {
      const Op::Light::LightRecord& r = block_.records[i];
      if (r.kind != Op::Light::kLightPoint) continue;
      const float reach = std::max(r.range, 1.0f) + 2.0f;
      const KtVector a{r.position.x - reach, r.position.y - reach, r.position.z - reach, 1};
      const KtVector b{r.position.x + reach, r.position.y + reach, r.position.z + reach, 1};
      lo = any_point ? KtVector{std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z), 1} : a;
      hi = any_point ? KtVector{std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z), 1} : b;
      any_point = true;
    }
    if (any_point) manager_->SetBounds(lo, hi, 8, 2, 8);
    manager_->AddRecords(&block_);
    Op::Light::AddManager(manager_);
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
  if (manager_ != nullptr) {
    // Out of the list before its lights go (DestroyNow frees the children
    // before the manager itself): this waits for a window thread that is
    // reading the current manager's lights, and after it none can find it.
    Op::Light::RemoveManager(manager_);
    manager_->DestroyNow();
    manager_ = nullptr;
  }
  block_ = {};
  records_.clear();
  probe_.reset();
}
