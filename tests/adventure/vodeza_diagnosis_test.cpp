// The diagnosis over recorded flash calls: hearts from the save's figures
// (bond and point hearts, at most ten), the cards' labels and parts, the
// introduction and the verdict by the total, the closing by cancel only, and
// what it does with no texts or a package that cannot load.
#include "adventure/vodeza_diagnosis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "support/fake_vodeza_host.h"
#include "support/recording_flash_slots.h"

namespace {

constexpr int32_t kMain = 0;
constexpr int32_t kFirstCard = 2;  // after the main flash and the card template

struct VodezaDiagnosisRig {
  RecordingFlashSlots flash;
  FakeVodezaHost host;
  VodezaSoundLog sound;
  VodezaDiagnosis screen{flash, host, sound};
  std::vector<std::u16string> texts;
  std::vector<const char16_t*> pointers;

  void Start(std::vector<std::u16string> lines) {
    texts = std::move(lines);
    pointers.clear();
    for (const std::u16string& t : texts) pointers.push_back(t.c_str());
    screen.Start(pointers.data(), static_cast<int32_t>(pointers.size()));
  }
  void Frames(int n, VodezaInput input = {}) {
    for (int i = 0; i < n; ++i) screen.Update(input);
  }
  // The last text set on the description key.
  std::string Description() const {
    std::string last;
    const std::string key = "#" + Hex(KtStringHash("sindan_setumei"));
    for (const std::string& line : flash.Calls())
      if (line.find(key) != std::string::npos) last = line.substr(line.find('"'));
    return last;
  }
  static std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", v);
    return text;
  }
};

struct HeartCase {
  const char* name;
  int32_t counter;
  uint32_t points;
  const char* in_label;
  int32_t point_parts, bond_parts, stage;
};

class VodezaDiagnosisHearts : public ::testing::TestWithParam<HeartCase> {};

TEST_P(VodezaDiagnosisHearts, TheCardShowsItsHeartsAndStage) {
  const HeartCase& c = GetParam();
  VodezaDiagnosisRig rig;
  rig.host.figures[4] = {c.counter, c.points};
  rig.Start({u"intro"});
  rig.Frames(6);
  const int32_t card = kFirstCard + 4;
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName " + std::to_string(card) + " " + c.in_label + " 1"));
  for (int32_t k = 0; k < 10; ++k) {
    char line[64];
    std::snprintf(line, sizeof(line), "SetChildTextureIndex %d p_hearts_%03d ", card, k);
    const int32_t expected = k < c.point_parts ? 19 : k < c.point_parts + c.bond_parts ? 18 : -1;
    EXPECT_EQ(rig.flash.HasCall(line + std::to_string(19)), expected == 19) << k;
    EXPECT_EQ(rig.flash.HasCall(line + std::to_string(18)), expected == 18) << k;
  }
  EXPECT_TRUE(
      rig.flash.HasCall("SetChildTextureIndex " + std::to_string(card) + " p_stage " + std::to_string(c.stage)));
  EXPECT_TRUE(rig.flash.HasCall("SetChildTextureIndex " + std::to_string(card) + " p_charaicon 5"));
  EXPECT_TRUE(rig.flash.HasCall("SetPosition " + std::to_string(card) + " 562 935"));
}

INSTANTIATE_TEST_SUITE_P(Cards, VodezaDiagnosisHearts,
                         ::testing::Values(HeartCase{"NoHeart", 1, 0, "fl_in_non", 0, 0, 20},
                                           HeartCase{"ThreeBondSixPoint", 4, 130, "fl_in_008", 6, 3, 21},
                                           HeartCase{"FiveAndFive", 6, 100, "fl_in_009", 5, 5, 22},
                                           HeartCase{"BondOnly", 3, 19, "fl_in_001", 0, 2, 20},
                                           // Twelve hearts have no parts: shown as ten, points first.
                                           HeartCase{"AboveTenShownAsTen", 5, 200, "fl_in_009", 10, 0, 21}),
                         [](const ::testing::TestParamInfo<HeartCase>& info) { return std::string(info.param.name); });

struct VerdictCase {
  int32_t total;
  const char* expected;
};

TEST(VodezaDiagnosis, TheVerdictFollowsTheIntroductionByTheTotal) {
  // Four verdicts: a step of 37.
  const VerdictCase cases[] = {{0, "\"one\""},    {37, "\"one\""},   {38, "\"two\""}, {74, "\"two\""},
                               {75, "\"three\""}, {148, "\"four\""}, {149, "\"\""},   {150, "\"\""}};
  for (const VerdictCase& c : cases) {
    VodezaDiagnosisRig rig;
    // Point hearts only, spread over the cards.
    for (int32_t i = 0, left = c.total; i < 15; ++i, left -= 10)
      rig.host.figures[i].points = static_cast<uint32_t>(std::clamp(left, 0, 10) * 20);
    rig.Start({u"intro", u"one", u"two", u"three", u"four"});
    rig.Frames(5);  // the introduction comes with the main flash's intro ended
    EXPECT_EQ(rig.screen.total(), c.total);
    EXPECT_EQ(rig.Description(), "\"intro\"") << c.total;
    rig.Frames(VodezaDiagnosis::kVerdictDelay - 1);
    EXPECT_EQ(rig.Description(), "\"intro\"") << c.total;
    rig.Frames(1);
    EXPECT_EQ(rig.Description(), c.expected) << c.total;
  }
}

TEST(VodezaDiagnosis, IntroductionOnlyLeavesTheLineEmptyAndNoTextsShowNone) {
  VodezaDiagnosisRig rig;
  rig.Start({u"intro"});
  rig.Frames(6 + VodezaDiagnosis::kVerdictDelay + 1);
  EXPECT_EQ(rig.Description(), "\"\"");

  VodezaDiagnosisRig none;
  none.screen.Start(nullptr, 3);
  none.Frames(6 + VodezaDiagnosis::kVerdictDelay + 1);
  EXPECT_EQ(none.Description(), "\"\"");
  EXPECT_EQ(none.flash.CountCalls("SetDictionaryText 0 #" + VodezaDiagnosisRig::Hex(KtStringHash("sindan_setumei")) +
                                  " \"intro"),
            0);
}

TEST(VodezaDiagnosis, AnyButtonSkipsTheCardsButOnlyCancelCloses) {
  VodezaDiagnosisRig rig;
  rig.host.figures[0] = {2, 0};
  rig.Start({u"intro"});
  rig.flash.playing.insert(kFirstCard);
  rig.Frames(6);
  EXPECT_EQ(rig.screen.state(), 7);
  VodezaInput any;
  any.any_key = true;
  any.decide = true;
  rig.Frames(1, any);
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 2 fl_wait_000 1"));
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 3 fl_wait_non 1"));
  rig.Frames(3, any);
  EXPECT_EQ(rig.screen.state(), 8);
  EXPECT_TRUE(rig.sound.cues.empty());
  VodezaInput cancel;
  cancel.cancel = true;
  rig.Frames(1, cancel);
  EXPECT_EQ(rig.sound.cues, std::vector<std::string>{"Q7_SE_004"});
  rig.Frames(1);
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 0 fl_out 1"));
  EXPECT_TRUE(rig.flash.HasCall("GotoLabelName 2 fl_out_000 1"));
  rig.Frames(1);
  EXPECT_TRUE(rig.screen.IsClosed());
  for (int32_t slot = 0; slot < kFirstCard + 15; ++slot) EXPECT_FALSE(rig.flash.IsUsed(slot)) << slot;
  EXPECT_EQ(rig.host.services, (std::vector<std::string>{"loading on", "loading off"}));
}

TEST(VodezaDiagnosis, APackageThatCannotLoadEndsTheStoryInsteadOfHoldingIt) {
  for (int32_t bad : {kMain, kFirstCard + 7}) {
    VodezaDiagnosisRig rig;
    rig.flash.failed.insert(bad);
    rig.Start({u"intro"});
    rig.Frames(4);
    EXPECT_TRUE(rig.screen.IsClosed()) << bad;
    EXPECT_EQ(rig.host.failures.size(), 1u) << bad;
    EXPECT_EQ(rig.host.services.back(), "loading off");
    for (int32_t slot = 0; slot < kFirstCard + 15; ++slot) EXPECT_FALSE(rig.flash.IsUsed(slot)) << slot;
  }
}

}  // namespace
