#pragma once
// Recording links for the exploration HUD's tests: flash slots that load
// every package at once (unless told to fail it), keep each label playing
// until EndAll and note every call as a line, with readers that answer from
// those lines (the last value set wins); and a world whose answers the test
// sets.
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "adventure/adv_field_hud.h"
#include "kernel/string_hash.h"
#include "support/recording_flash_slots.h"

class RecordingHudFlash : public RecordingFlashSlots {
 public:
  using Key = std::pair<int32_t, std::string>;

  RecordingHudFlash() { next_slot = 100; }

  int32_t Load(const char* path, int32_t group, int32_t slot) override {
    const int32_t got = RecordingFlashSlots::Load(path, group, slot);
    if (failing.count(path) != 0) failed.insert(got);
    return got;
  }
  int32_t GotoLabelName(int32_t slot, const char* label, int32_t rebuild) override {
    playing.insert(slot);
    return RecordingFlashSlots::GotoLabelName(slot, label, rebuild);
  }
  void SetDictionaryText(int32_t slot, uint32_t key, const char16_t* text) override {
    texts_[{slot, key}] = text;  // the lines keep ASCII only
    RecordingFlashSlots::SetDictionaryText(slot, key, text);
  }

  // Every player's animation reaches its end.
  void EndAll() { playing.clear(); }
  // Forgets what was recorded so far (the readers start empty).
  void Forget() {
    ClearCalls();
    texts_.clear();
  }

  // ---- Readers over the recorded lines
  std::vector<std::string> Paths() const { return Words("Load ", 0); }
  std::vector<std::pair<int32_t, std::string>> Instances() const {
    std::vector<std::pair<int32_t, std::string>> out;
    for (const std::vector<std::string>& w : Lines("CreateInstance ")) out.emplace_back(std::stoi(w[0]), w[1]);
    return out;
  }
  std::vector<std::pair<int32_t, std::string>> Labels() const {
    std::vector<std::pair<int32_t, std::string>> out;
    for (const std::vector<std::string>& w : Lines("GotoLabelName ")) out.emplace_back(std::stoi(w[0]), w[1]);
    return out;
  }
  // The labels played on a flash slot, in order.
  std::vector<std::string> LabelsOf(int32_t slot) const {
    std::vector<std::string> out;
    for (const auto& [s, label] : Labels()) {
      if (s == slot) out.push_back(label);
    }
    return out;
  }
  std::string LastLabel(int32_t slot) const {
    const std::vector<std::string> all = LabelsOf(slot);
    return all.empty() ? std::string() : all.back();
  }
  std::set<int32_t> Released() const {
    std::set<int32_t> out;
    for (const std::vector<std::string>& w : Lines("Release ")) out.insert(std::stoi(w[0]));
    return out;
  }
  std::map<int32_t, int32_t> Ints(const char* call) const { return BySlot<int32_t>(call); }
  std::map<int32_t, float> Floats(const char* call) const { return BySlot<float>(call); }
  std::map<int32_t, std::pair<float, float>> Positions() const {
    std::map<int32_t, std::pair<float, float>> out;
    for (const std::vector<std::string>& w : Lines("SetPosition "))
      out[std::stoi(w[0])] = {std::stof(w[1]), std::stof(w[2])};
    return out;
  }
  std::map<Key, int32_t> ChildVisible() const { return ByPart<int32_t>("SetChildVisible "); }
  std::map<Key, float> ChildRotations() const { return ByPart<float>("SetChildRotation "); }
  std::map<Key, std::pair<float, float>> ChildPositions() const {
    std::map<Key, std::pair<float, float>> out;
    for (const std::vector<std::string>& w : Lines("SetChildPosition "))
      out[{std::stoi(w[0]), w[1]}] = {std::stof(w[2]), std::stof(w[3])};
    return out;
  }
  std::map<Key, std::string> ChildTextures() const { return ByPart<std::string>("SetChildTextureByName "); }
  // The dictionary texts by slot and key name.
  std::u16string Text(int32_t slot, const char* key) const { return texts_.at({slot, KtStringHash(key)}); }

  std::set<std::string> failing;

 private:
  std::vector<std::vector<std::string>> Lines(const std::string& prefix) const {
    std::vector<std::vector<std::string>> out;
    for (const std::string& line : Calls()) {
      if (line.compare(0, prefix.size(), prefix) != 0) continue;
      std::istringstream words(line.substr(prefix.size()));
      std::vector<std::string> w;
      for (std::string word; words >> word;) w.push_back(word);
      out.push_back(w);
    }
    return out;
  }
  std::vector<std::string> Words(const std::string& prefix, size_t index) const {
    std::vector<std::string> out;
    for (const std::vector<std::string>& w : Lines(prefix)) out.push_back(w.at(index));
    return out;
  }
  template <class T>
  static T Parse(const std::string& word) {
    if constexpr (std::is_same_v<T, int32_t>) {
      return std::stoi(word);
    } else if constexpr (std::is_same_v<T, float>) {
      return std::stof(word);
    } else {
      return word;
    }
  }
  template <class T>
  std::map<int32_t, T> BySlot(const char* call) const {
    std::map<int32_t, T> out;
    for (const std::vector<std::string>& w : Lines(std::string(call) + " ")) out[std::stoi(w[0])] = Parse<T>(w[1]);
    return out;
  }
  template <class T>
  std::map<Key, T> ByPart(const std::string& prefix) const {
    std::map<Key, T> out;
    for (const std::vector<std::string>& w : Lines(prefix)) out[{std::stoi(w[0]), w[1]}] = Parse<T>(w[2]);
    return out;
  }

  std::map<std::pair<int32_t, uint32_t>, std::u16string> texts_;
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
