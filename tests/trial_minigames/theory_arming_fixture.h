#pragma once
// The argument battle's test host: the sample game's parameter package (its
// tables read from the source tree, built in memory, changed cell by cell
// before the first load), every other package loaded at once, the save's
// gauges and skills as fields, the pad scripted by frame, and every sound,
// vibration and record kept as lines. The screen and the note view record
// their calls the same way; the screen's animations end at once unless a
// test holds them.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "trial_minigames/theory_arming_game.h"
#include "writers/dat_writer.h"

namespace q7test {

inline const char* const kTheoryFiles[] = {"theory_base",
                                           "theory_word",
                                           "theory_stage",
                                           "theory_move_pattern",
                                           "theory_move_pattern_ep6",
                                           "theory_panel_ep6",
                                           "theory_chain_common_ep6",
                                           "theory_chain_ep6",
                                           "theory_chain_anm_in_ep6",
                                           "theory_chain_anm_in_end_ep6",
                                           "theory_chain_anm_normal_ep6",
                                           "theory_chain_anm_break_ep6",
                                           "theory_chain_anm_final_ep6",
                                           "theory_enemy_effect_ep6",
                                           "chart_level1_a",
                                           "chart_level1_b",
                                           "chart_level2"};

inline std::string ReadTheorySample(const std::string& name) {
  std::ifstream in(std::string(Q7_CONTENT_DIR) + "/minigame/theory_arming/theory_arming_param/" + name + ".tsv");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class TheoryBattleHost : public TheoryArmingHost {
 public:
  TheoryBattleHost() {
    for (const char* file : kTheoryFiles) texts[file] = ReadTheorySample(file);
  }
  void Replace(const std::string& file, const std::string& from, const std::string& to) {
    std::string& text = texts[file];
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << file << ": " << from;
    text.replace(at, from.size(), to);
  }
  void RequestPackage(const char* path) override { requested.push_back(path); }
  int32_t GetGlyphSet() override { return glyph_set; }
  bool IsPackageLoaded(const char* path) override {
    auto held_package = held.find(path);
    if (held_package != held.end() && load_frames < held_package->second) return false;
    return failing.empty() || failing != path;
  }
  // Every `loads_run_every`-th call (the window thread's frames on a slow machine).
  bool HaveLoadsRun() override {
    const bool ran = ++load_calls % loads_run_every == 0;
    load_frames += ran ? 1 : 0;
    return ran;
  }
  bool IsPackageFailed(const char* path) override { return !failing.empty() && failing == path && fails; }
  void ReleasePackage(const char*) override { ++releases; }
  const void* GetPackageFile(const char*, const char* name, size_t* size) override {
    *size = 0;
    std::string key = name;
    if (key.size() > 4) key.resize(key.size() - 4);
    auto it = texts.find(key);
    if (it == texts.end()) return nullptr;
    if (images.count(key) == 0) {
      std::string error;
      EXPECT_TRUE(DatBuildFromText(it->second, &images[key], &error)) << key << ": " << error;
    }
    *size = images[key].size();
    return images[key].data();
  }
  int32_t GetSecondDifficulty() override { return difficulty; }
  int32_t GetFirstDifficulty() override { return 1; }
  int32_t GetVoice() override { return voice; }
  int32_t GetVoiceMax() override { return 10000; }
  int32_t GetConcentrationMax() override { return concentration_max; }
  void SetVoice(int32_t value) override { voice_written.push_back(value); }
  bool IsSkillEquipped(const char* label) override { return skills.count(label) != 0; }
  int32_t GetSkillDelta(const char* label) override { return skills.count(label) != 0 ? skills[label] : 0; }
  void WriteResult(const TheoryArmingResult& result) override { records.push_back(result); }
  const char16_t* GetText(int32_t, uint32_t) override { return u"word"; }
  TheoryArmingPad GetPad() override { return pad ? pad(frame) : TheoryArmingPad{}; }
  void Vibrate(const char* pattern) override { Log(std::string("vibrate ") + pattern); }
  void Report(const char* event) override { reports.push_back(event); }
  std::vector<std::string> reports;
  uint32_t PlaySe(const char* cue) override {
    if (std::string(cue) != "Q7_SE_418" || log_beats) Log(std::string("se ") + cue);
    return 7;
  }
  void StopSe(uint32_t handle) override { Log("stop se " + std::to_string(handle)); }
  void PlayBgm(const char* label) override { Log(std::string("bgm ") + label); }
  void StopBgm(int32_t frames) override { Log("stop bgm " + std::to_string(frames)); }
  void PlayVoice(const char* label) override { Log(std::string("voice ") + label); }
  void PauseSounds(bool paused) override { Log(paused ? "sounds paused" : "sounds resumed"); }
  void WaitNextFrame() override { ++frame; }

  void Log(const std::string& line) { lines.push_back(line); }
  int32_t Count(const std::string& line) const {
    int32_t n = 0;
    for (const std::string& l : lines) n += l == line ? 1 : 0;
    return n;
  }

  std::map<std::string, std::string> texts;
  std::map<std::string, std::vector<uint8_t>> images;
  std::vector<std::string> requested;
  std::string failing;  // a package that never loads (and fails when `fails`)
  bool fails = false;
  // Packages that load only once the loads have run this many frames.
  std::map<std::string, int32_t> held;
  int32_t loads_run_every = 1, load_calls = 0, load_frames = 0;
  int32_t difficulty = 0, releases = 0, voice = 10000, concentration_max = 10000;
  int32_t glyph_set = 4;
  std::map<std::string, int32_t> skills;
  std::vector<int32_t> voice_written;
  std::vector<TheoryArmingResult> records;
  std::function<TheoryArmingPad(int32_t)> pad;
  int32_t frame = 0;
  bool log_beats = false;
  std::vector<std::string> lines;
};

// The screen: calls as lines.
class TheoryRecordingScreen : public TheoryArmingScreen {
 public:
  void ShowDamage(int32_t from, int32_t to) override {
    Log("damage " + std::to_string(from) + " " + std::to_string(to));
  }
  void FeverIn() override { Log("fever in"); }
  void FeverOut() override { Log("fever out"); }
  void PlayCutin(int32_t cutin) override { Log("cutin " + std::to_string(cutin)); }
  void OpponentBreak() override { Log("opponent break"); }
  void OpponentFinish() override { Log("opponent finish"); }
  void FramesIn() override { Log("frames in"); }
  void FramesOut() override { Log("frames out"); }
  void ShowAttackMessage(const char16_t*) override { Log("attack message"); }
  void OpenHelp() override {
    Log("help");
    help_frames = 3;
  }
  // The help closes after three frames of its own.
  bool IsHelpClosed() override { return help_frames-- <= 0; }
  int32_t help_frames = 0;
  void Log(const std::string& line) { lines.push_back(line); }

  std::vector<std::string> lines;
};

// The final question's view: the question shown, the sentence's texts.
class TheoryRecordingLqView : public TheoryArmingLqView {
 public:
  void ShowQuestion(const char16_t*) override { ++questions; }
  void PlayPanel(int32_t panel, const char* label) override { lines.push_back(std::to_string(panel) + " " + label); }
  int32_t questions = 0;
  std::vector<std::string> lines;
};

class TheoryRecordingNotes : public TheoryArmingNoteView {
 public:
  void Play(int32_t slot, int32_t part, const char* label) override {
    lines.push_back(std::to_string(slot) + " " + std::to_string(part) + " " + label);
  }
  void BreakWord(int32_t slot, float force, int32_t frames) override {
    lines.push_back(std::to_string(slot) + " break " + std::to_string(static_cast<int>(force)) + " " +
                    std::to_string(frames));
  }
  int32_t CreateWord(int32_t slot, const char16_t*, int32_t) override { return words ? slot : -1; }
  void SetCoverVisible(int32_t slot, bool visible) override { covers[slot] = visible; }
  void SetNotePartFrame(int32_t slot, const char* part, int32_t frame) override { frames[slot][part] = frame; }
  void Place(int32_t slot, float x, float y, float, float, float) override { points[slot] = {x, y}; }
  bool words = true;
  std::map<int32_t, bool> covers;  // the last visibility by slot
  std::map<int32_t, std::map<std::string, int32_t>> frames;  // the last frame of each art part by slot
  std::map<int32_t, std::pair<float, float>> points;  // the last point placed by slot
  std::vector<std::string> lines;
};

// Presses the oldest live note's button at its impact moment (tap and hold
// press), releases a hold at its target, and mashes every frame.
inline TheoryArmingPad PerfectPress(const TheoryArmingMusic& music) {
  TheoryArmingPad pad;
  int32_t target = -1;
  for (int32_t i = 0; i < TheoryArmingMusic::kSlots; ++i) {
    const TheoryArmingMusic::Slot& s = music.GetSlot(i);
    if (s.active == 0 || s.judged != 0) continue;
    if (target < 0 || s.order < music.GetSlot(target).order) target = i;
  }
  if (target < 0) return pad;
  const TheoryArmingMusic::Slot& s = music.GetSlot(target);
  const uint32_t bit = 1u << (s.fever_button >= 0 ? s.fever_button : s.button);
  if (s.kind == TheoryArmingMusic::kMash) {
    pad.pressed = bit;
  } else if (s.holding != 0) {
    if (static_cast<int32_t>(s.held) == s.hold_target) pad.released = bit;
  } else if (static_cast<int32_t>(s.lifetime - s.elapsed) == 20) {
    pad.pressed = bit;
  }
  return pad;
}

}  // namespace q7test
