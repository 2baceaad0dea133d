#pragma once
// A stage package's lights: its ".lar" entry (the scene-light records) becomes
// a scene-light manager, registered as the current one while the stage is
// loaded, with a point-light tree around the point lights; its ".lps" entry
// (the light-probe set) a KtLightProbe whose instances shade the characters
// by where they stand. Either entry may be missing; a damaged one is refused
// with one line and the other still used.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/kt_light_probe.h"
#include "model_components/light_manager.h"

class KtTask;
class PackageIndex;

class BgStageLights {
 public:
  // Instances of the probe set: the stage's characters and object models.
  static constexpr int32_t kProbeInstances = 8;

  BgStageLights() = default;
  ~BgStageLights() { Release(); }
  BgStageLights(const BgStageLights&) = delete;
  BgStageLights& operator=(const BgStageLights&) = delete;

  // Reads the first ".lar" and ".lps" entries of a loaded package; the
  // manager is made under `parent`. False with the reasons (one line each)
  // when an entry is damaged.
  bool SetUp(const PackageIndex& package, KtTask* parent, std::string* error);
  // The same from the bytes of the two entries (null or empty: absent).
  bool SetUpFromBytes(const uint8_t* lar, size_t lar_size, const uint8_t* lps, size_t lps_size, KtTask* parent,
                      std::string* error);
  void Release();

  Op::Light::Manager* GetManager() const { return manager_; }
  int32_t GetRecordCount() const { return static_cast<int32_t>(block_.count); }
  // Null without a usable probe set.
  KtLightProbe* GetProbe() const { return probe_ != nullptr && probe_->GetInstanceCount() > 0 ? probe_.get() : nullptr; }

 private:
  // The records point into these bytes for the manager's whole life, kept on
  // 16-byte boundaries as the block's reader asks.
  struct alignas(16) Chunk {
    uint8_t bytes[16];
  };
  std::vector<Chunk> records_;
  Op::Light::LightArrayBlock block_;
  Op::Light::Manager* manager_ = nullptr;
  std::unique_ptr<KtLightProbe> probe_;
};
