#pragma once
// The closing-argument comic's links for its tests: a flash that records
// every label played and every part shown, and a host with the save's
// values, the comic data and the story as plain fields, recording what the
// comic asks of them.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formats/climax_data.h"
#include "save/save_data.h"
#include "trial/climax_comic_links.h"

namespace climax_test {

class RecordingFlash : public ClimaxComicFlash {
 public:
  void Load(int32_t slot, const char* package) override { loads[slot] = package; }
  int32_t IsFailed(int32_t slot) override { return failing.count(slot) != 0 ? 1 : 0; }
  void Play(int32_t slot, const char* label) override { plays.push_back(std::to_string(slot) + ":" + label); }
  int32_t IsPlayEnd(int32_t slot) override { return playing.count(slot) != 0 ? 0 : 1; }
  void ShowPart(int32_t slot, const char* part, int32_t visible) override {
    parts[std::to_string(slot) + ":" + part] = visible;
  }
  void SetPartPicture(int32_t slot, const char* part, const char* picture) override {
    pictures[std::to_string(slot) + ":" + part] = picture;
  }
  void SetPosition(int32_t slot, float x, float y) override { positions[slot] = {x, y}; }
  void SetText(int32_t slot, const char* key, const char16_t* text) override {
    texts[std::to_string(slot) + ":" + key] = text != nullptr ? std::u16string(text) : u"(none)";
  }
  bool Played(int32_t slot, const std::string& label) const {
    for (const std::string& play : plays)
      if (play == std::to_string(slot) + ":" + label) return true;
    return false;
  }

  std::map<int32_t, std::string> loads;
  std::set<int32_t> failing, playing;
  std::vector<std::string> plays;
  std::map<std::string, int32_t> parts;
  std::map<std::string, std::string> pictures;
  std::map<int32_t, std::vector<float>> positions;
  std::map<std::string, std::u16string> texts;
};

class ScriptedHost : public ClimaxComicHost {
 public:
  int32_t GetVoice() override { return voice; }
  void SubVoice(int32_t damage) override {
    damages.push_back(damage);
    voice = voice > damage ? voice - damage : 0;
  }
  int32_t GetMaxVoice() override { return max_voice; }
  int32_t FirstDifficulty() override { return first; }
  int32_t SecondDifficulty() override { return second; }
  int32_t SkillChange(const char* skill) override {
    const auto found = skills.find(skill);
    return found != skills.end() ? found->second : -1;
  }
  TrialPhaseRecord* PhaseRecord() override { return &record; }
  int32_t Random31() override { return random_bits.empty() ? 0 : random_bits[random_at++ % random_bits.size()]; }
  int32_t LoadData(const char* file, uint8_t* out, int32_t capacity, int32_t* size) override {
    asked_file = file;
    *size = static_cast<int32_t>(bytes.size());
    if (!data_loads || *size > capacity) return -1;
    std::copy(bytes.begin(), bytes.end(), out);
    return 1;
  }
  void PlaySe(const char* cue) override { sounds.push_back(cue); }
  void PlayVoice(const char* cue) override { sounds.push_back(cue); }
  void PlayBgm(const char* cue, float) override { sounds.push_back(cue); }
  void SetReplay(int32_t on) override { replay = on; }
  int32_t TakeSceneDone() override { return scene_done; }
  void JumpToNumberLabel(int32_t number) override { jumps.push_back(number); }
  void StoryError(const char* line) override { error = line; }
  void LockText(int32_t count, char16_t* out, int32_t capacity) override {
    lock_texts.push_back(count);
    ClimaxComicHost::LockText(count, out, capacity);
  }
  int32_t Sounded(const std::string& cue) const {
    int32_t n = 0;
    for (const std::string& sound : sounds) n += sound == cue ? 1 : 0;
    return n;
  }
  void SetData(const ClimaxData& data) {
    bytes.assign(data.FileSize(), 0);
    WriteClimaxData(data, bytes.data(), bytes.size());
  }

  int32_t voice = 10000, max_voice = 10000, first = 1, second = 1;
  std::map<std::string, int32_t> skills;
  TrialPhaseRecord record{};
  std::vector<int32_t> random_bits;
  size_t random_at = 0;
  std::vector<uint8_t> bytes;
  bool data_loads = true;
  std::string asked_file, error;
  std::vector<std::string> sounds;
  std::vector<int32_t> damages, jumps, lock_texts;
  int32_t replay = 0, scene_done = 1;
};

}  // namespace climax_test
