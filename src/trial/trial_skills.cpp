#include "trial/trial_skills.h"

#include "save/save_skills.h"

namespace {

int32_t Equipped(const char* skill) { return SaveSkills::IsSkillEquipped(skill) != 0 ? 1 : 0; }
int32_t Valued(const char* skill, int32_t equipped, int32_t otherwise) {
  return Equipped(skill) != 0 ? equipped : otherwise;
}

}  // namespace

int32_t SkillConcentrationCost() { return Valued("RIGHT_BRAIN", 35, 50); }
int32_t SkillConcentrationBonus() { return Valued("DELUSION", 2, 0); }
int32_t SkillConcentrationRecovery() { return Valued("BED_MAKING", 25, 20); }
int32_t SkillLieCost() { return Valued("WHITE_LIE", 3, 7); }
int32_t HasSwapLimitSkill() { return Equipped("SWAP_LIMIT"); }
int32_t HasZeroDistanceSkill() { return Equipped("ZERO_DISTANCE_SHOOTING"); }
// The skill table spells it so.
int32_t HasTriggerHappySkill() { return Equipped("TRIGER_HAPPY"); }
int32_t HasMurderSmashSkill() { return Equipped("MURDER_SMASH"); }
int32_t HasDoutanukiSkill() { return Equipped("DOUTANUKI"); }
int32_t HasSilentVoiceSkill() { return Equipped("SILENT_VOICE"); }
int32_t HasDuetSkill() { return Equipped("DUET"); }
int32_t HasGrenadeSkill() { return Equipped("GRENADE"); }
int32_t HasMachineGunSkill() { return Equipped("MACHINE_GUN"); }
int32_t HasShotgunSkill() { return Equipped("SHOTGUN"); }
int32_t HasLifeOrDeathSkill() { return Equipped("THE_POWER_OF_LIFE_OR_DEATH"); }
int32_t HasMindsEyeSkill() { return Equipped("ONES_MINDS_EYE"); }
int32_t HasRobotEyeSkill() { return Equipped("ROBOT_EYE"); }
int32_t HasParanormalSkill() { return Equipped("PARANORMAL"); }
