// Reads a flash file from arbitrary bytes. A file is either refused, or every
// timeline of it plays: the main timeline runs a few frames at several
// advances, jumps to every label and frame (with and without rewind) and is
// reset; sprites are placed from the pool, play along, are drawn, queried and
// get per-name overrides. The image is a copy of exactly the input, so the
// sanitizers catch any read past it; placed objects must all be given back
// when the timeline is reset.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "flash/game_flash_data.h"
#include "flash/game_flash_resource.h"
#include "flash/game_flash_sprite.h"
#include "flash/game_flash_sprite_label.h"
#include "flash/game_flash_timeline.h"
#include "flash/game_flash_timeline_host.h"
#include "kernel/log.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

class Host;

// A shape or text object that counts itself and goes when reset.
class Placed : public GameFlashLayerObject {
 public:
  explicit Placed(int* live) : live_(live) { ++*live_; }
  void Reset() override {
    GameFlashLayerObject::Reset();
    --*live_;
    delete this;
  }

 private:
  int* live_;
};

class Host : public GameFlashTimelineHost {
 public:
  Host() : pool_(this), overrides_(this) { overrides_.Reserve(4); }

  GameFlashLayerObject* CreateShapeObject(GameFlashTimeline* parent, const char*, uint16_t, const GameFlashMatrix*,
                                          const GameFlashColorTransform*, bool) override {
    auto* object = new Placed(&live_);
    object->SetParent(parent);
    object->SetInUse(true);
    return object;
  }
  GameFlashLayerObject* CreateTextObject(GameFlashTimeline* parent, const char* name, uint16_t id,
                                         const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
                                         bool is_mask) override {
    return CreateShapeObject(parent, name, id, matrix, color, is_mask);
  }
  GameFlashSprite* GetSpritePool() override { return &pool_; }
  GameFlashSpriteLabel* GetOverrideTable() override { return &overrides_; }
  float GetAdvance() const override { return advance_; }
  int32_t CallAction(const GameFlashActionRequest& request) override {
    Check(request.url != nullptr && request.target != nullptr);
    return 1;
  }
  Kt2Texture* GetTextureEntry(int32_t) override { return nullptr; }

  GameFlashSprite pool_;
  GameFlashSpriteLabel overrides_;
  float advance_ = 1.0f;
  int live_ = 0;
};

void Play(const GameFlashResource* resource, const uint8_t* data, size_t size) {
  Host host;
  Check(host.pool_.Build(resource));
  const GameFlashTimelineData* data_main = resource->GetMainTimelineData();
  Check(data_main != nullptr);
  GameFlashMainTimeline main(&host, data_main);
  // Advances taken from the input's last bytes: 0, 0.5, 1, 2.5.
  static const float kAdvances[4] = {0.0f, 0.5f, 1.0f, 2.5f};
  for (int i = 0; i < 6; ++i) {
    host.advance_ = kAdvances[size > 0 ? (data[size - 1 - i % size] >> (i % 4)) & 3 : 2];
    main.SetAdvanceAmount(host.advance_);
    main.Update();
    host.pool_.ClearActionBits();
    main.DrawChildren(nullptr, nullptr, 0.0f);
  }
  // Overrides for the names on screen, applied at their next placements.
  float scratch[4] = {};
  for (uint32_t i = 0; i < host.pool_.GetCount(); ++i) {
    GameFlashSpriteTimeline* sprite = host.pool_.GetInstance(i);
    if (sprite->GetName() == nullptr) continue;
    sprite->SetScale(2.0f, 0.5f);
    sprite->GetWorldPosition(scratch);
    sprite->GetSize(scratch, true);
    if (GameFlashSpriteTimelineLabel* record = host.overrides_.FindOrCreate(sprite->GetNameHash())) {
      record->SetColor(1.5f, 1.0f, 0.5f, 1.0f);
      record->SetBlendType(static_cast<int32_t>(i % 4));
      record->RestartText();
    }
  }
  const uint32_t frames = main.GetFrameCount();
  for (uint32_t f = 0; f < frames && f < 40; ++f) {
    const GameFlashFrame& frame = data_main->GetFrame(f);
    if (frame.label != nullptr) Check(main.GotoLabelName(frame.label) >= 0);
    main.Update();
    Check(main.GotoFrame(f, (f & 1) != 0));
    main.Update();
    main.DrawChildren(nullptr, nullptr, 0.0f);
  }
  Check(!main.GotoFrame(frames, true));
  main.Reset();
  Check(main.GetLayer().GetEntry(0) == nullptr || main.GetLayer().GetEntry(0)->shape == nullptr);
  for (uint32_t i = 0; i < host.pool_.GetCount(); ++i) {
    GameFlashSpriteTimeline* sprite = host.pool_.GetInstance(i);
    if (sprite->IsInUse()) std::abort();  // everything placed under the reset main timeline went back
  }
  Check(host.live_ == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KtLogSetLevel(KtLogLevel::kError);  // refusals are expected
  std::vector<uint8_t> image(data, data + size);
  GameFlashResource* resource = GameFlashResource::Create(image.data(), image.size());
  if (resource != nullptr) {
    Check(resource->GetMainTimelineData() != nullptr);
    Play(resource, image.data(), image.size());
    delete resource;
  }
  return 0;
}
