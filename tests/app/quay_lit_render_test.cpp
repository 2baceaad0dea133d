// The prologue's quay lit, the whole frame: the whole game in this process,
// headless on lavapipe, over the sample game's data build. The prologue's
// first two lines pass by presses; on Veska's first line, typed out and
// waiting, the frame is compared with a golden, and three places of it are
// held to what the lights must give: the paving pale but not blown out to
// white, the two speakers lit well enough to read (not the near-black of a
// figure lit from behind by a dim fill), and the quay's near edge a stone
// front, not a dark band of the shaded seabed under the paving.
//
// What the golden shows (quay_lit, 1920 x 1080): the quay from the prologue's
// camera, the crates under the striped awning on the left, the lamp post on
// the right, the reeds and the sea beyond the kerb; Veska (blue) and Talvi
// (orange and red) in the middle, lit from the camera's side, their shadows
// falling away from the camera; the pale blue paving and its grey front over
// the water at the bottom; the status panel at the top left, the message
// window with "Veska" and her line over the lower part.
// Over it the lamp's lens flare: a white star of glare on the bulb, pale
// hexagons and a ring along the line from the bulb through the screen's middle.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "adventure/adv_message_window.h"
#include "adventure/adv_ui_manager.h"
#include "postprocess/fade_screen_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/logic_frame_pacer.h"
#include "support/golden_image.h"
#include "support/logic_frame_hold.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"
#include "world/stage/bg_model.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace quay_lit_render_test {

namespace {

namespace fs = std::filesystem;

constexpr const char16_t kVeskaLine[] = u"The lanterns went out";
// Logic frames the line is left to settle (the page icon) once its plate
// shows her name.
constexpr int kSettleFrames = 30;

enum Phase : int32_t { kToTheLine = 0, kShot = 1, kDone = 2 };

std::atomic<int32_t> g_phase{kToTheLine};
std::atomic<int> g_settle{0};
q7test::LogicFrameHold g_hold;

bool LineBegins(const char16_t* text, const char16_t* prefix) {
  if (text == nullptr) return false;
  for (; *prefix != u'\0'; ++text, ++prefix) {
    if (*text != *prefix) return false;
  }
  return true;
}

void QuayLitFrame() {
  WaitNextFrame();
  if (g_phase == kShot) return g_hold.Hold();
  if (g_phase != kToTheLine) return;
  WrdScriptManager* manager = WrdScriptManager::GetInstance();
  AdvUiManager* adv = manager != nullptr ? manager->GetAdvUi() : nullptr;
  BgModel* stage = BgModel::Peek();
  const FadeScreenManager* fade = FadeScreenManager::GetInstance();
  const bool at_line = adv != nullptr && stage != nullptr && std::string(stage->GetStageName()) == "HARBOUR" &&
                       stage->GetLoadState() == BgModel::kLoadLoaded && stage->IsVisible() &&
                       (fade == nullptr || fade->IsFading() == 0) && adv->GetMessageWindow().IsWaiting() &&
                       adv->GetMessageWindow().IsTextComplete() && adv->GetMessageWindow().GetNamePlate().IsSettled() &&
                       LineBegins(adv->GetMessageWindow().GetText(), kVeskaLine);
  if (!at_line) {
    g_settle = 0;
    return;
  }
  if (++g_settle < kSettleFrames) return;
  g_hold.Ask();
  g_phase = kShot;
}

// The mean of each channel over a rectangle of an RGBA picture.
struct Mean {
  double r = 0.0, g = 0.0, b = 0.0;
  double Luminance() const { return 0.3 * r + 0.59 * g + 0.11 * b; }
};
Mean MeanOf(const std::vector<uint8_t>& picture, int32_t width, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  Mean m;
  double n = 0.0;
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      const uint8_t* p = &picture[(size_t(y) * size_t(width) + size_t(x)) * 4];
      m.r += p[0], m.g += p[1], m.b += p[2];
      n += 1.0;
    }
  }
  m.r /= n, m.g /= n, m.b /= n;
  return m;
}

TEST(QuayLitRender, ThePavingPaleTheSpeakersReadableTheNearEdgeStone) {
  const q7test::TempFolder folder("q7_quay_lit");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  const q7test::ButtonWaitPresses presses(2);      // the two lines before, rather than auto mode's waits
  WrdScriptManager::SetFrameWait(&QuayLitFrame);
  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, "chap0/prologue_top", true);
  ASSERT_TRUE(game->started());
  game->Start();
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  if (q7test::TakeHeldPicture(game, g_hold, &picture, &width, &height)) g_phase = kDone;
  game->ShutDown();
  delete game;
  WrdScriptManager::SetFrameWait(nullptr);
  ASSERT_EQ(g_phase.load(), kDone) << "the quay never showed Veska's first line";
  ASSERT_EQ(width, 1920);
  ASSERT_EQ(height, 1080);

  // The paving right of the speakers, clear of the lamp's pool: pale, not white.
  const Mean paving = MeanOf(picture, width, 1150, 700, 1300, 760);
  EXPECT_LT(paving.r, 235.0);
  EXPECT_LT(paving.g, 235.0);
  EXPECT_LT(paving.b, 235.0);
  EXPECT_GT(paving.Luminance(), 120.0);
  // The speakers' torsos and Veska's face, which their idle barely moves.
  struct Patch {
    const char* what;
    int32_t x0, y0, x1, y1;
    double least;
  };
  const Patch speakers[] = {{"Veska's torso", 820, 460, 880, 560, 55.0},
                            {"Veska's face", 835, 410, 865, 440, 85.0},
                            {"Talvi's torso", 1040, 480, 1100, 560, 90.0}};
  for (const Patch& p : speakers) {
    SCOPED_TRACE(p.what);
    EXPECT_GT(MeanOf(picture, width, p.x0, p.y0, p.x1, p.y1).Luminance(), p.least);
  }
  // Under the paving's near edge, left of the message window: the quay's
  // grey stone front, not the teal-black of the seabed in the paving's shade.
  const Mean front = MeanOf(picture, width, 20, 922, 150, 948);
  EXPECT_GT(front.r, 60.0);

  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 4;
  // The lamp's sign swings and the reeds sway with the frames drawn; the
  // speakers idle from the frame their packages loaded on; the gull flies;
  // the sea's ripples and glints and the music's bars run from moments the
  // line's own does not fix (the stage's first ready frame, the music's start).
  constexpr q7test::GoldenRect kLampSign{1380, 260, 140, 90};
  constexpr q7test::GoldenRect kReeds{1090, 420, 220, 130};
  constexpr q7test::GoldenRect kSpeakers{760, 390, 400, 280};
  constexpr q7test::GoldenRect kGull{860, 50, 200, 80};
  constexpr q7test::GoldenRect kFarSea{0, 400, 1920, 140};
  constexpr q7test::GoldenRect kNearSea{0, 990, 1920, 90};
  constexpr q7test::GoldenRect kMusicBars{100, 120, 200, 80};
  golden.ignored = {kLampSign, kReeds, kSpeakers, kGull, kFarSea, kNearSea, kMusicBars};
  golden.allowed_pixels = 2000;
  EXPECT_TRUE(q7test::MatchesGolden("quay_lit", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

}  // namespace

}  // namespace quay_lit_render_test
