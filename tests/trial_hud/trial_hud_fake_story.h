#pragma once
// A story for the trial HUD's screens: values the test sets, packages that
// load at once (unless held), and the calls worth checking noted in order.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "trial_hud/trial_hud_story.h"

class TrialHudFakeStory : public TrialHudStory {
 public:
  std::string language = "US";
  int32_t voice = 10000, max_voice = 10000, concentration = 10000, max_concentration = 10000;
  int32_t debate_kind = -1, trial_mode = 0, text_speed = 5, layout = 0;
  float speed_factor = 1.0f;
  bool voice_playing = false;
  std::set<std::string> skills, held_packages;
  std::vector<int32_t> held_bullets, debate_bullets;
  TrialHudInput input;
  std::vector<std::string> notes;
  std::vector<std::string> reports;  // the screens' progress lines
  std::map<int32_t, std::u16string> bullet_names;

  const char* LanguageWord() const override { return language.c_str(); }
  int32_t Voice() const override { return voice; }
  int32_t MaxVoice() const override { return max_voice; }
  int32_t Concentration() const override { return concentration; }
  int32_t MaxConcentration() const override { return max_concentration; }
  void SetConcentration(int32_t value) override { concentration = value; }
  bool IsSkillEquipped(const char* label) const override { return skills.count(label) != 0; }
  int32_t DebateKind() const override { return debate_kind; }
  int32_t TrialMode() const override { return trial_mode; }
  int32_t TextSpeedOption() const override { return text_speed; }
  float SpeedFactor() const override { return speed_factor; }
  int32_t WindowLayout() const override { return layout; }
  std::set<int32_t> script_flags;
  bool ScriptFlag(int32_t flag) const override { return script_flags.count(flag) != 0; }
  bool IsVoicePlaying() const override { return voice_playing; }
  TrialHudInput ReadInput() const override { return input; }
  TrialHudInput ReadConversationInput() const override { return input; }
  void PlaySe(const char* cue, float /*volume*/) override { notes.push_back(std::string("se ") + cue); }
  void SetMessageStatus(int32_t status) override { notes.push_back("status " + std::to_string(status)); }
  void SetLineComplete(bool on) override { notes.push_back(on ? "line complete" : "line open"); }
  void RequestPackage(const char* name) override { notes.push_back(std::string("request ") + name); }
  bool IsPackageLoaded(const char* name) const override { return held_packages.count(name) == 0; }
  void ReleasePackage(const char* name) override { notes.push_back(std::string("release ") + name); }
  bool RequestPackedPackage(const char* /*pack*/, const char* entry, char* name, int32_t size) override {
    std::snprintf(name, static_cast<size_t>(size), "mem:%s", entry);
    return true;
  }
  std::map<std::string, std::u16string> table_texts;  // by "<table>:<line>", before bullet_names
  const char16_t* Text(const char* table, int32_t line) const override {
    const auto named = table_texts.find(std::string(table) + ":" + std::to_string(line));
    if (named != table_texts.end()) return named->second.c_str();
    const auto found = bullet_names.find(line);
    return found != bullet_names.end() ? found->second.c_str() : nullptr;
  }
  int32_t HeldBulletCount() const override { return static_cast<int32_t>(held_bullets.size()); }
  int32_t HeldBullet(int32_t i) const override { return held_bullets[static_cast<size_t>(i)]; }
  int32_t DebateBulletCount() const override { return static_cast<int32_t>(debate_bullets.size()); }
  int32_t DebateBullet(int32_t i) const override { return debate_bullets[static_cast<size_t>(i)]; }
  void SetFiredBullet(int32_t id) override { notes.push_back("fired " + std::to_string(id)); }
  const char* BulletLabel(int32_t id) const override {
    label_ = "KTD_" + std::to_string(id);
    return label_.c_str();
  }
  void JumpToLabel(const char* label) override { notes.push_back(std::string("jump ") + label); }
  // The choice prompt's and the retry window's side of the story.
  bool checks[4] = {};
  bool choices_open = true, world_paused = false, dialog_open = false;
  int32_t dialog_answer = 1, retries = 0;
  bool ChoiceChecked(int32_t answer) const override { return checks[answer]; }
  void SetChoiceChecked(int32_t answer, bool on) override { checks[answer] = on; }
  bool ChoicesOpen() const override { return choices_open; }
  bool IsWorldPaused() const override { return world_paused; }
  void SetChoosing(bool on) override { notes.push_back(on ? "choosing" : "chosen"); }
  void EndChoice() override { notes.push_back("end choice"); }
  void OpenDialog(const char16_t* /*text*/) override {
    dialog_open = true;
    notes.push_back("dialog");
  }
  bool IsDialogOpen() const override { return dialog_open; }
  int32_t DialogAnswer() const override { return dialog_answer; }
  void CountRetry() override { ++retries; }
  void ClearScriptWait() override { notes.push_back("script goes on"); }
  void Report(const char* line) override { reports.push_back(line); }
  // The cylinder's explanation: pictures per package, the debate's right
  // bullet and retries; the explanation tables answer "<table>:<line>".
  std::map<std::string, int32_t> pictures;
  int32_t right_bullet = -1, retry_count = 0, upgrade = 0;
  bool debate_menu = true;
  int32_t BulletUpgrade(int32_t /*id*/) const override { return upgrade; }
  bool BulletImagePackage(int32_t id, char* path, int32_t size) const override {
    std::snprintf(path, static_cast<size_t>(size), "flash/common/program/kotodama/ktd_%03d.ktc", id);
    return true;
  }
  int32_t PackagePictureCount(const char* name) const override {
    const auto found = pictures.find(name);
    return found != pictures.end() ? found->second : 1;
  }
  void SetShownBullet(const char* name) override { notes.push_back(std::string("shown ") + (name ? name : "-")); }
  void SetDebateMenu(bool on) override { debate_menu = on; }
  int32_t RightBullet() const override { return right_bullet; }
  int32_t RetryCount() const override { return retry_count; }

  mutable std::string label_;
  bool Noted(const std::string& line) const {
    for (const std::string& note : notes)
      if (note == line) return true;
    return false;
  }
};
