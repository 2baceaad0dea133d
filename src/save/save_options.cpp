#include "save/save_options.h"

#include "save/save_access.h"
#include "shell/game_server.h"

using save_access::Live;

namespace {

int32_t Flag(int32_t value) { return value != 0 ? 1 : 0; }

uint16_t Get16(uint16_t SaveImage::*field) {
  const SaveImage* image = Live();
  return image != nullptr ? image->*field : 0;
}
void Set16(uint16_t SaveImage::*field, int32_t value) {
  if (SaveImage* image = Live()) image->*field = static_cast<uint16_t>(value);
}
int32_t Get32(int32_t SaveImage::*field) {
  const SaveImage* image = Live();
  return image != nullptr ? image->*field : 0;
}
void Set32(int32_t SaveImage::*field, int32_t value) {
  if (SaveImage* image = Live()) image->*field = value;
}

}  // namespace

uint16_t SaveOptions::GetBgmVolume() { return Get16(&SaveImage::bgm_volume); }
void SaveOptions::SetBgmVolume(int32_t volume) { Set16(&SaveImage::bgm_volume, volume); }
uint16_t SaveOptions::GetSeVolume() { return Get16(&SaveImage::se_volume); }
void SaveOptions::SetSeVolume(int32_t volume) { Set16(&SaveImage::se_volume, volume); }
uint16_t SaveOptions::GetVoiceVolume() { return Get16(&SaveImage::voice_volume); }
void SaveOptions::SetVoiceVolume(int32_t volume) { Set16(&SaveImage::voice_volume, volume); }
uint16_t SaveOptions::GetCursorSpeed() { return Get16(&SaveImage::cursor_speed); }
void SaveOptions::SetCursorSpeed(int32_t speed) { Set16(&SaveImage::cursor_speed, speed); }
int32_t SaveOptions::IsCameraSwayOn() { return Flag(Get16(&SaveImage::camera_sway)); }
void SaveOptions::SetCameraSway(int32_t on) { Set16(&SaveImage::camera_sway, Flag(on)); }
uint16_t SaveOptions::GetMoveControlType() { return Get16(&SaveImage::control_scheme); }
void SaveOptions::SetMoveControlType(int32_t type) { Set16(&SaveImage::control_scheme, type); }
uint16_t SaveOptions::GetVerticalCameraInvert() { return Get16(&SaveImage::invert_vertical); }
void SaveOptions::SetVerticalCameraInvert(int32_t invert) { Set16(&SaveImage::invert_vertical, invert); }
int32_t SaveOptions::GetHorizontalCameraInvert() { return Get32(&SaveImage::invert_horizontal); }
void SaveOptions::SetHorizontalCameraInvert(int32_t invert) { Set32(&SaveImage::invert_horizontal, invert); }
uint16_t SaveOptions::GetTextSpeed() { return Get16(&SaveImage::text_speed); }
void SaveOptions::SetTextSpeed(int32_t speed) { Set16(&SaveImage::text_speed, speed); }
uint16_t SaveOptions::GetDirectionGuide() { return Get16(&SaveImage::direction_guide); }
void SaveOptions::SetDirectionGuide(int32_t on) { Set16(&SaveImage::direction_guide, on); }
int32_t SaveOptions::GetMapRotation() {
  const SaveImage* image = Live();
  return image != nullptr ? Flag(image->reserved1[0]) : 0;
}
void SaveOptions::SetMapRotation(int32_t turning) {
  if (SaveImage* image = Live()) image->reserved1[0] = Flag(turning);
}
int32_t SaveOptions::IsVibrationOn() { return Flag(Get16(&SaveImage::vibration)); }
void SaveOptions::SetVibration(int32_t on) { Set16(&SaveImage::vibration, Flag(on)); }
uint16_t SaveOptions::GetFirstDifficulty() { return Get16(&SaveImage::first_difficulty); }
void SaveOptions::SetFirstDifficulty(int32_t difficulty) { Set16(&SaveImage::first_difficulty, difficulty); }
uint16_t SaveOptions::GetSecondDifficulty() { return Get16(&SaveImage::second_difficulty); }
void SaveOptions::SetSecondDifficulty(int32_t difficulty) { Set16(&SaveImage::second_difficulty, difficulty); }
int32_t SaveOptions::IsTestPlay() { return Flag(Get16(&SaveImage::test_play)); }
void SaveOptions::SetTestPlay(int32_t on) { Set16(&SaveImage::test_play, Flag(on)); }
uint16_t SaveOptions::IsStoryCleared() { return Get16(&SaveImage::story_cleared); }
void SaveOptions::SetStoryCleared(int32_t on) { Set16(&SaveImage::story_cleared, Flag(on)); }
int32_t SaveOptions::IsLastSchoolRule() { return Flag(Get16(&SaveImage::last_school_rule)); }
void SaveOptions::SetLastSchoolRule(int32_t on) { Set16(&SaveImage::last_school_rule, Flag(on)); }

int32_t SaveOptions::IsAutoMode() {
  const SaveImage* image = Live();
  return image != nullptr ? Flag(image->message_auto) : 0;
}
void SaveOptions::SetAutoMode(int32_t on) {
  if (SaveImage* image = Live()) image->message_auto = static_cast<uint8_t>(Flag(on));
}

int32_t SaveOptions::GetVoiceLanguage() { return Get32(&SaveImage::voice_language); }
void SaveOptions::SetVoiceLanguage(int32_t language) { Set32(&SaveImage::voice_language, language); }
int32_t SaveOptions::GetHeaderTextLanguage() { return Get32(&SaveImage::header_text_language); }
void SaveOptions::SetHeaderTextLanguage(int32_t language) { Set32(&SaveImage::header_text_language, language); }
int32_t SaveOptions::IsExplorationStart() { return Flag(Get32(&SaveImage::exploration_start)); }
void SaveOptions::SetExplorationStart(int32_t on) { Set32(&SaveImage::exploration_start, Flag(on)); }

int32_t SaveOptions::IsSameTextLanguage() {
  const GameServer* server = GameServer::GetInstance();
  const SaveImage* image = Live();
  if (server == nullptr || image == nullptr) return 0;
  return server->settings().GetTextLanguage() == image->text_language_stamp ? 1 : 0;
}

void SaveOptions::StampTextLanguage() {
  const GameServer* server = GameServer::GetInstance();
  SaveImage* image = Live();
  if (server != nullptr && image != nullptr) image->text_language_stamp = server->settings().GetTextLanguage();
}
