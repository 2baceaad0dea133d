// The anagram from banner to result on a fake host: tables written by the
// data-table writer, flash players recorded, buttons scripted frame by frame.
// Letters are caught by moving the right one under the cursor (the screen
// centre).
#include "trial_minigames/anagram_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/holding_poster.h"
#include "support/log_capture.h"
#include "support/recording_flash_slots.h"
#include "writers/dat_writer.h"

namespace {

std::vector<uint8_t> Table(const std::string& text) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText(text, &image, &error)) << error;
  return image;
}

// Stage "stage000": 30 s, warning 10 s, damage 1000/2000/3000, 3 kinds, 3
// items, spot threshold 3000 (normal), opening 1000, running 10 a frame.
const char kStage[] =
    "ラベル:LABEL\tプレイ時間[秒]:u16\t警告時間[秒]:u16\t解答ミスダメージ:u16[3]\t[1]\t[2]\t同時出現種類数:u16\t"
    "同時出現個数:u16\t解答文章データ:ASCII\t問題文章テキスト番号:u16\t移動速度:f32[3]\t[1]\t[2]\t背景:ASCII\t"
    "文字回転鏡像許可:s16[3]\t[1]\t[2]\tスポット開始に必要な精神力:u16[3]\t[1]\t[2]\t"
    "スポット開始で消費する精神力:u16[3]\t[1]\t[2]\tスポット継続で消費する精神力:u16[3]\t[1]\t[2]\n"
    "stage000\t30\t10\t1000\t2000\t3000\t3\t3\tanswer000.dat\t0\t0\t0\t0\tbg_test\t0\t0\t0\t"
    "3000\t3000\t3000\t1000\t1000\t1000\t10\t10\t10\n";
const char kAnswer[] =
    "文字:UTF16\t表示前:UTF16\tX_Offset:u16\tパラメータ:ASCII\n"
    "T\tT\t0\t\nE\tE\t100\t\nA\tA\t200\tgrimbaul\n";
const char kSpot[] =
    "ラベル:LABEL\t最小半径[dot]:u16\t最大半径[dot]:u16\t初期速度[dot/s]:f32\tしぼむ速度[dot/s]:f32\n"
    "スキルなし\t0\t500\t600\t600\nスキルあり\t100\t700\t900\t900\n";

std::string SeventeenLetters() {
  std::string text = "文字:UTF16\t表示前:UTF16\tX_Offset:u16\tパラメータ:ASCII\n";
  for (int i = 0; i < 17; ++i) text += std::string(1, char('A' + i)) + "\t" + char('A' + i) + "\t0\t\n";
  return text;
}

class AnagramFakeHost final : public AnagramHost {
 public:
  AnagramFakeHost() {
    files["anagram.dat"] = Table(kStage);
    files["answer000.dat"] = Table(kAnswer);
    files["spot.dat"] = Table(kSpot);
  }
  FlashSlots& GetFlash() override { return flash; }
  bool IsDecideHeld() override { return decide; }
  bool IsConcentrationHeld() override { return rb; }
  bool IsCancelHeld() override { return cancel; }
  bool IsCatchTrigger() override { return catch_trigger; }
  bool IsHelpTrigger() override { return help; }
  bool IsMinigameSkipOn() override { return skip; }
  void Vibrate(const char* pattern) override { vibrations.push_back(pattern); }
  uint32_t GetVoice() override { return voice; }
  uint32_t GetVoiceMax() override { return 10000; }
  void SetVoice(uint32_t value) override { voice = value; }
  uint32_t GetConcentration() override { return concentration; }
  uint32_t GetConcentrationMax() override { return 10000; }
  void SetConcentration(uint32_t value) override { concentration = value; }
  int32_t GetFirstDifficulty() override { return first_difficulty; }
  int32_t GetSecondDifficulty() override { return second_difficulty; }
  bool IsSkillEquipped(const char* label) override { return skills.count(label) != 0; }
  int32_t GetSkillDelta(const char* label) override { return skills.count(label) != 0 ? skills[label] : 0; }
  void WriteResult(const AnagramResult& r) override { results.push_back(r); }
  bool InstallFont(const char*) override { return true; }
  void RequestPackage(const char* path) override { requested.insert(path); }
  bool IsPackageLoaded(const char* path) override { return requested.count(path) != 0; }
  bool IsPackageFailed(const char* path) override { return failing.count(path) != 0; }
  const void* GetPackageFile(const char*, const char* name, size_t* size) override {
    const auto found = files.find(name);
    *size = found != files.end() ? found->second.size() : 0;
    return found != files.end() ? found->second.data() : nullptr;
  }
  void PostSe(const char* cue) override { cues.push_back(cue); }
  void PostStopSe(const char* cue) override { cues.push_back(std::string("stop ") + cue); }

  RecordingFlashSlots flash;
  std::map<std::string, std::vector<uint8_t>> files;
  std::set<std::string> requested, failing;
  std::map<std::string, int32_t> skills;
  std::vector<std::string> cues, vibrations;
  std::vector<AnagramResult> results;
  uint32_t voice = 10000, concentration = 0;
  int32_t first_difficulty = 1, second_difficulty = 1;
  bool decide = false, rb = false, cancel = false, catch_trigger = false, help = false, skip = false;
};

class AnagramGameTest : public testing::Test {
 protected:
  void SetUp() override { KtSetWindowCommandPoster(&poster_); }
  void TearDown() override { KtSetWindowCommandPoster(nullptr); }

  // Frames until the game reaches `state` (or ends); false when it does not within `limit`.
  bool RunUntil(AnagramGame& game, int32_t state, int32_t limit = 2000) {
    for (int32_t i = 0; i < limit; ++i) {
      if (game.GetState() == state) return true;
      const bool going = game.Frame();
      poster_.RunAll();
      poster_.Clear();
      if (!going) return game.GetState() == state;
    }
    return false;
  }
  void Frame(AnagramGame& game) {
    game.Frame();
    poster_.RunAll();
    poster_.Clear();
  }
  // Puts the floating letter `letter` under the cursor and the others far away.
  void Offer(AnagramGame& game, char16_t letter) {
    AnagramItemPool& pool = game.GetPool();
    bool placed = false;
    for (uint32_t i = 0; i < pool.GetItemCount(); ++i) {
      AnagramItemEntry& e = *pool.GetEntry(i);
      if (!placed && pool.IsFloating(i) && e.character == letter) {
        e.x = e.y = 0.0f;
        placed = true;
      } else {
        e.x = 600.0f + 150.0f * float(i);
        e.y = 300.0f;
      }
      e.vx = e.vy = e.speed = 0.0f;
    }
    if (!placed) {  // make one
      for (uint32_t i = 0; i < pool.GetItemCount(); ++i) {
        if (!pool.IsFloating(i)) continue;
        AnagramItemEntry& e = *pool.GetEntry(i);
        e.character = letter;
        e.x = e.y = 0.0f;
        break;
      }
    }
  }
  void Catch(AnagramGame& game, char16_t letter) {
    Offer(game, letter);
    host_.catch_trigger = true;
    Frame(game);
    host_.catch_trigger = false;
  }

  q7test::HoldingPoster poster_;
  AnagramFakeHost host_;
};

TEST_F(AnagramGameTest, AWonGameFillsEverySlotAndWritesItsResult) {
  AnagramGame game(host_, "stage000", false);
  ASSERT_TRUE(RunUntil(game, AnagramGame::kNormal));
  EXPECT_EQ(game.GetLettersToFind(), 3u);
  for (char16_t letter : {u'T', u'E', u'A'}) {
    Catch(game, letter);
    ASSERT_EQ(game.GetState(), AnagramGame::kChecking) << char(letter);
    ASSERT_TRUE(RunUntil(game, letter == u'A' ? AnagramGame::kSolved : AnagramGame::kNormal, 100)) << char(letter);
  }
  EXPECT_EQ(game.GetLettersFound(), 3u);
  EXPECT_EQ(host_.vibrations, (std::vector<std::string>{"An_Seikai", "An_Seikai", "An_kansei"}));
  const float time_left = game.GetTimeLeft();
  ASSERT_TRUE(RunUntil(game, AnagramGame::kEnded));
  EXPECT_FALSE(game.HasFailed());
  ASSERT_EQ(host_.results.size(), 1u);
  EXPECT_EQ(host_.results[0].kind, 3);
  EXPECT_EQ(host_.results[0].initial_time, 1800u);
  EXPECT_EQ(host_.results[0].time_left, uint32_t(time_left));
  EXPECT_EQ(host_.results[0].tenths, uint32_t(std::ceil(time_left * 10.0 / 60.0)));
}

TEST_F(AnagramGameTest, AWrongLetterCostsVoiceAndAnEmptyGaugeLosesWithoutAResult) {
  host_.skills["VIABILITY"] = 50;  // half the table's 2000 on normal
  AnagramGame game(host_, "stage000", true);
  ASSERT_TRUE(RunUntil(game, AnagramGame::kNormal));
  Catch(game, u'E');
  ASSERT_TRUE(RunUntil(game, AnagramGame::kNormal, 100));
  EXPECT_EQ(host_.voice, 9000u);
  host_.voice = 500;
  Catch(game, u'E');
  ASSERT_TRUE(RunUntil(game, AnagramGame::kGameOver, 100));
  EXPECT_EQ(host_.voice, 0u) << "clamped at 0";
  ASSERT_TRUE(RunUntil(game, AnagramGame::kEnded));
  EXPECT_TRUE(game.HasFailed());
  EXPECT_STREQ(game.GetError(), "") << "a fair loss is no broken data";
  EXPECT_TRUE(host_.results.empty());
}

TEST_F(AnagramGameTest, ConcentrationModeNeedsMoreThan2000AndCostsItAtOnce) {
  struct Case {
    uint32_t concentration;
    int32_t state;
  };
  // The frame's refill (20) comes first: 1980 reaches exactly 2000, not above it.
  const Case cases[] = {{1980, AnagramGame::kNormal}, {1981, AnagramGame::kConcentration}};
  for (const Case& c : cases) {
    // The last case's game went with its release commands unrun: they name
    // its pool, which is gone.
    poster_.Clear();
    AnagramFakeHost host;
    AnagramGame game(host, "stage000", false);
    for (int i = 0; i < 2000 && game.GetState() != AnagramGame::kNormal; ++i) {
      game.Frame();
      poster_.RunAll();
      poster_.Clear();
    }
    ASSERT_EQ(game.GetState(), AnagramGame::kNormal);
    host.concentration = c.concentration;
    host.rb = true;
    game.Frame();
    EXPECT_EQ(game.GetState(), c.state) << c.concentration;
    if (c.state == AnagramGame::kConcentration) {
      EXPECT_EQ(host.concentration, c.concentration + 20 - 2000);
    }
  }
}

TEST_F(AnagramGameTest, TheSpotOpensWithEnoughConcentrationAndBlocksCatching) {
  AnagramGame game(host_, "stage000", false);
  ASSERT_TRUE(RunUntil(game, AnagramGame::kNormal));
  host_.concentration = 2000;
  host_.decide = true;
  Catch(game, u'T');
  EXPECT_EQ(game.GetState(), AnagramGame::kChecking) << "below the threshold decide changes nothing";
  ASSERT_TRUE(RunUntil(game, AnagramGame::kNormal, 100));
  host_.concentration = 5000;
  Catch(game, u'E');
  EXPECT_EQ(game.GetState(), AnagramGame::kSpot) << "the spot opened; no catch on that frame";
  EXPECT_EQ(game.GetLettersFound(), 1u);
  Catch(game, u'E');
  EXPECT_EQ(game.GetState(), AnagramGame::kSpot) << "no catch while the spot is open";
  EXPECT_TRUE(game.GetSpot().IsShown());
  host_.decide = false;
  Frame(game);
  EXPECT_EQ(game.GetState(), AnagramGame::kNormal);
}

TEST_F(AnagramGameTest, CancelDoublesTheTimeAndTimeUpClosesTheSpotAndLoses) {
  AnagramGame game(host_, "stage000", true);
  ASSERT_TRUE(RunUntil(game, AnagramGame::kNormal));
  const float before = game.GetTimeLeft();
  host_.cancel = true;
  Frame(game);
  EXPECT_FLOAT_EQ(game.GetTimeLeft(), before - 2.0f);
  host_.cancel = false;
  Frame(game);
  EXPECT_FLOAT_EQ(game.GetTimeLeft(), before - 3.0f);

  // The mascot item, once caught, stays caught whatever the end.
  Catch(game, u'\0');
  EXPECT_EQ(game.GetState(), AnagramGame::kMascotPause);
  EXPECT_TRUE(game.WasMascotCaught());
  ASSERT_TRUE(RunUntil(game, AnagramGame::kNormal, 100));

  host_.concentration = 10000;
  host_.decide = true;
  Frame(game);
  ASSERT_EQ(game.GetState(), AnagramGame::kSpot);
  ASSERT_TRUE(RunUntil(game, AnagramGame::kTimeUp, 3000));
  EXPECT_EQ(game.GetSpot().GetSpotState(), CatchSpotHolder::kClosing) << "the spot closes before the time-up";
  ASSERT_TRUE(RunUntil(game, AnagramGame::kEnded));
  EXPECT_TRUE(game.HasFailed());
  EXPECT_TRUE(game.WasMascotCaught());
  EXPECT_TRUE(host_.results.empty());
}

TEST_F(AnagramGameTest, InitialAPlacesTheFirstLetterBeforePlay) {
  host_.skills["INITIAL_A"] = 0;
  AnagramGame game(host_, "stage000", false);
  ASSERT_TRUE(RunUntil(game, AnagramGame::kFirstLetter));
  ASSERT_TRUE(RunUntil(game, AnagramGame::kReveal, 100));
  EXPECT_EQ(game.GetLettersFound(), 1u);
  EXPECT_EQ(game.GetPool().GetAnswerPosition(), 1u);
}

TEST_F(AnagramGameTest, TheSkipEndsAsAWinWithTheTimeLeft) {
  host_.skip = true;
  AnagramGame game(host_, "stage000", false);
  ASSERT_TRUE(RunUntil(game, AnagramGame::kNormal));
  host_.help = true;
  Frame(game);
  EXPECT_EQ(game.GetState(), AnagramGame::kCutIn);
  ASSERT_TRUE(RunUntil(game, AnagramGame::kEnded));
  EXPECT_FALSE(game.HasFailed());
  EXPECT_EQ(host_.results.size(), 1u);
}

TEST_F(AnagramGameTest, DataTheGameCannotRunOnEndsItAsALossWithALogLine) {
  struct Case {
    const char* what;
    const char* file;
    std::string text;
    const char* stage;
    bool package_fails;
    int32_t first_difficulty = 1, second_difficulty = 1;
  };
  const Case cases[] = {
      {"unknown stage", nullptr, "", "stage999", false},
      {"no answer file", "answer000.dat", "", "stage000", false},
      {"no spot rows", "spot.dat", "ラベル:LABEL\n", "stage000", false},
      {"answer without letters", "answer000.dat", "文字:UTF16\t表示前:UTF16\nT\t\n", "stage000", false},
      {"the package fails", nullptr, "", "stage000", true},
      {"17 letters for 16 slots", "answer000.dat", SeventeenLetters(), "stage000", false},
      {"first difficulty 3", nullptr, "", "stage000", false, 3, 1},
      {"second difficulty -1", nullptr, "", "stage000", false, 1, -1},
  };
  for (const Case& c : cases) {
    AnagramFakeHost host;
    if (c.file != nullptr) {
      if (c.text.empty()) {
        host.files.erase(c.file);
      } else {
        host.files[c.file] = Table(c.text);
      }
    }
    if (c.package_fails) host.failing.insert("minigame/anagram/anagram_US.KTC");
    host.first_difficulty = c.first_difficulty;
    host.second_difficulty = c.second_difficulty;
    std::string log;
    bool ended = false;
    log = q7test::CaptureLog(KtLogLevel::kError, [&] {
      AnagramGame game(host, c.stage, false);
      for (int i = 0; i < 50 && !ended; ++i) {
        ended = !game.Frame();
        poster_.RunAll();
        poster_.Clear();
      }
      EXPECT_TRUE(game.HasFailed()) << c.what;
      EXPECT_STRNE(game.GetError(), "") << c.what << ": the line the story ends on";
    });
    EXPECT_TRUE(ended) << c.what;
    EXPECT_NE(log.find("anagram"), std::string::npos) << c.what << ": " << log;
    EXPECT_TRUE(host.results.empty()) << c.what;
  }
}

// Skill changes are signed: a cut below -100 % leaves no time and no damage
// instead of wrapping to a huge unsigned value.
TEST_F(AnagramGameTest, NegativeSkillChangesClampAtZero) {
  {
    host_.skills["VIABILITY"] = -150;
    AnagramGame game(host_, "stage000", true);
    ASSERT_TRUE(RunUntil(game, AnagramGame::kNormal));
    host_.voice = 5000;
    Catch(game, u'E');
    ASSERT_TRUE(RunUntil(game, AnagramGame::kNormal, 100));
    EXPECT_EQ(host_.voice, 5000u) << "a negative damage neither costs nor heals";
  }
  // The first game went with its release commands unrun: they name its pool,
  // which is gone.
  poster_.Clear();
  host_.skills.clear();
  host_.skills["PONDER"] = -50;
  AnagramGame game(host_, "stage000", true);
  ASSERT_TRUE(RunUntil(game, AnagramGame::kTimeUp, 500)) << "no time at all: it runs out at once";
  EXPECT_EQ(game.GetTimeLeft(), 0.0f);
}

}  // namespace
