#include "media/pad_motor_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "text/game_font_sprite.h"
#include "text/game_font_sprite_anime.h"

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
