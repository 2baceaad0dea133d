// The trial skills read the save's equipped list at every query: one table
// of every skill, each equipped alone and then taken off again.
#include "trial/trial_skills.h"

#include <gtest/gtest.h>

#include "save/save_skills.h"
#include "save/save_table_fixture.h"
#include "tables/trial_tables.h"

namespace {

struct Skill {
  const char* name;
  int32_t (*query)();
  int32_t equipped, not_equipped;
};

constexpr Skill kSkills[] = {
    {"RIGHT_BRAIN", SkillConcentrationCost, 35, 50},
    {"DELUSION", SkillConcentrationBonus, 2, 0},
    {"BED_MAKING", SkillConcentrationRecovery, 25, 20},
    {"WHITE_LIE", SkillLieCost, 3, 7},
    {"SWAP_LIMIT", HasSwapLimitSkill, 1, 0},
    {"ZERO_DISTANCE_SHOOTING", HasZeroDistanceSkill, 1, 0},
    {"TRIGER_HAPPY", HasTriggerHappySkill, 1, 0},
    {"MURDER_SMASH", HasMurderSmashSkill, 1, 0},
    {"DOUTANUKI", HasDoutanukiSkill, 1, 0},
    {"SILENT_VOICE", HasSilentVoiceSkill, 1, 0},
    {"DUET", HasDuetSkill, 1, 0},
    {"GRENADE", HasGrenadeSkill, 1, 0},
    {"MACHINE_GUN", HasMachineGunSkill, 1, 0},
    {"SHOTGUN", HasShotgunSkill, 1, 0},
    {"THE_POWER_OF_LIFE_OR_DEATH", HasLifeOrDeathSkill, 1, 0},
    {"ONES_MINDS_EYE", HasMindsEyeSkill, 1, 0},
    {"ROBOT_EYE", HasRobotEyeSkill, 1, 0},
    {"PARANORMAL", HasParanormalSkill, 1, 0},
};

class TrialSkillsTest : public q7test::SaveTableTest {
 protected:
  void SetUp() override {
    SaveTableTest::SetUp();
    Rows rows;
    int32_t save_no = 1;
    for (const Skill& skill : kSkills) rows.emplace_back(skill.name, save_no++);
    rows.emplace_back("TRIGGER_HAPPY", save_no);  // the usual spelling is another skill
    Load(SkillTable::Get(resident_), 2, rows);
  }
};

TEST_F(TrialSkillsTest, EachQueryFollowsItsSkillFromTheNextCallOn) {
  SaveSkills::SetSkillEquipped("TRIGGER_HAPPY", 1);
  for (const Skill& skill : kSkills) {
    SCOPED_TRACE(skill.name);
    EXPECT_EQ(skill.query(), skill.not_equipped);
    SaveSkills::SetSkillEquipped(skill.name, 1);
    EXPECT_EQ(skill.query(), skill.equipped);
    for (const Skill& other : kSkills) {
      if (&other != &skill) {
        EXPECT_EQ(other.query(), other.not_equipped) << other.name;
      }
    }
    SaveSkills::SetSkillEquipped(skill.name, 0);
    EXPECT_EQ(skill.query(), skill.not_equipped);
  }
}

}  // namespace
