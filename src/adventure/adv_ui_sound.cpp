#include "adventure/adv_ui_sound.h"

#include "media/game_sound_manager.h"

namespace {

class GameUiSound final : public AdvUiSound {
 public:
  void PlaySe(const char* cue, float volume) override {
    // Never built from here: a run without sound banks stays silent.
    if (GameSoundManager::Exists()) GameSoundManager::GetInstance()->PlaySe(cue, volume);
  }
};

}  // namespace

AdvUiSound& AdvUiSound::Game() {
  static GameUiSound sound;
  return sound;
}
