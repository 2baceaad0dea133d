// The sound action of flash movies: which URL and target make which call of
// the sound manager (recorded by a fake), the handle ring of the player, and
// actions of replayed frames ignored.
#include "flash/flash_sound_action.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records every call as one line; effects get handles 100, 101, ...
class RecordingSoundCalls : public FlashSoundCalls {
 public:
  int32_t PlaySe(const char* cue, float volume) override {
    Log("PlaySe " + std::string(cue) + " " + std::to_string(volume));
    return next_handle++;
  }
  void StopAllSe() override { Log("StopAllSe"); }
  void PlayJingle(const char* cue, float volume) override {
    Log("PlayJingle " + std::string(cue) + " " + std::to_string(volume));
  }
  void PlayVoice(const char* cue, float volume) override {
    Log("PlayVoice " + std::string(cue) + " " + std::to_string(volume));
  }
  void StopAllVoices() override { Log("StopAllVoices"); }
  void PlayBgm(const char* cue, float volume, int32_t fade, int32_t flag) override {
    Log("PlayBgm " + std::string(cue) + " " + std::to_string(volume) + " " + std::to_string(fade) + " " +
        std::to_string(flag));
  }
  void StopBgm(int32_t fade) override { Log("StopBgm " + std::to_string(fade)); }
  void StopSeByHandle(int32_t handle) override { Log("StopSeByHandle " + std::to_string(handle)); }

  void Log(const std::string& line) { calls.push_back(line); }
  std::vector<std::string> calls;
  int32_t next_handle = 100;
};

class FlashSoundActionTest : public testing::Test {
 protected:
  void SetUp() override { FlashSetSoundCalls(&sound_); }
  void TearDown() override { FlashSetSoundCalls(nullptr); }
  // The calls one action makes.
  std::vector<std::string> Run(const char* url, const char* target, int32_t seeking = 0) {
    sound_.calls.clear();
    const GxFlashActionRequest request{url, target, seeking};
    EXPECT_EQ(FlashSoundAction(&player_, &request), 1);
    return sound_.calls;
  }

  RecordingSoundCalls sound_;
  GxFlashPlayer player_{nullptr, nullptr, 3, "sound"};
};

using Calls = std::vector<std::string>;

TEST_F(FlashSoundActionTest, UrlsAndTargetsMakeTheSoundCalls) {
  struct Case {
    const char* url;
    const char* target;
    Calls calls;
  };
  const Case cases[] = {
      {"SE", "se_click", {"PlaySe se_click 1.000000"}},
      {"SE", "999", {"StopAllSe"}},
      {"JINGLE", "jingle_win", {"PlayJingle jingle_win 1.000000"}},
      {"JINGLE", "999", {"PlayJingle 999 1.000000"}},  // no stop-all for jingles
      {"VOICE", "voice_01", {"PlayVoice voice_01 1.000000"}},
      {"VOICE", "999", {"StopAllVoices"}},
      {"BGM", "bgm_title", {"PlayBgm bgm_title 1.000000 0 0"}},
      {"BGM", "999", {"StopBgm 60"}},
      // KIND:NAME, whatever the target.
      {"SE:se_open", "_level0", {"PlaySe se_open 1.000000"}},
      {"SE:999", "se_click", {"StopAllSe"}},
      {"JINGLE:jingle_lose", "", {"PlayJingle jingle_lose 1.000000"}},
      {"VOICE:999", "voice_01", {"StopAllVoices"}},
      {"BGM:999", "bgm_title", {"StopBgm 60"}},
      {"BGM:bgm_night", nullptr, {"PlayBgm bgm_night 1.000000 0 0"}},
      {"SE:a:b", "", {"PlaySe a:b 1.000000"}},  // the name is everything after the first colon
      // Exact and case-sensitive; unknown kinds do nothing.
      {"se", "se_click", {}},
      {"Se:se_click", "", {}},
      {"SOUND:se_click", "", {}},
      {"SE ", "se_click", {}},
      {"SEX", "se_click", {}},
      {"http://example.invalid/", "_blank", {}},
      {"", "se_click", {}},
      {"SE", nullptr, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.url, c.target), c.calls) << c.url << " / " << (c.target != nullptr ? c.target : "(null)");
  }
}

TEST_F(FlashSoundActionTest, KindAndNameAreCutToTheirSizes) {
  // A kind longer than 15 characters is cut and so never matches; names keep 63.
  EXPECT_EQ(Run("SEEEEEEEEEEEEEEEEEEEE:se", ""), Calls{});
  const std::string name(80, 'n');
  EXPECT_EQ(Run(("SE:" + name).c_str(), ""), Calls{"PlaySe " + name.substr(0, 63) + " 1.000000"});
}

TEST_F(FlashSoundActionTest, ReplayedFramesAndMissingRequestsPlayNothing) {
  EXPECT_EQ(Run("SE", "se_click", 1), Calls{});
  EXPECT_EQ(Run("BGM:999", "", 1), Calls{});
  sound_.calls.clear();
  EXPECT_EQ(FlashSoundAction(&player_, nullptr), 1);
  EXPECT_EQ(sound_.calls, Calls{});
  EXPECT_EQ(player_.GetSoundHandle(0), -1);
}

TEST_F(FlashSoundActionTest, TheRingKeepsTheLastTenEffectsAndStopsThemWithThePlayer) {
  {
    GxFlashPlayer player(nullptr, nullptr, 0, "ring");
    const GxFlashActionRequest request{"SE", "se_tick", 0};
    for (int i = 0; i < 11; ++i) FlashSoundAction(&player, &request);
    // The eleventh effect (handle 110) overwrote the first (100).
    EXPECT_EQ(player.GetSoundHandle(0), 110);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(player.GetSoundHandle(i), 100 + i);
    EXPECT_EQ(player.GetSoundRingPosition(), 1);
    // Stops and other kinds do not touch the ring.
    const GxFlashActionRequest stop{"SE", "999", 0};
    const GxFlashActionRequest voice{"VOICE", "v", 0};
    FlashSoundAction(&player, &stop);
    FlashSoundAction(&player, &voice);
    EXPECT_EQ(player.GetSoundRingPosition(), 1);
    sound_.calls.clear();
  }
  Calls stops;
  stops.push_back("StopSeByHandle 110");
  for (int i = 1; i < 10; ++i) stops.push_back("StopSeByHandle " + std::to_string(100 + i));
  EXPECT_EQ(sound_.calls, stops);
}

TEST_F(FlashSoundActionTest, AnEffectThatDidNotStartLeavesTheRing) {
  class Silent : public RecordingSoundCalls {
    int32_t PlaySe(const char*, float) override { return 0; }
  } silent;
  FlashSetSoundCalls(&silent);
  const GxFlashActionRequest request{"SE", "se_missing", 0};
  FlashSoundAction(&player_, &request);
  EXPECT_EQ(player_.GetSoundRingPosition(), 0);
  EXPECT_EQ(player_.GetSoundHandle(0), -1);
  FlashSetSoundCalls(&sound_);
}

TEST_F(FlashSoundActionTest, ThePlayerCallsItsCallbackWithItsUserData) {
  static GxFlashPlayer* seen_player;
  static uint64_t seen_data;
  static const GxFlashActionRequest* seen_request;
  const GxFlashActionRequest request{"SE", "se_click", 0};
  EXPECT_EQ(player_.CallAction(&request), 1);  // no callback: 1, nothing played
  EXPECT_EQ(sound_.calls, Calls{});
  player_.SetActionCallback(
      [](GxFlashPlayer* player, const GxFlashActionRequest* r, uint64_t data) -> int32_t {
        seen_player = player;
        seen_request = r;
        seen_data = data;
        return 7;
      },
      0x1234567890ull);
  EXPECT_EQ(player_.CallAction(&request), 7);
  EXPECT_EQ(seen_player, &player_);
  EXPECT_EQ(seen_request, &request);
  EXPECT_EQ(seen_data, 0x1234567890ull);
  player_.SetActionCallback(&FlashSoundAction, 0);
  EXPECT_EQ(player_.CallAction(&request), 1);
  EXPECT_EQ(sound_.calls, Calls{"PlaySe se_click 1.000000"});
  EXPECT_EQ(player_.GetSoundHandle(0), 100);
}

}  // namespace
