#pragma once
// Options and flags of the save image. SaveData inherits these accessors, so
// callers write SaveData::GetBgmVolume. Values are stored as passed, truncated
// to the field (the option screens keep their ranges); the 0/1 flags store 1
// for any nonzero argument and read 1 for any nonzero field. Without the
// SaveData object getters answer 0 and setters do nothing.
#include <cstdint>

struct SaveOptions {
  static uint16_t GetBgmVolume();  // 0-10
  static void SetBgmVolume(int32_t volume);
  static uint16_t GetSeVolume();  // 0-10; also the jingle volume
  static void SetSeVolume(int32_t volume);
  static uint16_t GetVoiceVolume();  // 0-10
  static void SetVoiceVolume(int32_t volume);
  static uint16_t GetCursorSpeed();  // 1-5
  static void SetCursorSpeed(int32_t speed);
  static int32_t IsCameraSwayOn();
  static void SetCameraSway(int32_t on);
  static uint16_t GetMoveControlType();  // 0 or 1
  static void SetMoveControlType(int32_t type);
  static uint16_t GetVerticalCameraInvert();
  static void SetVerticalCameraInvert(int32_t invert);
  static int32_t GetHorizontalCameraInvert();
  static void SetHorizontalCameraInvert(int32_t invert);
  static uint16_t GetTextSpeed();  // 1-10
  static void SetTextSpeed(int32_t speed);
  static uint16_t GetDirectionGuide();
  static void SetDirectionGuide(int32_t on);
  // The minimap's orientation: 0 north up, 1 the map turns with the camera
  // (the first of the words before the options; a new game and the option
  // defaults give 0).
  static int32_t GetMapRotation();
  static void SetMapRotation(int32_t turning);
  static int32_t IsVibrationOn();
  static void SetVibration(int32_t on);
  // 0 easy, 1 normal, 2 hard; the first scales the story's heart damage and
  // picks the minigames' per-difficulty columns, the second their floats.
  static uint16_t GetFirstDifficulty();
  static void SetFirstDifficulty(int32_t difficulty);
  static uint16_t GetSecondDifficulty();
  static void SetSecondDifficulty(int32_t difficulty);
  static int32_t IsTestPlay();
  static void SetTestPlay(int32_t on);
  // Read as stored, written as 0/1.
  static uint16_t IsStoryCleared();
  static void SetStoryCleared(int32_t on);
  static int32_t IsAutoMode();
  static void SetAutoMode(int32_t on);
  static int32_t IsLastSchoolRule();
  static void SetLastSchoolRule(int32_t on);
  // 0 Japanese voices, 1 English voices.
  static int32_t GetVoiceLanguage();
  static void SetVoiceLanguage(int32_t language);
  static int32_t GetHeaderTextLanguage();  // 0-2
  static void SetHeaderTextLanguage(int32_t language);
  static int32_t IsExplorationStart();
  static void SetExplorationStart(int32_t on);
  // The game server's text-language index against the one stamped at the last
  // save; 0 without the game server or SaveData.
  static int32_t IsSameTextLanguage();
  static void StampTextLanguage();
};
