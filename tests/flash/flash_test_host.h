#pragma once
// A stand-in for the flash player under timelines: shape and text objects that
// record what was placed and released, the sprite pool, the override table and
// a log of the URL actions that reached the action callback.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flash/game_flash_resource.h"
#include "flash/game_flash_sprite.h"
#include "flash/game_flash_sprite_label.h"
#include "flash/game_flash_timeline.h"
#include "flash/game_flash_timeline_host.h"

namespace q7test {

class FlashTestHost;

// A placed shape or text; deletes itself when reset, as repository objects do.
class FlashTestObject : public GameFlashLayerObject {
 public:
  FlashTestObject(FlashTestHost* host, char kind, uint16_t id, std::string name, bool is_mask)
      : host_(host), kind_(kind), id_(id), name_(std::move(name)), is_mask_(is_mask) {}
  void Reset() override;
  void Update() override { ++updates_; }
  void RestartText() override { ++restarts_; }
  void SetScrollFitOnly(int32_t value) override { scroll_ = value; }
  void Draw(KtPassNode* node, const GameFlashDrawParams* params, float sort_key) override;

  char kind() const { return kind_; }
  uint16_t id() const { return id_; }
  const std::string& name() const { return name_; }
  bool is_mask() const { return is_mask_; }
  int updates() const { return updates_; }
  int restarts() const { return restarts_; }
  int32_t scroll() const { return scroll_; }

 private:
  FlashTestHost* host_;
  char kind_;
  uint16_t id_;
  std::string name_;
  bool is_mask_;
  int updates_ = 0;
  int restarts_ = 0;
  int32_t scroll_ = 0;
};

class FlashTestHost : public GameFlashTimelineHost {
 public:
  struct Url {
    std::string url, target;
    bool seeking;
  };
  // One draw of a shape or text: the object and the parameters it was given.
  struct Drawn {
    FlashTestObject* object;
    GameFlashDrawParams params;
  };

  FlashTestHost() : pool_(this), overrides_(this) {}
  ~FlashTestHost() override;

  // Builds the sprite pool and the main timeline of a resource.
  bool Attach(const GameFlashResource* resource);

  GameFlashLayerObject* CreateShapeObject(GameFlashTimeline* parent, const char* name, uint16_t id,
                                          const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
                                          bool is_mask) override {
    return Create('S', parent, name, id, matrix, color, is_mask);
  }
  GameFlashLayerObject* CreateTextObject(GameFlashTimeline* parent, const char* name, uint16_t id,
                                         const GameFlashMatrix* matrix, const GameFlashColorTransform* color,
                                         bool is_mask) override {
    return Create('T', parent, name, id, matrix, color, is_mask);
  }
  GameFlashSprite* GetSpritePool() override { return &pool_; }
  GameFlashSpriteLabel* GetOverrideTable() override { return &overrides_; }
  float GetAdvance() const override { return main_ != nullptr ? main_->GetAdvanceAmount() : 1.0f; }
  int32_t CallAction(const GameFlashActionRequest& request) override {
    urls.push_back({request.url, request.target, request.seeking != 0});
    return 1;
  }
  Kt2Texture* GetTextureEntry(int32_t) override { return nullptr; }

  GameFlashMainTimeline* main() { return main_.get(); }
  GameFlashSprite& pool() { return pool_; }
  GameFlashSpriteLabel& overrides() { return overrides_; }
  // Live objects, and "+S3" / "-S3" for each creation and release (kind, id).
  std::vector<FlashTestObject*> live;
  std::vector<std::string> events;
  std::vector<Url> urls;
  std::vector<Drawn> drawn;
  // URL actions that ran outside a goto's replay, with this url.
  int CountUrls(const std::string& url) const;
  void Forget(FlashTestObject* object);

 private:
  GameFlashLayerObject* Create(char kind, GameFlashTimeline* parent, const char* name, uint16_t id,
                               const GameFlashMatrix* matrix, const GameFlashColorTransform* color, bool is_mask);

  GameFlashSprite pool_;
  GameFlashSpriteLabel overrides_;
  std::unique_ptr<GameFlashMainTimeline> main_;
};

// Reads a built file; the bytes must outlive the resource.
std::unique_ptr<GameFlashResource> ReadFlash(const std::vector<uint8_t>& bytes);


inline void FlashTestObject::Reset() {
  GameFlashLayerObject::Reset();
  host_->Forget(this);
  delete this;
}

inline void FlashTestObject::Draw(KtPassNode*, const GameFlashDrawParams* params, float) {
  host_->drawn.push_back({this, params != nullptr ? *params : GameFlashDrawParams()});
}

inline FlashTestHost::~FlashTestHost() {
  // The main timeline empties its table first; the pool then empties the rest.
  main_.reset();
}

inline bool FlashTestHost::Attach(const GameFlashResource* resource) {
  if (!pool_.Build(resource)) return false;
  main_ = std::make_unique<GameFlashMainTimeline>(this, resource->GetMainTimelineData());
  return true;
}

inline GameFlashLayerObject* FlashTestHost::Create(char kind, GameFlashTimeline* parent, const char* name, uint16_t id,
                                            const GameFlashMatrix*, const GameFlashColorTransform*, bool is_mask) {
  auto* object = new FlashTestObject(this, kind, id, name != nullptr ? name : "", is_mask);
  object->SetParent(parent);
  object->SetInUse(true);
  live.push_back(object);
  events.push_back(std::string("+") + kind + std::to_string(id));
  return object;
}

inline void FlashTestHost::Forget(FlashTestObject* object) {
  events.push_back(std::string("-") + object->kind() + std::to_string(object->id()));
  live.erase(std::remove(live.begin(), live.end(), object), live.end());
}

inline int FlashTestHost::CountUrls(const std::string& url) const {
  return static_cast<int>(std::count_if(urls.begin(), urls.end(), [&](const Url& u) { return u.url == url && !u.seeking; }));
}

inline std::unique_ptr<GameFlashResource> ReadFlash(const std::vector<uint8_t>& bytes) {
  return std::unique_ptr<GameFlashResource>(GameFlashResource::Create(bytes.data(), bytes.size(), "test"));
}


}  // namespace q7test
