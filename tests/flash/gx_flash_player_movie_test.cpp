// The flash player over small movies built byte by byte: what it builds from
// the file, advancing by labels with the URL actions reaching its callback
// (replayed frames marked, the sound action ignoring them), inactive and
// paused players, and what the two draws hand down the display tree: the
// parameters and the render state each of its objects draws with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flash/flash_sound_action.h"
#include "flash/game_flash.h"
#include "flash/game_flash_draw_params.h"
#include "flash/game_flash_draw_services.h"
#include "flash/game_flash_layer.h"
#include "flash/game_flash_resource.h"
#include "flash/game_flash_sprite.h"
#include "flash/game_flash_sprite_timeline.h"
#include "flash/game_flash_timeline.h"
#include "flash/gx_flash_player.h"
#include "graphics/draw_state_tables.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "kernel/dynamic_packet.h"
#include "support/flash_file_builder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace gx_flash_player_movie_test {

namespace {

using namespace q7test;
// The writers' own types of these names are at global scope too.
using q7test::FlashColorTransform;
using q7test::FlashFrame;
using q7test::FlashMatrix;
using q7test::FlashQuad;
using q7test::FlashSignedBits;
using q7test::FlashTag;
using q7test::FlashTimeline;

constexpr uint8_t kShape = 3;
constexpr uint8_t kSprite = 5;

// What one stand-in object saw when it was drawn.
struct DrawSeen {
  GameFlashDrawParams params;
  bool depth_write = false;
  bool depth_test = false;
  bool stencil = false;
  uint32_t stencil_reference = 0;
};

// A displayed object that records its draws (the player makes these in place
// of shape objects, so that the test sees exactly what the player hands down).
class RecordingObject : public GameFlashLayerObject {
 public:
  explicit RecordingObject(std::vector<DrawSeen>* seen) : seen_(seen) {}
  void Reset() override {
    GameFlashLayerObject::Reset();
    delete this;  // made for one placement, like a repository's objects
  }
  void Draw(KtPassNode*, const GameFlashDrawParams* params, float) override {
    DrawSeen s;
    if (params != nullptr) s.params = *params;
    const KtRenderState* state = KtEnv::GetCurrent()->state();
    const platform::GpuDepthStencilDesc desc = KtDrawDepthStencilDesc(*state->pipeline->fixed);
    s.depth_write = desc.depth_write;
    s.depth_test = desc.depth_enable;
    s.stencil = desc.stencil_enable;
    s.stencil_reference = KtDrawStencilRef(*state->pipeline->fixed);
    seen_->push_back(s);
  }

 private:
  std::vector<DrawSeen>* seen_;
};

class RecordingPlayer : public GxFlashPlayer {
 public:
  using GxFlashPlayer::GxFlashPlayer;
  GameFlashLayerObject* CreateShapeObject(GameFlashTimeline*, const char*, uint16_t, const GameFlashMatrix*,
                                          const GameFlashColorTransform*, bool) override {
    ++shapes_made;
    return new RecordingObject(&seen);
  }
  std::vector<DrawSeen> seen;
  int shapes_made = 0;
};

// Frames: 0 "fl_in" places a shape and plays an effect, 1 plays music,
// 2 "fl_wait" stops; a sprite "btn" (one frame, a URL action) sits at depth 2 from frame 0.
std::vector<uint8_t> Movie() {
  FlashFileBuilder builder;
  builder.SetTextureCount(2);
  builder.AddShape({FlashQuad{}});
  builder.AddPlace(0);
  FlashTimeline sprite;
  sprite.character_id = 1;
  sprite.frames = {{"", {FlashDoAction(FlashActions().GetUrl("JINGLE", "jingle_btn").Stop()), FlashShowFrame()}}};
  builder.AddSprite(sprite);
  FlashTimeline main;
  FlashPlace2 shape;
  shape.depth = 1;
  shape.kind = kShape;
  shape.id = 0;
  shape.matrix = FlashTranslate(10.0f, 20.0f);
  FlashPlace2 button;
  button.depth = 2;
  button.kind = kSprite;
  button.id = 1;
  button.name = "btn";
  main.frames = {
      {"fl_in",
       {FlashPlaceObject2(shape), FlashPlaceObject2(button), FlashDoAction(FlashActions().GetUrl("SE", "se_in")),
        FlashShowFrame()}},
      {"", {FlashDoAction(FlashActions().GetUrl("BGM:bgm_a", "")), FlashShowFrame()}},
      {"fl_wait", {FlashDoAction(FlashActions().Stop()), FlashShowFrame()}},
  };
  builder.AddMain(main);
  return builder.Build();
}

// Records every sound call as one line.
class RecordingSoundCalls : public FlashSoundCalls {
 public:
  int32_t PlaySe(const char* cue, float) override {
    calls.push_back("SE " + std::string(cue));
    return 40 + static_cast<int32_t>(calls.size());
  }
  void PlayJingle(const char* cue, float) override { calls.push_back("JINGLE " + std::string(cue)); }
  void PlayBgm(const char* cue, float, int32_t, int32_t) override { calls.push_back("BGM " + std::string(cue)); }
  void StopSeByHandle(int32_t handle) override { calls.push_back("stop " + std::to_string(handle)); }
  std::vector<std::string> calls;
};

class FlashPlayerMovieTest : public testing::Test {
 protected:
  void SetUp() override {
    image_ = Movie();
    resource_.reset(GameFlashResource::Create(image_.data(), image_.size(), "movie"));
    ASSERT_NE(resource_, nullptr);
    FlashSetSoundCalls(&sound_);
  }
  void TearDown() override { FlashSetSoundCalls(nullptr); }

  // A player as the manager sets one up: the sound action, stopped at frame 0, advance 0.
  std::unique_ptr<RecordingPlayer> MakePlayer() {
    auto player = std::make_unique<RecordingPlayer>(resource_.get(), nullptr, 4, "movie");
    player->SetActionCallback(&FlashSoundAction, 0);
    player->SetAdvance(0.0f);
    player->Stop();
    return player;
  }
  static void Step(GxFlashPlayer* player, float advance = 1.0f) {
    player->SetAdvance(advance);
    player->Update();
  }

  std::vector<uint8_t> image_;
  std::unique_ptr<GameFlashResource> resource_;
  RecordingSoundCalls sound_;
};

using Calls = std::vector<std::string>;

TEST_F(FlashPlayerMovieTest, IsBuiltFromTheFlashData) {
  auto player = MakePlayer();
  EXPECT_EQ(player->GetTextureCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(player->GetTextureEntry(i), nullptr);
    EXPECT_EQ(player->GetTextureSource(i).kind, -1);
  }
  ASSERT_NE(player->GetMainTimeline(), nullptr);
  ASSERT_NE(player->GetSpritePool(), nullptr);
  EXPECT_EQ(player->GetSpritePool()->GetCount(), 1u);
  EXPECT_EQ(player->GetFrameCount(), 4);  // three frames and the end frame
  // Stopped at frame 0 with nothing displayed until the first goto.
  Step(player.get());
  EXPECT_EQ(player->shapes_made, 0);
  EXPECT_EQ(player->GetCurrentFrame(), 0);

  Kt2Texture* const texture = reinterpret_cast<Kt2Texture*>(0x40);
  player->SetTextureEntry(1, texture);
  player->SetTextureEntry(2, texture);  // beyond the table: ignored
  player->SetTextureSource(0, 3, 7);
  EXPECT_EQ(player->GetTextureEntry(1), texture);
  EXPECT_EQ(player->GetTextureEntry(2), nullptr);
  EXPECT_EQ(player->GetTextureSource(0).kind, 3);
  EXPECT_EQ(player->GetTextureSource(0).index, 7);
  EXPECT_EQ(player->GetTextureSourceTable()[0][1], 7);
}

TEST_F(FlashPlayerMovieTest, AGotoReplaysSilentlyAndPlaysOnWithSounds) {
  auto player = MakePlayer();
  // Straight to "fl_wait": frames 0 and 1 are replayed without their sounds; the
  // sprite placed on the way runs its own frame (not replayed), so its jingle plays.
  ASSERT_TRUE(player->GotoLabelNameNow("fl_wait"));
  Step(player.get());
  EXPECT_EQ(sound_.calls, Calls{"JINGLE jingle_btn"});
  EXPECT_EQ(player->GetCurrentFrame(), 2);
  EXPECT_EQ(player->shapes_made, 1);
  ASSERT_NE(player->FindChildByName("btn"), nullptr);
  EXPECT_EQ(player->FindChildByName("nope"), nullptr);
  EXPECT_TRUE(player->GetMainTimeline()->IsTimelineStopped());

  // From "fl_in": the effect, then the music a frame later, then the stop.
  sound_.calls.clear();
  ASSERT_TRUE(player->GotoLabelNameNow("fl_in"));
  Step(player.get());
  EXPECT_EQ(sound_.calls, (Calls{"SE se_in", "JINGLE jingle_btn"}));
  EXPECT_EQ(player->GetSoundHandle(0), 41);
  Step(player.get());
  EXPECT_EQ(sound_.calls.back(), "BGM bgm_a");
  Step(player.get());
  Step(player.get());
  EXPECT_EQ(player->GetCurrentFrame(), 2);
  EXPECT_EQ(sound_.calls.size(), 3u);
  EXPECT_FALSE(player->GotoLabelNameNow("no_such_label"));
}

TEST_F(FlashPlayerMovieTest, CallbacksSeeReplayedActionsMarked) {
  auto player = MakePlayer();
  static std::vector<std::string> seen;
  seen.clear();
  player->SetActionCallback(
      [](GxFlashPlayer*, const GxFlashActionRequest* r, uint64_t) -> int32_t {
        seen.push_back(std::string(r->url) + (r->seeking ? " (replayed)" : ""));
        return 1;
      },
      0);
  player->SetFrame(2);
  Step(player.get());
  EXPECT_EQ(seen, (Calls{"SE (replayed)", "JINGLE", "BGM:bgm_a (replayed)"}));
}

TEST_F(FlashPlayerMovieTest, InactiveAndPausedPlayersKeepTheirFrame) {
  auto player = MakePlayer();
  ASSERT_TRUE(player->GotoLabelNameNow("fl_in"));
  Step(player.get());  // runs frame 0 and steps onto frame 1
  ASSERT_EQ(player->GetCurrentFrame(), 1);
  for (int which = 0; which < 2; ++which) {
    (which == 0 ? player->active : player->paused) = which == 0 ? 0 : 1;
    Step(player.get());
    EXPECT_EQ(player->GetCurrentFrame(), 1);
    player->active = 1;
    player->paused = 0;
  }
  EXPECT_EQ(sound_.calls.size(), 2u);  // frame 1's music not yet played
  Step(player.get());
  EXPECT_EQ(player->GetCurrentFrame(), 2);
  // A reset empties the display and stops it at frame 0.
  GameFlash::Reset(player.get());
  EXPECT_EQ(player->GetCurrentFrame(), 0);
  EXPECT_TRUE(player->GetMainTimeline()->IsTimelineStopped());
  const GameFlashDepthEntry* entry = player->GetMainTimeline()->GetLayer().GetEntry(0);
  EXPECT_TRUE(entry == nullptr || entry->shape == nullptr);
}

TEST_F(FlashPlayerMovieTest, TheDestructorStopsTheEffectsOfItsRing) {
  {
    auto player = MakePlayer();
    ASSERT_TRUE(player->GotoLabelNameNow("fl_in"));
    Step(player.get());
    sound_.calls.clear();
  }
  EXPECT_EQ(sound_.calls, Calls{"stop 41"});
}

class FlashPlayerMovieDrawTest : public FlashPlayerMovieTest {
 protected:
  void SetUp() override {
    FlashPlayerMovieTest::SetUp();
    env_.BeginFrame();
    KtGraphicBindThread(&env_, &packet_, 0);
  }
  void TearDown() override {
    KtGraphicBindThread(nullptr, nullptr, kKtGraphicNoSlot);
    env_.EndFrame();
    FlashPlayerMovieTest::TearDown();
  }
  // A player showing "fl_in".
  std::unique_ptr<RecordingPlayer> Showing() {
    auto player = MakePlayer();
    EXPECT_TRUE(player->GotoLabelNameNow("fl_in"));
    Step(player.get());
    return player;
  }

  KtDynamicPacketServer pool_{1 << 20};
  KtDynamicPacket packet_{"main", 0x10000};
  KtEnv env_{"main", &packet_};
};

TEST_F(FlashPlayerMovieDrawTest, TwoDimensionalDrawsHandDownThePlayersPlacement) {
  auto player = Showing();
  player->position[0] = 100.0f;
  player->position[1] = 50.0f;
  player->scale[0] = 2.0f;
  player->color[3] = 0.5f;
  player->ruby_switch = 1;
  player->ruby_scale = 0.25f;
  GameFlash::Draw3D(player.get(), env_.root(), 0.0f);
  EXPECT_TRUE(player->seen.empty());
  GameFlash::Draw(player.get(), env_.root(), 0.0f);
  ASSERT_EQ(player->seen.size(), 1u);
  const DrawSeen& s = player->seen[0];
  EXPECT_EQ(s.params.flags & kGameFlashDraw3D, 0u);
  EXPECT_FLOAT_EQ(s.params.transform[0][0], 2.0f);
  EXPECT_FLOAT_EQ(s.params.transform[2][0], 100.0f);
  EXPECT_FLOAT_EQ(s.params.transform[2][1], 50.0f);
  EXPECT_FLOAT_EQ(s.params.color_multiply[3], 0.5f);
  EXPECT_EQ(s.params.ruby, 1);
  EXPECT_FLOAT_EQ(s.params.ruby_scale, 0.25f);
  EXPECT_FALSE(s.depth_test);
  EXPECT_FALSE(s.depth_write);
  EXPECT_FALSE(s.stencil);

  // The stencil of the player's view, from the shell.
  class Shell : public GameFlashDrawServices {
    int32_t GetViewStencilSwitch(int32_t view) override { return view == 1 ? 1 : 0; }
    int32_t GetViewStencilReference(int32_t view) override { return view == 1 ? 5 : 0; }
  } shell;
  GameSetFlashDrawServices(&shell);
  player->layer = 11;
  GameFlash::Draw(player.get(), env_.root(), 0.0f);
  GameSetFlashDrawServices(nullptr);
  ASSERT_EQ(player->seen.size(), 2u);
  EXPECT_TRUE(player->seen[1].stencil);
  EXPECT_EQ(player->seen[1].stencil_reference, 5u);
  player->seen.resize(1);
  // Hidden or inactive: nothing drawn.
  player->visible = 0;
  GameFlash::Draw(player.get(), env_.root(), 0.0f);
  player->visible = 1;
  player->active = 0;
  GameFlash::Draw(player.get(), env_.root(), 0.0f);
  EXPECT_EQ(player->seen.size(), 1u);
}

TEST_F(FlashPlayerMovieDrawTest, ThreeDimensionalDrawsWriteDepthOnlyOnTheirLayers) {
  struct Case {
    int32_t layer;
    int32_t depth_test;
    bool depth_write;
  };
  const Case cases[] = {{21, 1, true}, {11, 1, false}, {32, 0, true}, {-1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    auto player = Showing();
    player->draw_3d = 1;
    player->layer = c.layer;
    player->depth_test = c.depth_test;
    GameFlash::Draw(player.get(), env_.root(), 0.0f);
    EXPECT_TRUE(player->seen.empty());
    GameFlash::Draw3D(player.get(), env_.root(), 0.0f);
    ASSERT_EQ(player->seen.size(), 1u);
    const DrawSeen& s = player->seen[0];
    EXPECT_NE(s.params.flags & kGameFlashDraw3D, 0u);
    EXPECT_EQ(s.depth_write, c.depth_write);
    EXPECT_EQ(s.depth_test, c.depth_test != 0);
  }
}

TEST_F(FlashPlayerMovieDrawTest, ShapesOfTheMovieRecordOnlyInTheDrawOfTheirKind) {
  for (int32_t draw_3d : {0, 1}) {
    SCOPED_TRACE(draw_3d);
    GxFlashPlayer player(resource_.get(), nullptr, 0, "shapes");
    player.SetActionCallback(&FlashSoundAction, 0);
    ASSERT_TRUE(player.GotoLabelNameNow("fl_in"));
    player.SetAdvance(1.0f);
    player.Update();
    player.draw_3d = draw_3d;
    const int32_t before = env_.commands().count;
    GameFlash::Draw(&player, env_.root(), 0.0f);
    const int32_t after_2d = env_.commands().count;
    GameFlash::Draw3D(&player, env_.root(), 0.0f);
    const int32_t after_3d = env_.commands().count;
    EXPECT_EQ(after_2d > before, draw_3d == 0);
    EXPECT_EQ(after_3d > after_2d, draw_3d == 1);
  }
}

}  // namespace

}  // namespace gx_flash_player_movie_test
