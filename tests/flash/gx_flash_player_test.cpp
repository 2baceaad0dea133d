// The flash player without a movie: its defaults, the release protocol, the
// view of each layer, the listener list, and the two draws: which one draws
// a player, and the 2D transform and 3D world matrix they compute.
#include "flash/gx_flash_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flash/game_flash.h"
#include "flash/game_flash_draw_services.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_math.h"

namespace {

// p x M for a point of the player's local space (row vectors, 16 floats).
KtVector Transform(const float* m, float x, float y, float z) {
  return KtVector{x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                  x * m[2] + y * m[6] + z * m[10] + m[14], 1.0f};
}

TEST(GxFlashPlayerTest, StartsWithItsDefaults) {
  GxFlashPlayer player(nullptr, nullptr, 17, nullptr);
  EXPECT_EQ(player.GetMagic(), 0x12345678u);
  EXPECT_EQ(player.GetSlotIndex(), 17);
  EXPECT_STREQ(player.GetName(), "Name Unknown");
  const float position[4] = {0, 0, 0, 1}, scale[4] = {1, 1, 1, 0}, zero[4] = {0, 0, 0, 0}, one[4] = {1, 1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(player.position[i], position[i]);
    EXPECT_EQ(player.scale[i], scale[i]);
    EXPECT_EQ(player.rotation[i], zero[i]);
    EXPECT_EQ(player.position3d[i], position[i]);
    EXPECT_EQ(player.scale3d[i], scale[i]);
    EXPECT_EQ(player.angles3d[i], zero[i]);
    EXPECT_EQ(player.color[i], one[i]);
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(player.GetWorldMatrix()[i], i % 5 == 0 ? 1.0f : 0.0f);
  EXPECT_EQ(player.use_3d_transform, 0);
  EXPECT_EQ(player.priority, 0);
  EXPECT_EQ(player.visible, 1);
  EXPECT_EQ(player.active, 1);
  EXPECT_EQ(player.paused, 0);
  EXPECT_EQ(player.layer, -1);
  EXPECT_EQ(player.mask_threshold, 1);
  EXPECT_EQ(player.draw_3d, 0);
  EXPECT_EQ(player.depth_test, 1);
  EXPECT_EQ(player.no_3d_transform, 0);
  EXPECT_EQ(player.billboard, 0);
  EXPECT_EQ(player.ruby_switch, 0);
  EXPECT_EQ(player.ruby_scale, 0.5f);
  EXPECT_EQ(player.clip_mask_mode, 0);
  EXPECT_FALSE(player.IsReleased());
  EXPECT_EQ(player.GetSoundRingPosition(), 0);
  for (int i = 0; i < GxFlashPlayer::kSoundRingSize; ++i) EXPECT_EQ(player.GetSoundHandle(i), -1);
  EXPECT_EQ(player.GetActionCallback(), nullptr);
  EXPECT_EQ(player.GetActionUserData(), 0u);
  EXPECT_EQ(player.GetClipMaskState()->texture, nullptr);
  // No movie: no texture table, no timeline, and the shortcuts answer nothing.
  EXPECT_EQ(player.GetTextureCount(), 0);
  EXPECT_EQ(player.GetTextureEntry(0), nullptr);
  EXPECT_EQ(player.GetTextureSource(0).kind, -1);
  EXPECT_EQ(player.GetMainTimeline(), nullptr);
  EXPECT_EQ(player.GetCurrentFrame(), 0);
  EXPECT_FALSE(player.GotoLabelNameNow("fl_in"));
  EXPECT_EQ(player.FindChildByName("any"), nullptr);
  EXPECT_EQ(player.GetOverride(1), nullptr);

  // A name is kept up to 99 characters.
  const std::string long_name(150, 'n');
  GxFlashPlayer named(nullptr, nullptr, 0, long_name.c_str());
  EXPECT_EQ(std::string(named.GetName()), long_name.substr(0, 99));
}

TEST(GxFlashPlayerTest, AReleasedPlayerIsFreedAfterAnUpdateAndADrawOrFiveUpdates) {
  struct Case {
    int updates, draws;
    bool ready;
  };
  const Case cases[] = {{0, 0, false}, {1, 0, false}, {0, 3, false}, {1, 1, true},
                        {4, 0, false}, {5, 0, true},  {2, 1, true}};
  for (const Case& c : cases) {
    GxFlashPlayer player(nullptr, nullptr, 0, "released");
    EXPECT_FALSE(player.IsReadyToFree());
    player.Update();  // before the release nothing counts
    GameFlash::Draw(&player, nullptr, 0.0f);
    player.Release();
    EXPECT_TRUE(player.IsReleased());
    for (int i = 0; i < c.updates; ++i) player.Update();
    for (int i = 0; i < c.draws; ++i) GameFlash::Draw(&player, nullptr, 0.0f);
    player.Release();  // a second release changes nothing
    EXPECT_EQ(player.GetUpdatesSinceRelease(), c.updates);
    EXPECT_EQ(player.GetDrawsSinceRelease(), c.draws);
    EXPECT_EQ(player.IsReadyToFree(), c.ready) << c.updates << " updates, " << c.draws << " draws";
  }
}

TEST(GxFlashPlayerTest, LayersBelongToViews) {
  class Shell : public GameFlashDrawServices {
    int32_t GetCurrentViewIndex() override { return 2; }
  } shell;
  GameSetFlashDrawServices(&shell);
  const int cases[][2] = {{0, 0},  {1, 1},  {2, 2},  {10, 0}, {11, 1}, {12, 2}, {20, 0}, {21, 1}, {22, 2},
                          {30, 2}, {31, 2}, {32, 2}, {-1, 0}, {-2, 0}, {3, 0},  {13, 0}, {33, 0}};
  GxFlashPlayer player(nullptr, nullptr, 0, "views");
  for (const auto& c : cases) {
    player.layer = c[0];
    EXPECT_EQ(player.GetViewIndex(), c[1]) << "layer " << c[0];
  }
  GameSetFlashDrawServices(nullptr);
  player.layer = 31;
  EXPECT_EQ(player.GetViewIndex(), 0);
}

TEST(GxFlashPlayerTest, ListenersAttachOnceAndLeaveWhenDestroyed) {
  struct Counting : GxFlashPlayerEventListener {
    void OnTextCreated(GxFlashPlayer*, GxFlashTextObject*) override { ++texts; }
    int texts = 0;
  };
  GxFlashPlayer player(nullptr, nullptr, 0, "listeners");
  Counting a, b;
  EXPECT_TRUE(player.AddListener(&a));
  EXPECT_FALSE(player.AddListener(&a));
  {
    Counting c;
    EXPECT_TRUE(player.AddListener(&c));
    EXPECT_TRUE(player.AddListener(&b));
    EXPECT_EQ(player.GetListenerCount(), 3);
  }
  EXPECT_EQ(player.GetListenerCount(), 2);
  player.ForEachListener([&](GxFlashPlayerEventListener* l) { l->OnTextCreated(&player, nullptr); });
  EXPECT_EQ(a.texts, 1);
  EXPECT_EQ(b.texts, 1);
  EXPECT_TRUE(player.RemoveListener(&a));
  EXPECT_FALSE(player.RemoveListener(&a));
  EXPECT_EQ(a.GetHolder(), nullptr);
  EXPECT_EQ(b.GetHolder(), &player);
  {
    // A listener that outlives its player is simply detached.
    Counting late;
    {
      GxFlashPlayer gone(nullptr, nullptr, 1, "gone");
      gone.AddListener(&late);
    }
    EXPECT_EQ(late.GetHolder(), nullptr);
  }
}

// Draws with an environment bound to the test thread.
class GameFlashDrawTest : public testing::Test {
 protected:
  void SetUp() override {
    env_.BeginFrame();
    KtGraphicBindThread(&env_, &packet_, 0);
  }
  void TearDown() override {
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    env_.EndFrame();
  }

  KtDynamicPacketServer pool_{1 << 20};
  KtDynamicPacket packet_{"main", 0x10000};
  KtEnv env_{"main", &packet_};
};

TEST_F(GameFlashDrawTest, EachDrawTakesOnlyThePlayersOfItsKind) {
  Kt2Texture* const stale_mask = reinterpret_cast<Kt2Texture*>(0x10);
  for (int32_t draw_3d : {0, 1}) {
    SCOPED_TRACE(draw_3d);
    GxFlashPlayer player(nullptr, nullptr, 0, "kind");
    player.draw_3d = draw_3d;
    player.position[0] = 250.0f;  // a 3D draw would put it into the world matrix
    const int32_t depth = env_.state_depth();

    player.GetClipMaskState()->texture = stale_mask;
    GameFlash::Draw(&player, env_.root(), 0.0f);
    EXPECT_EQ(player.GetClipMaskState()->texture == nullptr, draw_3d == 0);
    EXPECT_EQ(player.GetWorldMatrix()[12], 0.0f);

    player.GetClipMaskState()->texture = stale_mask;
    GameFlash::Draw3D(&player, env_.root(), 0.0f);
    EXPECT_EQ(player.GetClipMaskState()->texture == nullptr, draw_3d == 1);
    EXPECT_EQ(player.GetWorldMatrix()[12], draw_3d == 1 ? 250.0f : 0.0f);
    EXPECT_EQ(env_.state_depth(), depth);  // every push popped

    // Released, only the draw of its kind counts.
    player.Release();
    GameFlash::Draw(&player, env_.root(), 0.0f);
    GameFlash::Draw(&player, env_.root(), 0.0f);
    GameFlash::Draw3D(&player, env_.root(), 0.0f);
    EXPECT_EQ(player.GetDrawsSinceRelease(), draw_3d == 1 ? 1 : 2);
  }
}

TEST_F(GameFlashDrawTest, HiddenOrInactive3DPlayersKeepTheirWorldMatrix) {
  for (int hidden : {0, 1}) {
    GxFlashPlayer player(nullptr, nullptr, 0, "hidden");
    player.draw_3d = 1;
    player.position[0] = 5.0f;
    (hidden == 1 ? player.visible : player.active) = 0;
    GameFlash::Draw3D(&player, env_.root(), 0.0f);
    EXPECT_EQ(player.GetWorldMatrix()[12], 0.0f);
    player.visible = player.active = 1;
    player.paused = 1;  // paused players are drawn
    GameFlash::Draw3D(&player, env_.root(), 0.0f);
    EXPECT_EQ(player.GetWorldMatrix()[12], 5.0f);
  }
}

TEST(GameFlashTransformTest, TwoDimensionalRotationsFlipAndTurn) {
  struct Case {
    float rx, ry, rz, sx, sy;
    float a, b, c, d;
  };
  const Case cases[] = {
      {0, 0, 0, 1, 1, 1, 0, 0, 1},      {60, 0, 0, 1, 1, 0.5f, 0, 0, 1},  // rotation x 60 halves the width
      {90, 0, 0, 1, 1, 0, 0, 0, 1},                                       // rotation x 90 collapses it
      {-60, 0, 0, 1, 1, 0.5f, 0, 0, 1},                                   // wrapped to 300
      {0, 60, 0, 1, 1, 1, 0, 0, 0.5f},                                    // rotation y foreshortens the height
      {0, 0, 90, 1, 1, 0, 1, -1, 0},                                      // z turns
      {0, 0, 450, 2, 3, 0, 2, -3, 0},                                     // wrapped, with the scale
      {0, 0, 180, 1, 1, -1, 0, 0, -1},
  };
  for (const Case& c : cases) {
    GxFlashPlayer player(nullptr, nullptr, 0, "2d");
    player.rotation[0] = c.rx;
    player.rotation[1] = c.ry;
    player.rotation[2] = c.rz;
    player.scale[0] = c.sx;
    player.scale[1] = c.sy;
    player.position[0] = 960.0f;
    player.position[1] = 540.0f;
    float t[6];
    GameFlash::Compute2DTransform(player, t);
    const float expected[6] = {c.a, c.b, c.c, c.d, 960.0f, 540.0f};
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(t[i], expected[i], 1e-5f) << c.rx << " " << c.ry << " " << c.rz << " [" << i << "]";
  }
}

TEST(GameFlashTransformTest, ThreeDimensionalPlayersUseWorldUnitsAndTurnHalfWithTheTransform) {
  GxFlashPlayer player(nullptr, nullptr, 0, "3d");
  float w[16];
  // 100 flash units are one world unit; flash y points down; the position is in world units.
  player.position[0] = 1.0f;
  player.position[1] = 2.0f;
  player.position[2] = 3.0f;
  GameFlash::Compute3DWorldMatrix(player, nullptr, w);
  KtVector p = Transform(w, 100.0f, 50.0f, 0.0f);
  EXPECT_NEAR(p.x, 2.0f, 1e-5f);
  EXPECT_NEAR(p.y, 1.5f, 1e-5f);
  EXPECT_NEAR(p.z, 3.0f, 1e-5f);

  // The 3D transform with angle y 0 turns the player half a turn about y:
  // flash x runs along world -x, and the 3D placement moves and scales it.
  player.position[0] = player.position[1] = player.position[2] = 0.0f;
  player.use_3d_transform = 1;
  player.position3d[0] = 10.0f;
  player.scale3d[0] = player.scale3d[1] = player.scale3d[2] = 2.0f;
  GameFlash::Compute3DWorldMatrix(player, nullptr, w);
  p = Transform(w, 100.0f, 0.0f, 0.0f);
  EXPECT_NEAR(p.x, 10.0f - 2.0f, 1e-4f);
  EXPECT_NEAR(p.y, 0.0f, 1e-4f);
  EXPECT_NEAR(p.z, 0.0f, 1e-4f);
  // Angle y 180 undoes the half turn.
  player.angles3d[1] = 180.0f;
  GameFlash::Compute3DWorldMatrix(player, nullptr, w);
  EXPECT_NEAR(Transform(w, 100.0f, 0.0f, 0.0f).x, 12.0f, 1e-4f);
  // "No 3D transform" switches the placement off again.
  player.no_3d_transform = 1;
  GameFlash::Compute3DWorldMatrix(player, nullptr, w);
  EXPECT_NEAR(Transform(w, 100.0f, 0.0f, 0.0f).x, 1.0f, 1e-5f);
}

TEST(GameFlashTransformTest, BillboardsFaceTheCamera) {
  GxFlashPlayer player(nullptr, nullptr, 0, "billboard");
  player.billboard = 1;
  player.rotation[2] = 45.0f;  // ignored by billboards
  // A camera looking along world +x: its view matrix maps +x to view +z.
  KtMatrix view;
  const KtVector eye{0, 0, 0, 1}, target{1, 0, 0, 1}, up{0, 1, 0, 0};
  MatrixLookAt(&view, &eye, &target, &up);
  float w[16];
  GameFlash::Compute3DWorldMatrix(player, &view.m[0][0], w);
  // The player's normal (local +z) points along the camera's direction, and
  // its x axis stays level.
  const KtVector n = Transform(w, 0.0f, 0.0f, 100.0f);
  EXPECT_NEAR(n.x, 1.0f, 1e-4f);
  EXPECT_NEAR(n.y, 0.0f, 1e-4f);
  EXPECT_NEAR(n.z, 0.0f, 1e-4f);
  EXPECT_NEAR(Transform(w, 100.0f, 0.0f, 0.0f).y, 0.0f, 1e-4f);
}

}  // namespace
