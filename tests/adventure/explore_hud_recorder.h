#pragma once
// Recording links for the exploration HUD's tests: a flash that loads every
// package at once (unless told to fail it) and keeps what was asked of each
// player, and a world whose answers the test sets.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "adventure/adv_field_hud.h"

class RecordingHudFlash : public AdvFieldHudFlash {
 public:
  int32_t Load(const char* path) override {
    paths.push_back(path);
    const int32_t slot = next_slot++;
    if (failing.count(path) != 0) failed.insert(slot);
    return slot;
  }
  int32_t CreateInstance(int32_t source, const char* name) override {
    instances.emplace_back(source, name);
    return next_slot++;
  }
  bool IsLoaded(int32_t slot) const override { return failed.count(slot) == 0 && released.count(slot) == 0; }
  bool IsFailed(int32_t slot) const override { return failed.count(slot) != 0; }
  bool IsPlayEnd(int32_t slot) const override { return playing.count(slot) == 0; }
  void Release(int32_t slot) override { released.insert(slot); }
  void GotoLabel(int32_t slot, const char* label) override {
    labels.emplace_back(slot, label);
    playing.insert(slot);
  }
  void GotoFrame(int32_t slot, int32_t frame) override { frames[slot] = frame; }
  void SetPlaySpeed(int32_t slot, float speed) override { speeds[slot] = speed; }
  void SetPosition(int32_t slot, float x, float y) override { positions[slot] = {x, y}; }
  void SetRotation(int32_t slot, float degrees) override { rotations[slot] = degrees; }
  void SetAlpha(int32_t slot, float alpha) override { alphas[slot] = alpha; }
  void SetVisible(int32_t slot, int32_t on) override { visible[slot] = on; }
  void SetActive(int32_t slot, int32_t on) override { active[slot] = on; }
  void SetPriority(int32_t slot, int32_t priority) override { priorities[slot] = priority; }
  void SetDictionaryText(int32_t slot, const char* key, const char16_t* text) override {
    texts[{slot, key}] = text;
  }
  void SetChildVisible(int32_t slot, const char* part, int32_t on) override { child_visible[{slot, part}] = on; }
  void SetChildPosition(int32_t slot, const char* part, float x, float y) override {
    child_positions[{slot, part}] = {x, y};
  }
  void SetChildRotation(int32_t slot, const char* part, float degrees) override {
    child_rotations[{slot, part}] = degrees;
  }
  void SetChildTextureByName(int32_t slot, const char* part, const char* texture) override {
    child_textures[{slot, part}] = texture;
  }
  void CopyTexture(int32_t slot, int32_t to, int32_t from) override { copies[{slot, to}] = from; }

  // Every player's animation reaches its end.
  void EndAll() { playing.clear(); }
  // The labels played on a flash slot, in order.
  std::vector<std::string> LabelsOf(int32_t slot) const {
    std::vector<std::string> out;
    for (const auto& [s, label] : labels) {
      if (s == slot) out.push_back(label);
    }
    return out;
  }
  std::string LastLabel(int32_t slot) const {
    const std::vector<std::string> all = LabelsOf(slot);
    return all.empty() ? std::string() : all.back();
  }

  int32_t next_slot = 100;
  std::set<std::string> failing;
  std::set<int32_t> failed, released, playing;
  std::vector<std::string> paths;
  std::vector<std::pair<int32_t, std::string>> instances, labels;
  std::map<int32_t, int32_t> frames, visible, active, priorities;
  std::map<int32_t, float> speeds, rotations, alphas;
  std::map<int32_t, std::pair<float, float>> positions;
  std::map<std::pair<int32_t, std::string>, std::u16string> texts;
  std::map<std::pair<int32_t, std::string>, int32_t> child_visible;
  std::map<std::pair<int32_t, std::string>, std::pair<float, float>> child_positions;
  std::map<std::pair<int32_t, std::string>, float> child_rotations;
  std::map<std::pair<int32_t, std::string>, std::string> child_textures;
  std::map<std::pair<int32_t, int32_t>, int32_t> copies;
};

class FakeHudWorld : public AdvFieldHudWorld {
 public:
  int32_t GetFlag(int32_t flag) const override { return flags.count(flag) != 0 ? 1 : 0; }
  uint32_t GetFlagWord(int32_t word) const override {
    const auto it = flag_words.find(word);
    return it != flag_words.end() ? it->second : 0;
  }
  int32_t GetTimeOfDay() const override { return time_of_day; }
  int32_t IsMenuOpen() const override { return menu_open; }
  void SetUiWait(int32_t on) override { ui_wait = on; }
  int32_t TakeMedals(int32_t object) override {
    const int32_t amount = medals[object];
    medals[object] = 0;
    return amount;
  }
  const char16_t* GetCharacterName(int32_t id) const override { return id == 3 ? u"Reiko" : nullptr; }
  const char16_t* GetAdventureText(int32_t line) const override {
    const auto it = adventure_lines.find(line);
    return it != adventure_lines.end() ? it->second.c_str() : nullptr;
  }
  const char16_t* GetObjectName(int32_t object) const override { return object == 8 ? u"Locker" : nullptr; }
  int32_t GetPadHelpType() const override { return pad_help; }
  int32_t GetMoveControlType() const override { return move_control; }
  int32_t GetMapRotation() const override { return map_rotation; }
  bool IsButtonYTrigger() const override { return y_pressed; }
  void GetCameraPose(float* x, float* z, float* yaw) const override {
    *x = camera_x;
    *z = camera_z;
    *yaw = camera_yaw;
  }
  int32_t IsFreeMove() const override { return free_move; }
  int32_t GetMapCharacters(AdvFieldHudDot* out, int32_t capacity) const override {
    int32_t n = 0;
    for (; n < capacity && n < static_cast<int32_t>(dots.size()); ++n) out[n] = dots[n];
    return n;
  }
  void SetCutInCenter(float x, float y) override { cut_in_center = {x, y}; }
  void Report(const char* event) override { reports.push_back(event); }

  std::set<int32_t> flags = {kFlagExploring};
  std::map<int32_t, uint32_t> flag_words;
  std::map<int32_t, int32_t> medals;
  std::map<int32_t, std::u16string> adventure_lines;
  int32_t time_of_day = 0, menu_open = 0, ui_wait = 0, pad_help = 0, move_control = 0, map_rotation = 0;
  int32_t free_move = 1;
  bool y_pressed = false;
  float camera_x = 0.0f, camera_z = 0.0f, camera_yaw = 0.0f;
  std::vector<AdvFieldHudDot> dots;
  std::pair<float, float> cut_in_center = {-1.0f, -1.0f};
  std::vector<std::string> reports;
};
