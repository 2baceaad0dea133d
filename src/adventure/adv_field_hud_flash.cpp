// The exploration HUD's flash calls on the game's flash manager; without
// the manager (tools, tests that make none) nothing loads.
#include "adventure/adv_field_hud_links.h"
#include "flash/game_flash_manager.h"
#include "kernel/string_hash.h"

namespace {

constexpr int32_t kLoadGroup = 5;

class GameFieldHudFlash final : public AdvFieldHudFlash {
 public:
  int32_t Load(const char* path) override { return Manager() != nullptr ? Manager()->Load(path, kLoadGroup, -1) : -1; }
  int32_t CreateInstance(int32_t source, const char* name) override {
    return Manager() != nullptr ? Manager()->CreateInstance(source, name, -1) : -1;
  }
  bool IsLoaded(int32_t slot) const override { return Manager() != nullptr && Manager()->IsLoaded(slot); }
  bool IsFailed(int32_t slot) const override { return Manager() == nullptr || Manager()->IsFailed(slot); }
  bool IsPlayEnd(int32_t slot) const override { return Manager() == nullptr || Manager()->IsPlayEnd(slot); }
  void Release(int32_t slot) override {
    if (Manager() != nullptr) Manager()->Release(slot);
  }
  void GotoLabel(int32_t slot, const char* label) override {
    if (Manager() != nullptr) Manager()->GotoLabelName(slot, label, 1);
  }
  void GotoFrame(int32_t slot, int32_t frame) override {
    if (Manager() != nullptr) Manager()->GotoFrame(slot, frame, 1);
  }
  void SetPlaySpeed(int32_t slot, float speed) override {
    if (Manager() != nullptr) Manager()->SetPlaySpeed(slot, speed);
  }
  void SetPosition(int32_t slot, float x, float y) override {
    if (Manager() != nullptr) Manager()->SetPosition(slot, x, y);
  }
  void SetRotation(int32_t slot, float degrees) override {
    if (Manager() != nullptr) Manager()->SetRotation(slot, degrees);
  }
  void SetAlpha(int32_t slot, float alpha) override {
    if (Manager() != nullptr) Manager()->SetAlpha(slot, alpha);
  }
  void SetVisible(int32_t slot, int32_t on) override {
    if (Manager() != nullptr) Manager()->SetVisible(slot, on);
  }
  void SetActive(int32_t slot, int32_t on) override {
    if (Manager() != nullptr) Manager()->SetActive(slot, on);
  }
  void SetPriority(int32_t slot, int32_t priority) override {
    if (Manager() != nullptr) Manager()->SetPriority(slot, priority);
  }
  void SetClipMaskMode(int32_t slot, int32_t on) override {
    if (Manager() != nullptr) Manager()->SetClipMaskMode(slot, on);
  }
  void ReserveSpriteLabels(int32_t slot, int32_t count) override {
    if (Manager() != nullptr) Manager()->ReserveSpriteLabels(slot, count);
  }
  void CreateTextDictionary(int32_t slot, int32_t capacity) override {
    if (Manager() != nullptr) Manager()->CreateTextDictionary(slot, capacity);
  }
  void DeleteTextDictionary(int32_t slot) override {
    if (Manager() != nullptr) Manager()->DeleteTextDictionary(slot);
  }
  void SetDictionaryText(int32_t slot, const char* key, const char16_t* text) override {
    if (Manager() != nullptr) Manager()->SetDictionaryText(slot, KtStringHash(key), text);
  }
  void SetChildVisible(int32_t slot, const char* part, int32_t on) override {
    if (Manager() != nullptr) Manager()->SetChildVisible(slot, part, on);
  }
  void SetChildPosition(int32_t slot, const char* part, float x, float y) override {
    if (Manager() != nullptr) Manager()->SetChildPosition(slot, part, x, y);
  }
  void SetChildRotation(int32_t slot, const char* part, float degrees) override {
    if (Manager() != nullptr) Manager()->SetChildRotation(slot, part, degrees);
  }
  void SetChildTextureByName(int32_t slot, const char* part, const char* texture) override {
    GameFlashManager* manager = Manager();
    if (manager == nullptr || !manager->IsLoaded(slot)) return;
    if (Kt2Texture* found = manager->FindTextureByName(slot, texture)) manager->SetChildTexture(slot, part, found);
  }
  void CopyTexture(int32_t slot, int32_t to, int32_t from) override {
    GameFlashManager* manager = Manager();
    if (manager == nullptr || !manager->IsLoaded(slot)) return;
    if (Kt2Texture* texture = manager->GetTexture(slot, from)) manager->SetTexture(slot, to, texture);
  }

 private:
  static GameFlashManager* Manager() { return GameFlashManager::GetInstance(); }
};

}  // namespace

AdvFieldHudFlash& AdvFieldHudFlash::Game() {
  static GameFieldHudFlash flash;
  return flash;
}
