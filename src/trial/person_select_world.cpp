#include "trial/person_select_world.h"

#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "save/save_progress.h"
#include "tables/chapter_tables.h"
#include "tables/game_resident_manager.h"
#include "tables/resident_services.h"
#include "tables/stx_table.h"
#include "trial/saiban_data_tables.h"
#include "world/characters/chara_model.h"
#include "world/characters/chara_model_manager.h"

namespace {

constexpr int32_t kAdventureTexts = 0;
constexpr int32_t kSeats = 16;
// The characters the ring's seat table has a column for.
constexpr int32_t kRingCharacters[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 20, 21, 22, 23, 24, 25};

}  // namespace

PersonSelectInput GamePersonSelectWorld::ReadInput() {
  PersonSelectInput keys;
  if (input_ == nullptr) return keys;
  keys.left = input_->IsLeftRepeat(1);
  keys.right = input_->IsRightRepeat(1);
  keys.guide = input_->IsButtonXTrigger();
  keys.decide = input_->IsButtonYTrigger();
  return keys;
}

PersonSelectSeat GamePersonSelectWorld::GetSeat(int32_t seat) {
  PersonSelectSeat out;
  if (seat < 0 || seat >= kSeats) return out;
  if (characters_ != nullptr) {
    for (int32_t slot = 0; slot < CharaModelManager::kModelCount; ++slot) {
      const CharaModel* model = characters_->GetCharaModel(slot);
      if (model == nullptr || model->stand_object != seat) continue;
      out.character = model->GetCharaId();
      for (int32_t i = 0; i < 3; ++i) out.position[i] = model->position[i];
      // The models keep no dead state, height or scale of their own yet: the
      // marker stands at the usual height and size.
      return out;
    }
  }
  // A character without a stand of its model's: the one the ring seats there.
  for (int32_t character : kRingCharacters) {
    if (_RingSeat(character) != seat) continue;
    out.character = character;
    if (characters_ != nullptr) {
      if (const CharaModel* model = characters_->FindCharaModel(character)) {
        for (int32_t i = 0; i < 3; ++i) out.position[i] = model->position[i];
      }
    }
    return out;
  }
  return out;
}

int32_t GamePersonSelectWorld::_RingSeat(int32_t character) const {
  if (characters_ != nullptr) {
    const CharaModel* model = characters_->FindCharaModel(character);
    if (model != nullptr && model->stand_object >= 0) return -1;  // its model names its stand
  }
  if (seats_ == nullptr) return -1;
  const int32_t seat = seats_->GetPositionNumber(character);
  return seat >= 0 && seat < kSeats ? seat : -1;
}

int32_t GamePersonSelectWorld::FindSeatOfCharacter(int32_t character) {
  if (characters_ != nullptr) {
    const CharaModel* model = characters_->FindCharaModel(character);
    if (model != nullptr && model->stand_object >= 0) return model->stand_object;
  }
  return _RingSeat(character);
}

const char16_t* GamePersonSelectWorld::GetAdventureLine(int32_t line) {
  return GetStxText(kAdventureTexts, static_cast<uint32_t>(line));
}

int32_t GamePersonSelectWorld::GetChapterSaveNumber() {
  const char* label = SaveProgress::GetChapterLabel();
  const DataTableRow row = ChapterTable::FindRow(label != nullptr ? label : "");
  return row.IsValid() ? ChapterTable::GetSaveNo(row) : 0;
}

const char* GamePersonSelectWorld::GetLanguageWord() {
  const char* word = GameResidentManager::GetLanguageCode(ResidentTextLanguageIndex());
  return word != nullptr ? word : "OTHER";
}

void GamePersonSelectWorld::PrepareVoice(const char* cue) {
  if (sound_ != nullptr) sound_->PrepareVoice(cue);
}

void GamePersonSelectWorld::PlayVoice(const char* cue) {
  if (sound_ != nullptr) sound_->PlayVoice(cue, 1.0f);
}

void GamePersonSelectWorld::FadeIn(float speed) { fade_.FadeIn(speed); }
void GamePersonSelectWorld::StartFade(int32_t direction, int32_t kind, float speed) {
  fade_.Start(direction, kind, speed);
}
bool GamePersonSelectWorld::IsFading() { return fade_.IsFading() != 0; }
