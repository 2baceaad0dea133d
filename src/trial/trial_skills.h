#pragma once
// The trial skills: one query per skill that changes a trial rule, turning
// "equipped in the save" into the value the rule uses. Callers ask every time
// they need the value, so a skill equipped between two frames counts from the
// next query on.
#include <cstdint>

int32_t SkillConcentrationCost();      // gauge taken per frame while concentrating: 35 or 50
int32_t SkillConcentrationBonus();     // added per frame while concentrating: 2 or 0
int32_t SkillConcentrationRecovery();  // regained per frame (times the play speed): 25 or 20
int32_t SkillLieCost();                // turning a bullet into a lie: 3 or 7
// The skills that only switch a rule: 1 equipped, 0 not.
int32_t HasSwapLimitSkill();
int32_t HasZeroDistanceSkill();
int32_t HasTriggerHappySkill();
int32_t HasMurderSmashSkill();
int32_t HasDoutanukiSkill();
int32_t HasSilentVoiceSkill();
int32_t HasDuetSkill();
int32_t HasGrenadeSkill();
int32_t HasMachineGunSkill();
int32_t HasShotgunSkill();
int32_t HasLifeOrDeathSkill();
int32_t HasMindsEyeSkill();
int32_t HasRobotEyeSkill();
int32_t HasParanormalSkill();
