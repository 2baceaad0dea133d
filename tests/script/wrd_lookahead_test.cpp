// The forward scans of a waiting BTN: the next line's event flash is prepared
// stopped, and the characters' next animations are loaded and held, unless
// the way turns first. Each case is a small script whose BTN runs once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/wrd_lookahead.h"
#include "script_vm/wrd_interpreter.h"
#include "script_vm/wrd_opcodes.h"
#include "script_vm/wrd_script_file.h"
#include "wrd_chara_fixture.h"

namespace {

class WrdLookaheadTest : public q7test::WrdCharaTest {
 protected:
  void SetUp() override {
    WrdCharaTest::SetUp();
    flashes_ = q7test::LabelTableImage("flGull\tFLS\t6\n");
    cameras_ = q7test::LabelTableImage("camView1\tCAM\t1\n");
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelFlash, flashes_.data(), flashes_.size()));
    ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelCamera, cameras_.data(), cameras_.size()));
  }
  // The event-flash layers' names with their labels, "" when none.
  std::string Flashes() const {
    std::string out;
    for (int32_t layer = 0; layer < kWrdEventFlashCount; ++layer) {
      if (state_->flash_name[layer][0] == '\0') continue;
      out += std::string(state_->flash_name[layer]) + ":" + state_->flash_label[layer] + ":" +
             std::to_string(state_->flash_value[layer]) + ":" + std::to_string(state_->flash_priority[layer]) + " ";
    }
    return out;
  }
  std::vector<uint8_t> flashes_, cameras_;
};

constexpr const char* kFls = "FLS ev_gull_%s fl_in flGull camView1\n";

TEST_F(WrdLookaheadTest, BtnPreparesTheNextEventFlashUnlessTheWayTurnsFirst) {
  struct Case {
    const char* between;  // commands between BTN and the FLS
    const char* fls;
    const char* expected;
  };
  const Case cases[] = {
      {"", kFls, "ev_gull_US:fl_stop:6:1 "},
      {"LOC 1\nCHN chrAsha\nSE se_door vol\nMAP HARBOUR mapStartPosNon mapModeLoad\n", kFls,
       "ev_gull_US:fl_stop:6:1 "},
      {"", "FLS ev_gull fl_in_r flGull camView1\n", "ev_gull:fl_stop:6:1 "},
      {"", "FLS EV_016 fl_in flGull camView1\n", "EV_016_US:fl_stop:6:1 "},  // named as FLS names it
      {"", "FLS ev_gull_%s fl_out flGull camView1\n", ""},
      {"", "FLS ev_gull_%s fl_wait flGull camView1\n", ""},
      // Each command after which the flow may go elsewhere ends the scan.
      {"IFF flgA == on\n", kFls, ""},
      {"IFW wkA == 1\n", kFls, ""},
      {"SWI wkA\n", kFls, ""},
      {"CAS 1\n", kFls, ""},
      {"MOD modChoice 2 0 0\n", kFls, ""},
      {"HUM x\n", kFls, ""},
      {"Chk Choice1\n", kFls, ""},
      {"FIL chap0/other lab_Top\n", kFls, ""},
      {"END\n", kFls, ""},
      {"SUB chap0/other lab_Top\n", kFls, ""},
      {"RTS\n", kFls, ""},
      {"JMP lab_Top\n", kFls, ""},
      {"MOV film MoviePlay\n", kFls, ""},
      {"JMN 1\n", kFls, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.between) + c.fls);
    for (int32_t layer = 0; layer < kWrdEventFlashCount; ++layer) state_->flash_name[layer][0] = '\0';
    Load(std::string("BTN\n") + c.between + c.fls + "sublabel 1\nLOG\n");
    EXPECT_EQ(Run(), 2);  // BTN ends the run
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Flashes(), c.expected);
  }
}

TEST_F(WrdLookaheadTest, BtnLoadsTheNextRunOfCharacterAnimationsAndHoldsThem) {
  const int32_t asha = Ready(q7test::kAsha, 1);
  const int32_t robot = Ready(q7test::kRobot, 1);
  const int32_t hero = Ready(q7test::kHero, 301);
  struct Case {
    const char* name;
    const char* script;
    int32_t kind;
    int32_t asha, robot, hero;  // requested animations afterwards (-1: not preloaded)
  };
  const Case cases[] = {
      {"a KNM and the CHR right after it; the KNM after LOC is not reached",
       "KNM p0 p0 chrAsha anim4 fl_in\nCHR 3d chrHero anim5 x swPreload\nLOC 1\nKNM p1 p0 chrRobot anim6 fl_in\n", 1, 4,
       -1, 305},
      {"the run may start later, past other commands", "LOC 1\nCHN chrAsha\nCHR 3d chrRobot anim6 x swAnimChange\n", 1,
       -1, 6, -1},
      {"KNM takes the first table holding the name", "KNM p0 p0 chrRobot anim4 fl_in\n", 1, 4, -1, -1},
      {"a KNM without an animation word and a CHR of another keyword name none",
       "KNM p0 p0 chrAsha CamSetModeChara fl_in\nCHR 3d chrRobot anim6 x swCharaOn\nCHR 2d chrHero anim5 x swPreload\n",
       1, -1, -1, -1},
      {"MAP ends the scan", "MAP HARBOUR mapStartPosNon mapModeLoad\nKNM p0 p0 chrAsha anim4 fl_in\n", 1, -1, -1, -1},
      {"so does a turn of the way", "JMP lab_Top\nKNM p0 p0 chrAsha anim4 fl_in\n", 1, -1, -1, -1},
      {"not in the program world", "KNM p0 p0 chrAsha anim4 fl_in\n", 4, -1, -1, -1},
  };
  const std::vector<uint8_t> anims = q7test::LabelTableImage(
      "anim4\tPRM\t4\nanim5\tPRM\t5\nanim6\tPRM\t6\np0\tPRM\t0\np1\tPRM\t1\nCamSetModeChara\tPRM\t0\n"
      // A table before the character table naming chrRobot otherwise: CHR
      // reads its character in the character table only, KNM in any.
      "chrRobot\tPRM\t3\n");
  ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelBgm, anims.data(), anims.size()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t slot : {asha, robot, hero}) {
      state_->chara_anim[slot][0] = -1;
      runtime_->chara_preload_hold[slot] = 0;
    }
    state_->SetWork(WrdScriptManager::kWorkMode, static_cast<int16_t>(c.kind));
    Load(std::string("BTN\n") + c.script);
    Run();
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(state_->chara_anim[asha][0], c.asha);
    EXPECT_EQ(state_->chara_anim[robot][0], c.robot);
    EXPECT_EQ(state_->chara_anim[hero][0], c.hero);
    EXPECT_EQ(runtime_->chara_preload_hold[asha], c.asha >= 0 ? 1 : 0);
    EXPECT_EQ(runtime_->chara_preload_hold[robot], c.robot >= 0 ? 1 : 0);
  }
}

// KNS "KnmFlashSet" looks ahead the same way while the kinema's flash plays.
TEST_F(WrdLookaheadTest, KnsFlashSetLoadsTheNextKinemaAnimations) {
  manager_->CreateAdvUi(0);
  const int32_t asha = Ready(q7test::kAsha, 1);
  const std::vector<uint8_t> words = q7test::LabelTableImage("KnmFlashSet\tPRM\t0\nanim4\tPRM\t4\np0\tPRM\t0\n");
  ASSERT_TRUE(manager_->BindLabelTable(kWrdLabelParam, words.data(), words.size()));
  state_->chara_anim[asha][0] = -1;
  Load("KNS KnmFlashSet 1 0 0 0\nKNM p0 p0 chrAsha anim4 fl_in\n");
  Run();
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(state_->chara_anim[asha][0], 4);
  EXPECT_EQ(runtime_->chara_preload_hold[asha], 1);
}

TEST_F(WrdLookaheadTest, ACharacterThatIsNotReadyStopsTheAnimationScan) {
  const int32_t asha = Ready(q7test::kAsha, 1);
  const int32_t robot = Ready(q7test::kRobot, 1);
  state_->chara_anim[asha][0] = state_->chara_anim[robot][0] = -1;
  runtime_->chara_slot_state[asha] = kWrdSlotFinishing;  // on its way out
  Load("BTN\nCHR 3d chrAsha 4 x swPreload\nCHR 3d chrRobot 6 x swPreload\n");
  Run();
  EXPECT_EQ(state_->chara_anim[asha][0], -1);
  EXPECT_EQ(state_->chara_anim[robot][0], -1);
}

// The held animation waits for the command that switches to it: the slots
// must not hold the story meanwhile, or that command would never run.
TEST_F(WrdLookaheadTest, APreloadedAnimationDoesNotHoldTheStory) {
  const int32_t asha = Ready(q7test::kAsha, 1);
  Load("BTN\nCHR 3d chrAsha 4 x swAnimChange\n");
  Run();
  ASSERT_EQ(runtime_->chara_preload_hold[asha], 1);
  int32_t busy = 1;
  for (int32_t frame = 0; frame < 4; ++frame) busy = SlotFrame();
  EXPECT_EQ(busy, 0) << "held, not switching";
  EXPECT_EQ(state_->chara_anim[asha][0], 4);
  EXPECT_EQ(state_->chara_anim[asha][1], 1);
  // The command itself lets the switch go on; it completes on the slots' frames.
  state_->message_waiting = 0;
  Run();
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(runtime_->chara_preload_hold[asha], 0);
  for (int32_t frame = 0; frame < 40 && state_->chara_anim[asha][1] != 4; ++frame) SlotFrame();
  EXPECT_EQ(state_->chara_anim[asha][1], 4);
}

TEST(WrdLookaheadScan, NeverReadsPastTheCode) {
  const std::vector<uint8_t> image = q7test::AssembleWrd("LOC 1\nLOG\n");
  WrdScriptFile script;
  std::string reason;
  ASSERT_TRUE(script.Open(image.data(), image.size(), &reason)) << reason;
  WrdInterpreter in;
  in.SetScript(&script);
  in.SetPosition(script.GetCode(), 0);
  EXPECT_EQ(WrdFindAhead(&in, 0, kWrdFLS, kWrdOpcodeCount), -1);  // the code ends first
  EXPECT_EQ(WrdFindAhead(&in, 0, kWrdLOG, kWrdOpcodeCount), 4);
  EXPECT_EQ(WrdFindAhead(&in, 1000, kWrdLOC, kWrdOpcodeCount), -1);
  EXPECT_EQ(WrdArgumentAhead(&in, 4, 0), nullptr);  // LOG's word would lie past the code
  EXPECT_EQ(WrdArgumentAhead(&in, 0, -1), nullptr);
  // Code that is not the script's own is not walked (its tables would not fit).
  const std::vector<uint8_t> other = q7test::AssembleWrd("LOG\nLOC 1\n");
  WrdScriptFile other_script;
  ASSERT_TRUE(other_script.Open(other.data(), other.size(), &reason)) << reason;
  in.SetPosition(other_script.GetCode(), 0);
  EXPECT_EQ(WrdFindAhead(&in, 0, kWrdLOC, kWrdOpcodeCount), -1);
}

}  // namespace
