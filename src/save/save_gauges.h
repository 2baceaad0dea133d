#pragma once
// The two trial gauges of the save image, the voice ("powerful voice") and
// the concentration: each a u16 value with a base maximum that the highest
// equipped skill of its kind ("POWERFUL_VOICE_LV1/LV2", "CONCENTRATION_LV1/
// LV2") raises by the skill's bonus. SaveData inherits these accessors
// (SaveData::FillVoice).
#include <cstdint>

struct SaveGauges {
  static uint16_t GetVoice();
  static void SetVoice(int32_t value);  // truncated to 16 bits
  // Down to 0 at the least; answers the new value.
  static uint16_t SubVoice(uint32_t n);
  // Up to the maximum at the most.
  static void AddVoice(uint32_t n);
  // The gauge at its maximum; answers the maximum.
  static uint32_t FillVoice();
  // Base maximum plus the bonus of the highest equipped voice skill.
  static uint32_t GetMaxPowerfulVoice();
  // As GetMaxPowerfulVoice, with only half the bonus of LV1 (when LV2 is not equipped).
  static uint32_t GetMaxPowerfulVoiceHalfLv1();
  // 2 with LV2 equipped, else 1 with LV1 equipped, else 0.
  static int32_t GetPowerfulVoiceLevel();
  static void AddVoiceBaseMax(int32_t n);  // 16-bit wrap

  static uint16_t GetConcentration();
  static void SetConcentration(int32_t value);
  // 2000 down, or 0 below 2000.
  static void UseConcentration();
  static uint16_t SubConcentration(uint32_t n);
  // x * 50 down (the fraction dropped), to 0 at the least.
  static void DrainConcentration(float x);
  // x * 20 up (the fraction dropped), to the maximum at the most.
  static void AddConcentrationScaled(float x);
  static uint32_t FillConcentration();
  static int32_t HasConcentrationOver2000();
  static uint32_t GetMaxConcentration();
  static int32_t GetConcentrationLevel();
  static void AddConcentrationBaseMax(int32_t n);
};
