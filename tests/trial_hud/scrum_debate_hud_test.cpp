// The scrum debate's screen over recorded flash calls: the wheel (turns,
// wrap, refusals while turning and with one statement left), the confirm
// (the 30-frame wait, a statement being presented, Y mid-turn), the answer
// commands, the push phase, and the data checks that keep the HUD inside
// its ten rows and sixteen speakers.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "support/recording_flash_slots.h"
#include "trial_hud/scrum_debate_hud.h"

namespace {

class FakeScrumHost : public ScrumHudHost {
 public:
  ScrumHudInput input;
  bool statement_in_progress = false;
  bool flag_147 = false;
  int32_t player_character = 0;
  std::set<std::string> requested;
  std::vector<std::string> notes;

  std::set<std::string> skills;
  bool IsSkillEquipped(const char* label) const override { return skills.count(label) != 0; }
  const char16_t* Text(const char* table, int32_t line) const override {
    return std::string(table) == "CharacterName" && line == 999 ? u"???" : nullptr;
  }
  bool StoryFlag(int32_t flag) const override { return flag == 147 && flag_147; }
  int32_t PlayerCharacter() const override { return player_character; }
  ScrumHudInput ReadInput() const override { return input; }
  bool IsStatementInProgress() const override { return statement_in_progress; }
  void PlaySe(const char* cue) override { notes.push_back(std::string("se ") + cue); }
  void PlayVoice(const char* name) override { notes.push_back(std::string("voice ") + name); }
  void StopVoices() override { notes.push_back("stop voices"); }
  void RequestPackage(const char* name) override { requested.insert(name); }
  bool IsPackageLoaded(const char* name) const override { return requested.count(name) != 0; }
  bool IsPackageRequested(const char* name) const override { return requested.count(name) != 0; }
  void ReleasePackage(const char* name) override { requested.erase(name); }
  bool Noted(const std::string& note) const {
    for (const std::string& n : notes)
      if (n == note) return true;
    return false;
  }
};

// Four rows, each right statement starting at its own row's place; speakers
// 2, 3 (row 0), 4, 5 (row 1) ...
ScrumHudData FourRows() {
  ScrumHudData data;
  data.rows = 4;
  data.statements = 8;
  for (int32_t s = 0; s < 8; ++s) data.speakers[s] = static_cast<int16_t>(s + 2);
  for (int32_t i = 0; i < 4; ++i) {
    data.initial_positions[i] = static_cast<int16_t>(i);
    data.progress[ScrumHudData::kWheel + i] = 2 * i + 1;
  }
  data.progress[ScrumHudData::kStep] = 0;
  return data;
}

class ScrumDebateHudTest : public ::testing::Test {
 protected:
  void Open() {
    ASSERT_EQ(hud_.BindData(&data_), nullptr);
    hud_.Command(0);
    for (int32_t i = 0; i < 300 && hud_.GetState() != ScrumDebateHud::kRunning; ++i) hud_.Update();
    ASSERT_EQ(hud_.GetState(), ScrumDebateHud::kRunning);
    hud_.Command(8);
    hud_.Command(15);
  }
  void Frame(ScrumHudInput input = {}) {
    host_.input = input;
    hud_.Update();
    host_.input = {};
  }
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) Frame();
  }
  std::vector<int32_t> Wheel() const {
    std::vector<int32_t> out;
    for (int32_t j = 0; j < data_.rows; ++j) out.push_back(hud_.GetRightOrder(j));
    return out;
  }
  static ScrumHudInput Up() { return {false, true, false}; }
  static ScrumHudInput Down() { return {false, false, true}; }
  static ScrumHudInput Y() { return {true, false, false}; }

  RecordingFlashSlots flash_;
  FakeScrumHost host_;
  ScrumHudData data_ = FourRows();
  ScrumDebateHud hud_{flash_, host_};
};

TEST_F(ScrumDebateHudTest, LoadsEveryPlayerCopiesAndOnlyThePortraitsOfItsSpeakers) {
  host_.flag_147 = false;
  data_.speakers[0] = 0;  // character 0 speaks on the left
  Open();
  Frame();
  for (int32_t p = 0; p < ScrumDebateHud::kPlayers; ++p) EXPECT_EQ(hud_.GetPlayerState(p), 5) << p;
  EXPECT_EQ(flash_.CountCalls("CreateInstance"), 9 + 9 + 3 + 3);
  EXPECT_TRUE(flash_.HasCall("Load flash/trial/t_scm_topic_fl_US.ktc 6 -1"));
  EXPECT_STREQ(hud_.GetPackageName(0), "flash/trial/program/t_scm_topic/t_scm_topic_tx_000_US.ktc");
  EXPECT_STREQ(hud_.GetPackageName(4), "flash/trial/program/t_scm_chara_pl_l/t_scm_chara_pl_l_000.ktc");
  EXPECT_EQ(hud_.GetPackageState(4), 3);
  EXPECT_EQ(hud_.GetPackageState(5), 0);  // character 0 never speaks on the right
  EXPECT_EQ(hud_.GetPackageState(4 + 2 * 3 + 1), 3);  // character 3 on the right
  // Lights: only row 0's lit, the bases beyond the fourth row hidden.
  const std::string lights = std::to_string(hud_.GetSlot(ScrumDebateHud::kLights));
  EXPECT_TRUE(flash_.HasCall("SetChildVisible " + lights + " p_t_scm_voice_num_light_base_004 0"));
  EXPECT_FALSE(flash_.HasCall("SetChildVisible " + lights + " p_t_scm_voice_num_light_base_003 0"));
  EXPECT_TRUE(flash_.HasCall("SetChildVisible " + lights + " _a_t_scm_voice_num_light_on_000 1"));
}

TEST_F(ScrumDebateHudTest, CharacterZerosPortraitIsSixteenWhileFlag147IsSet) {
  host_.flag_147 = true;
  data_.speakers[0] = 0;
  Open();
  EXPECT_STREQ(hud_.GetPackageName(4), "flash/trial/program/t_scm_chara_pl_l/t_scm_chara_pl_l_016.ktc");
}

// Each case: the inputs of successive frames (u up, d down, . nothing), the
// wheel positions of rows 0-3 once it has come to rest, and the candidate
// answer of left row 0.
struct WheelCase {
  const char* name;
  const char* frames;
  int32_t answered;  // right statements already used before the turn
  std::vector<int32_t> wheel;
  int32_t candidate;
  int32_t turns;  // wheel sounds
};

TEST_F(ScrumDebateHudTest, WheelTurns) {
  const WheelCase cases[] = {
      {"forward wraps the last to the top", "u..........", 0, {1, 2, 3, 0}, 7, 1},
      {"back wraps the top to the last", "d..........", 0, {3, 0, 1, 2}, 3, 1},
      {"a press while turning is ignored", "uuuuuuuuuu.", 0, {1, 2, 3, 0}, 7, 1},
      {"two turns", "u..........u..........", 0, {2, 3, 0, 1}, 5, 2},
      {"forward and back", "u..........d..........", 0, {0, 1, 2, 3}, 1, 2},
      {"used statements stay put", "u..........", 2, {0, 1, 3, 2}, 7, 1},
      {"one statement left does not turn", "ud.........", 3, {0, 1, 2, 3}, -1, 0},
  };
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.name);
    flash_.ClearCalls();
    host_.notes.clear();
    data_ = FourRows();
    hud_.Release();
    Open();
    if (c.answered > 0) {
      for (int32_t i = 0; i < c.answered; ++i) hud_.Command(13);
      hud_.Command(15);
      Frame();  // the top follows the focus
      ASSERT_EQ(hud_.GetRightTop(), c.answered);
    }
    data_.progress[ScrumHudData::kCandidate] = -1;
    for (const char* f = c.frames; *f != '\0'; ++f) Frame(*f == 'u' ? Up() : *f == 'd' ? Down() : ScrumHudInput{});
    EXPECT_EQ(hud_.GetState(), ScrumDebateHud::kRunning);
    EXPECT_EQ(Wheel(), c.wheel);
    EXPECT_EQ(data_.progress[ScrumHudData::kCandidate], c.candidate);
    int32_t sounds = 0;
    for (const std::string& n : host_.notes) sounds += n == "se Q7_SE_358" ? 1 : 0;
    EXPECT_EQ(sounds, c.turns);
    // The progress array's wheel names the right row at each place.
    if (c.turns > 0) {
      for (int32_t j = 0; j < 4; ++j) EXPECT_EQ(data_.progress[ScrumHudData::kWheel + c.wheel[j]], 2 * j + 1) << j;
    }
  }
}

TEST_F(ScrumDebateHudTest, WheelLabels) {
  Open();
  const auto right = [&](int32_t row) { return hud_.GetSlot(ScrumDebateHud::kRightPlate + row); };
  flash_.ClearCalls();
  Frame(Up());
  EXPECT_EQ(flash_.LabelsOn(right(3)), std::vector<std::string>{"fl_out_s_02"});
  EXPECT_EQ(flash_.LabelsOn(right(0)), std::vector<std::string>{"fl_send_small"});
  EXPECT_EQ(flash_.LabelsOn(hud_.GetSlot(ScrumDebateHud::kCursor)), std::vector<std::string>{"fl_send_up"});
  Frames(10);
  EXPECT_EQ(flash_.LabelsOn(right(3)), (std::vector<std::string>{"fl_out_s_02", "fl_in_l_02"}));
  EXPECT_TRUE(hud_.IsRightLarge(3));
  EXPECT_FALSE(hud_.IsRightLarge(0));
  flash_.ClearCalls();
  Frame(Down());
  EXPECT_EQ(flash_.LabelsOn(right(3)), std::vector<std::string>{"fl_out_l_02"});
  EXPECT_EQ(flash_.LabelsOn(right(0)), std::vector<std::string>{"fl_send_large"});
  Frames(10);
  EXPECT_EQ(flash_.LabelsOn(right(3)), (std::vector<std::string>{"fl_out_l_02", "fl_in_s_02"}));
  EXPECT_FALSE(hud_.IsRightLarge(3));
}

// Each case: frames of input before Y, whether the runner presents a
// statement, whether Y comes mid-turn, and what is confirmed (-1 nothing).
struct ConfirmCase {
  const char* name;
  int32_t wait_frames;
  bool presenting;
  bool mid_turn;
  int32_t confirmed;
};

TEST_F(ScrumDebateHudTest, ConfirmRules) {
  const ConfirmCase cases[] = {
      {"refused in the first 29 frames", 28, false, false, -1},
      {"taken on the 30th", 29, false, false, 1},
      {"refused while a statement is presented", 60, true, false, -1},
      {"Y mid-turn finishes the turn", 40, false, true, 7},
  };
  for (const ConfirmCase& c : cases) {
    SCOPED_TRACE(c.name);
    data_ = FourRows();
    host_.notes.clear();
    host_.statement_in_progress = c.presenting;
    hud_.Release();
    Open();
    data_.progress[ScrumHudData::kCandidate] = 1;  // the controller's first candidate
    data_.progress[ScrumHudData::kConfirmed] = -1;
    Frames(c.wait_frames);
    if (c.mid_turn) {
      Frame(Up());
      Frames(3);
      ASSERT_EQ(hud_.GetState(), ScrumDebateHud::kWheelForward);
    }
    Frame(Y());
    EXPECT_EQ(data_.progress[ScrumHudData::kConfirmed], c.confirmed);
    EXPECT_EQ(data_.progress[ScrumHudData::kLocked], c.confirmed >= 0 ? 1 : 0);
    EXPECT_EQ(host_.Noted("se Q7_SE_360"), c.confirmed >= 0);
    if (c.confirmed >= 0) {
      EXPECT_EQ(hud_.GetState(), ScrumDebateHud::kRunning);
      EXPECT_FLOAT_EQ(data_.timer, 60.0f);
      EXPECT_TRUE(host_.Noted("stop voices"));
    }
    // Locked: no more input is counted and the wheel stays.
    if (c.confirmed >= 0) {
      const std::vector<int32_t> wheel = Wheel();
      Frame(Up());
      Frames(10);
      EXPECT_EQ(Wheel(), wheel);
    }
  }
}

TEST_F(ScrumDebateHudTest, ConfirmVoiceFollowsTheChosenSpeaker) {
  struct Case {
    int32_t player, speaker;
    const char* voice;
  };
  const Case cases[] = {
      {0, 0, "vic_Dorva_99_057"},  {0, 1, "vic_Dorva_99_044"},  {0, 2, "vic_Dorva_99_045"},
      {0, 3, "vic_Dorva_99_057"},  {0, 4, "vic_Dorva_99_046"},  {0, 14, "vic_Dorva_99_056"},
      {0, 15, "vic_Dorva_99_057"}, {15, 1, "vic_Ostra_99_028"}, {15, 8, "vic_Ostra_99_031"},
      {15, 9, "vic_Ostra_99_032"}, {0, 16, nullptr},            {0, -1, nullptr},
  };
  for (const Case& c : cases) {
    const char* voice = ScrumDebateHud::ConfirmVoice(c.player, c.speaker);
    if (c.voice == nullptr) {
      EXPECT_EQ(voice, nullptr) << c.speaker;
    } else {
      EXPECT_STREQ(voice, c.voice) << c.player << " " << c.speaker;
    }
  }
  // Right row 0 (statement 1) is spoken by character 3.
  Open();
  data_.progress[ScrumHudData::kCandidate] = 1;
  Frames(30);
  Frame(Y());
  EXPECT_TRUE(host_.Noted("voice vic_Dorva_99_057"));
}

TEST_F(ScrumDebateHudTest, InputOnlyOnALeftStatementWhilePlayingAndNotSuspended) {
  struct Case {
    const char* name;
    int32_t step, suspended;
    bool turns;
  };
  const Case cases[] = {
      {"left statement", 0, 0, true},
      {"right team speaks", 1, 0, false},
      {"no statement", -1, 0, false},
      {"suspended", 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data_ = FourRows();
    hud_.Release();
    Open();
    data_.progress[ScrumHudData::kStep] = c.step;
    data_.progress[ScrumHudData::kSuspended] = c.suspended;
    Frame(Up());
    EXPECT_EQ(hud_.GetState() == ScrumDebateHud::kWheelForward, c.turns);
  }
}

TEST_F(ScrumDebateHudTest, AnswerCommands) {
  Open();
  hud_.Command(23);  // the right speaker marker is up
  flash_.ClearCalls();
  host_.notes.clear();
  hud_.Command(14);
  EXPECT_EQ(hud_.GetState(), ScrumDebateHud::kAnswerWrong);
  EXPECT_EQ(flash_.LabelsOn(hud_.GetSlot(ScrumDebateHud::kRightPlate)), std::vector<std::string>{"fl_select_miss"});
  EXPECT_EQ(flash_.LabelsOn(hud_.GetSlot(ScrumDebateHud::kRightSpeaker)), std::vector<std::string>{"fl_out"});
  EXPECT_TRUE(host_.Noted("se Q7_SE_316"));
  EXPECT_EQ(hud_.GetAnsweredCount(), 0);
  Frame();  // the topic frame has played out
  EXPECT_EQ(hud_.GetState(), ScrumDebateHud::kRunning);

  flash_.ClearCalls();
  hud_.Command(12);
  EXPECT_EQ(hud_.GetState(), ScrumDebateHud::kAnswerRight);
  EXPECT_EQ(hud_.GetAnsweredCount(), 1);
  EXPECT_EQ(flash_.LabelsOn(hud_.GetSlot(ScrumDebateHud::kLeftPlate)), std::vector<std::string>{"fl_tex_open"});
  EXPECT_EQ(flash_.LabelsOn(hud_.GetSlot(ScrumDebateHud::kRightPlate)), std::vector<std::string>{"fl_select_ok"});
  EXPECT_TRUE(flash_.LabelsOn(hud_.GetSlot(ScrumDebateHud::kRightSpeaker)).empty());  // already off

  hud_.Command(13);
  EXPECT_EQ(hud_.GetAnsweredCount(), 2);
  EXPECT_EQ(hud_.GetState(), ScrumDebateHud::kAnswerRight);
  // The next left statement: the focus moves past the used answers and the
  // top follows on the next frame.
  Frame();
  data_.progress[ScrumHudData::kStep] = 2;
  hud_.Command(15);
  Frame();
  EXPECT_EQ(hud_.GetRightTop(), 2);
  EXPECT_EQ(hud_.GetCurrentLeftRow(), 1);
  EXPECT_TRUE(hud_.IsLeftLarge(1));
  EXPECT_EQ(data_.progress[ScrumHudData::kCandidate + 1], 5);  // right row 2 at place 2
}

TEST_F(ScrumDebateHudTest, PushPhase) {
  Open();
  const std::string push = std::to_string(hud_.GetSlot(ScrumDebateHud::kPush));
  flash_.ClearCalls();
  hud_.SetPushButton(2);
  hud_.SetPushButton(2);  // the same button again does nothing
  EXPECT_EQ(flash_.LabelsOn(hud_.GetSlot(ScrumDebateHud::kPush)), std::vector<std::string>{"fl_in"});
  Frame();
  EXPECT_TRUE(flash_.HasCall("SetTextureItem " + push + " 1 19"));
  for (int32_t i = 0; i < 5; ++i) hud_.ShowPushResult(true);
  hud_.ShowPushResult(false);
  // OK marks 0 1 2 3 0; a miss on MISS 0 and eight frames of the miss image.
  EXPECT_EQ(flash_.LabelsOn(hud_.GetSlot(ScrumDebateHud::kOk)), (std::vector<std::string>{"fl_in", "fl_in"}));
  EXPECT_EQ(flash_.LabelsOn(hud_.GetSlot(ScrumDebateHud::kOk + 3)), std::vector<std::string>{"fl_in"});
  EXPECT_EQ(flash_.LabelsOn(hud_.GetSlot(ScrumDebateHud::kMiss)), std::vector<std::string>{"fl_in"});
  flash_.ClearCalls();
  Frames(7);
  EXPECT_EQ(flash_.CountCalls("SetTextureItem " + push + " 1 20"), 7);
  Frame();
  EXPECT_TRUE(flash_.HasCall("SetTextureItem " + push + " 1 19"));
  // A minute without a press: the button's wait label.
  flash_.ClearCalls();
  Frames(60);
  EXPECT_EQ(flash_.LabelsOn(hud_.GetSlot(ScrumDebateHud::kPush)), std::vector<std::string>{"fl_wait"});
  hud_.SetPushButton(-1);
  EXPECT_EQ(hud_.GetPushButton(), -1);
  hud_.SetPushButton(7);  // no such button
  EXPECT_EQ(hud_.GetPushButton(), -1);
  EXPECT_EQ(ScrumDebateHud::PushImage(3, 3, true), 30);
  EXPECT_EQ(ScrumDebateHud::PushImage(4, 0, false), -1);
}

TEST_F(ScrumDebateHudTest, DataOutsideTheTablesIsRefusedOrLeftOut) {
  struct Case {
    const char* name;
    int32_t rows, statements, position_row, position;
    bool bound;
  };
  const Case cases[] = {
      {"no rows", 0, 0, -1, 0, false},
      {"eleven rows", 11, 22, -1, 0, false},
      {"negative rows", -3, 0, -1, 0, false},
      {"more statements than two a row", 4, 9, -1, 0, false},
      {"a place past the rows", 4, 8, 2, 4, false},
      {"a negative place", 4, 8, 1, -1, false},
      {"two answers in one place", 4, 8, 3, 0, false},
      {"ten rows", 10, 20, -1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrumHudData data;
    data.rows = static_cast<int8_t>(c.rows);
    data.statements = static_cast<uint8_t>(c.statements);
    for (int32_t i = 0; i < ScrumHudData::kRows; ++i) data.initial_positions[i] = static_cast<int16_t>(i);
    if (c.position_row >= 0) data.initial_positions[c.position_row] = static_cast<int16_t>(c.position);
    ScrumDebateHud hud(flash_, host_);
    const char* error = hud.BindData(&data);
    EXPECT_EQ(error == nullptr, c.bound) << (error != nullptr ? error : "");
  }
  // Speakers outside 0-15 get no portrait and touch nothing.
  data_.speakers[1] = 16;
  data_.speakers[2] = -5;
  Open();
  for (int32_t c = 0; c < ScrumDebateHud::kCharacters; ++c)
    EXPECT_EQ(hud_.IsSpeakerNeeded(1, c), c == 5 || c == 7 || c == 9) << c;
  // An unbound HUD takes commands and frames without reading data.
  ScrumDebateHud unbound(flash_, host_);
  EXPECT_NE(unbound.BindData(nullptr), nullptr);
  for (int32_t n = 0; n <= 24; ++n) unbound.Command(n);
  for (int32_t i = 0; i < 50; ++i) unbound.Update();
}

// Each case: the skill, row 0's answered flag, and what row 0's and row 1's
// left plates show (the large plate's key for row 0, the small one's for row 1).
TEST_F(ScrumDebateHudTest, HiddenLeftStatements) {
  const struct {
    const char* name;
    bool head_start;
    int32_t answered;
    const char* row0;
  } cases[] = {
      {"hidden until answered", false, 0, "???"},
      {"answered", false, 1, "claim 0"},
      {"the skill shows the first", true, 0, "claim 0"},
  };
  const auto key = [](const char* name) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "#%08x", KtStringHash(name));
    return std::string(hex);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    data_ = FourRows();
    data_.left_texts[0] = u"claim 0";
    data_.left_texts[1] = u"claim 1";
    data_.right_texts[1] = u"answer 1";
    data_.progress[ScrumHudData::kAnswered] = c.answered;
    host_.skills.clear();
    if (c.head_start) host_.skills.insert("HEAD_START_PUNCH");
    hud_.Release();
    flash_.ClearCalls();
    Open();
    Frame();
    const std::string row0 = std::to_string(hud_.GetSlot(ScrumDebateHud::kLeftPlate));
    const std::string row1 = std::to_string(hud_.GetSlot(ScrumDebateHud::kLeftPlate + 1));
    const std::string right1 = std::to_string(hud_.GetSlot(ScrumDebateHud::kRightPlate + 1));
    EXPECT_EQ(flash_.LastCall("SetDictionaryText " + row0 + " " + key("assert_l_000") + " "),
              "\"" + std::string(c.row0) + "\"");
    EXPECT_EQ(flash_.LastCall("SetDictionaryText " + row1 + " " + key("assert_l_001") + " "), "\"???\"");
    EXPECT_TRUE(flash_.HasCall("RemoveDictionaryText " + row1 + " " + key("assert_l_000")));
    EXPECT_EQ(flash_.LastCall("SetDictionaryText " + right1 + " " + key("assert_r_001") + " "), "\"answer 1\"");
  }
}

// The plates stand at the row places counted from the first in play; while
// the right team speaks the plates below the top step aside to 200 and back.
TEST_F(ScrumDebateHudTest, PlatesStandAtTheRowPlacesAndStepAside) {
  Open();
  const auto right = [&](int32_t row) { return "SetPosition " + std::to_string(hud_.GetSlot(11 + row)) + " "; };
  const auto left = [&](int32_t row) { return "SetPosition " + std::to_string(hud_.GetSlot(1 + row)) + " "; };
  Frame();
  EXPECT_EQ(flash_.LastCall(right(0)), "0 0");
  EXPECT_EQ(flash_.LastCall(right(2)), "128 -200");
  EXPECT_EQ(flash_.LastCall(right(3)), "256 -300");
  EXPECT_EQ(flash_.LastCall(left(3)), "-256 -300");
  data_.progress[ScrumHudData::kStep] = 1;
  Frames(25);
  EXPECT_EQ(flash_.LastCall(right(0)), "0 0");  // the top stays
  EXPECT_EQ(flash_.LastCall(right(1)), "200 -160");
  data_.progress[ScrumHudData::kStep] = 2;
  hud_.Command(13);
  hud_.Command(15);
  Frames(25);
  // One answer used: the top is place 1, row 1's plate at the first place,
  // back from its step aside; left row 1 leads the left column.
  EXPECT_EQ(flash_.LastCall(right(1)), "0 0");
  EXPECT_EQ(flash_.LastCall(right(3)), "128 -200");
  EXPECT_EQ(flash_.LastCall(left(1)), "-0 0");
  float lx, y, rx;
  ScrumDebateHud::RowPlace(12, &lx, &y, &rx);  // past the table: its last row
  EXPECT_FLOAT_EQ(y, -900.0f);
}

TEST_F(ScrumDebateHudTest, CloseReleasesPlayersAndPackages) {
  Open();
  hud_.Command(1);
  Frames(2);
  EXPECT_EQ(hud_.GetState(), ScrumDebateHud::kOff);
  EXPECT_TRUE(host_.requested.empty());
  for (int32_t p = 0; p < ScrumDebateHud::kPlayers; ++p) EXPECT_EQ(hud_.GetSlot(p), -1);
}

}  // namespace
