#include "media/pad_motor_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_fakes.h"

#include "text/game_font_sprite.h"
#include "text/game_font_sprite_anime.h"
#include "writers/dat_writer.h"

namespace {

// A started animation asks for its one vibration through the manager.
TEST(PadMotorManagerTest, PlaysRequestsAndTheFontSpriteVibration) {
  PadMotorManager* motor = PadMotorManager::Create();
  ASSERT_EQ(PadMotorManager::GetInstance(), motor);
  EXPECT_EQ(motor->Play(nullptr), 0);
  const std::string long_name(80, 'v');
  EXPECT_EQ(motor->Play(long_name.c_str()), 1);
  EXPECT_EQ(std::string(motor->GetLastPattern()), std::string(PadMotorManager::kNameSize - 1, 'v'));

  GameFontSprite sprite(0, "speak");
  GameFontSpriteAnime anime(0, &sprite);
  anime.vibrate = 1;
  anime.Start();  // no text: finished at once
  anime.playing = 1;
  anime.delay_elapsed = 0.0f;  // past its (empty) start delay: it vibrates, once
  anime.Update();
  anime.Update();
  EXPECT_EQ(motor->GetPlayCount(), 2);
  EXPECT_STREQ(motor->GetLastPattern(), "Panic_Ogoe");

  motor->SetEnabled(0);
  EXPECT_EQ(motor->Play("Seishin"), 0);
  EXPECT_EQ(motor->GetPlayCount(), 2);
  PadMotorManager::Destroy();
  EXPECT_EQ(PadMotorManager::GetInstance(), nullptr);
  anime.Start();
  anime.delay_elapsed = 0.0f;
  anime.Update();  // no manager: nothing to play
}

}  // namespace

namespace {

// Two rows of one name: the first wins; the option and the switch gate every request.
TEST(PadMotorManagerTest, PatternsPlayByNameGatedByTheOption) {
  const char* text =
      "Wait:f32\tL Power:f32\tL Sec:f32\tL Interval Sec:f32\tS Power:f32\tS Sec:f32\tS Interval Sec:f32\t"
      "L Loop:u16\tS Loop:u16\tID:LABEL\n"
      "0.5\t1\t0.25\t0.125\t0.75\t0.5\t0.0625\t2\t3\tDamage\n"
      "0\t0.5\t0\t0\t0\t0\t0\t9\t9\tDamage\n"
      "0\t0.25\t1\t0\t0\t0\t0\t1\t1\tdamage\n";
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText(text, &image, &error)) << error;
  PadMotorManager* motor = PadMotorManager::Create();
  ASSERT_TRUE(motor->LoadTable(image.data(), image.size()));
  EXPECT_FALSE(motor->table().HasMissingColumns());
  FakeOptions options;
  motor->SetOptions(&options);

  struct Case {
    const char* name;
    int32_t vibration, enabled;
    int32_t taken;
    float l_power;  // of the last started pattern; 0: none started by this request
  };
  const Case cases[] = {
      {"Damage", 1, 1, 1, 1.0f},
      {"damage", 1, 1, 1, 0.25f},  // names compare case by case
      {"Gaya", 1, 1, 1, 0.0f},     // no row: a slot is free, nothing starts
      {"Damage", 0, 1, 0, 0.0f},   // the option off
      {"Damage", 1, 0, 0, 0.0f},   // the manager switched off
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + std::to_string(c.vibration) + std::to_string(c.enabled));
    options.vibration = c.vibration;
    motor->SetEnabled(c.enabled);
    PadMotorPattern before;
    const bool had = motor->GetLastStarted(&before);
    EXPECT_EQ(motor->Play(c.name), c.taken);
    PadMotorPattern after;
    ASSERT_TRUE(motor->GetLastStarted(&after));
    if (c.l_power != 0.0f) {
      EXPECT_FLOAT_EQ(after.l_power, c.l_power);
    } else {
      ASSERT_TRUE(had);
      EXPECT_FLOAT_EQ(after.l_power, before.l_power);  // nothing new handed to a slot
    }
  }
  motor->SetEnabled(1);
  options.vibration = 1;
  motor->StopAll();
  // A running pattern holds its slot: the 21st at once finds none free.
  for (int32_t i = 0; i < PadMotorManager::kSlotCount; ++i) EXPECT_EQ(motor->Play("Damage"), 1);
  EXPECT_EQ(motor->Play("Damage"), 0);
  PadMotorPattern p;
  ASSERT_TRUE(motor->GetLastStarted(&p));
  EXPECT_FLOAT_EQ(p.wait, 0.5f);
  EXPECT_FLOAT_EQ(p.l_seconds, 0.25f);
  EXPECT_FLOAT_EQ(p.l_interval, 0.125f);
  EXPECT_EQ(p.l_loop, 2);
  EXPECT_FLOAT_EQ(p.s_power, 0.75f);
  EXPECT_FLOAT_EQ(p.s_seconds, 0.5f);
  EXPECT_FLOAT_EQ(p.s_interval, 0.0625f);
  EXPECT_EQ(p.s_loop, 3);
  motor->Update();
  PadMotorManager::Destroy();
}

}  // namespace
