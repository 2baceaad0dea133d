#pragma once
// A stage package's lights: its ".lar" entry (the scene-light records) becomes
// a scene-light manager, registered as the current one while the stage is
// loaded, with a point-light tree around the point lights; its ".lps" entry
// (the light-probe set) a KtLightProbe whose instances shade the characters
// by where they stand. Either entry may be missing; a damaged one is refused
// with one line and the other still used.
//
// The manager is a task in the window thread's tree and the window thread
// reads the current manager while it draws: the records are read on the
// logic thread, and the manager is made, joins the tree and the manager list,
// leaves them and is freed by commands posted to the window thread, which
// own the records' bytes while the manager lives.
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
  // Instances of the probe set: the stage's characters and object models. A
  // model left without one draws its probe-lit materials black, so there is
  // one for every model a stage holds at once (the courtroom seats its whole
  // class, and a stage has up to 30 object models besides).
  static constexpr int32_t kProbeInstances = 64;

  BgStageLights() = default;
  ~BgStageLights() { Release(); }
  BgStageLights(const BgStageLights&) = delete;
  BgStageLights& operator=(const BgStageLights&) = delete;

  // Reads the first ".lar" and ".lps" entries of a loaded package; the
  // manager is made under `parent` at the window thread's next frame. False
  // with the reasons (one line each) when an entry is damaged.
  bool SetUp(const PackageIndex& package, KtTask* parent, std::string* error);
  // The same from the bytes of the two entries (null or empty: absent).
  bool SetUpFromBytes(const uint8_t* lar, size_t lar_size, const uint8_t* lps, size_t lps_size, KtTask* parent,
                      std::string* error);
  void Release();

  // The window thread's manager: read it on the window thread (or where posts
  // run at once); null before the posted command has made it.
  Op::Light::Manager* GetManager() const { return scene_ != nullptr ? scene_->manager : nullptr; }
  int32_t GetRecordCount() const { return record_count_; }
  // Null without a usable probe set.
  KtLightProbe* GetProbe() const { return probe_ != nullptr && probe_->GetInstanceCount() > 0 ? probe_.get() : nullptr; }
  // The usable probe set handed over (the stage model steps the characters
  // with it on the window thread); null without one, and from then on.
  std::unique_ptr<KtLightProbe> TakeProbe() {
    if (GetProbe() == nullptr) probe_.reset();
    return std::move(probe_);
  }

 private:
  // The records point into these bytes for the manager's whole life, kept on
  // 16-byte boundaries as the block's reader asks.
  struct alignas(16) Chunk {
    uint8_t bytes[16];
  };
  // What the window thread's commands take over: the records, the block
  // that points into them, the tree's box and the manager they make.
  struct Scene {
    std::vector<Chunk> records;
    Op::Light::LightArrayBlock block;
    bool bounded = false;
    KtVector lo{0, 0, 0, 1}, hi{0, 0, 0, 1};
    KtTask* parent = nullptr;
    Op::Light::Manager* manager = nullptr;  // window thread
  };
  static void _Make(void* payload);  // window thread: Scene* (the manager made)
  static void _Free(void* payload);  // window thread: Scene* (the manager and the scene freed)

  Scene* scene_ = nullptr;
  int32_t record_count_ = 0;
  std::unique_ptr<KtLightProbe> probe_;
};
