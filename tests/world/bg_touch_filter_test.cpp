// The touch filter in the world: the stage's setting table carries its
// record, the holder's switch runs on the window thread through the render
// command queue, the holder's frame hands its fields to the stage model, and
// the switch's postprocess step is one touch-filter node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "postprocess/postprocess_effect.h"
#include "shell/game_view_postprocess_chain.h"
#include "shell/render_command_queue.h"
#include "world/stage/bg_model.h"
#include "world/stage/bg_model_place.h"
#include "world/stage/bg_touch_filter_links.h"
#include "writers/dat_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace bg_touch_filter_test {

namespace {

const char* const kHeader =
    "種類:ASCII\tNo.:ASCII\tint1:s16\tfloat1:f32\tfloat2:f32\tfloat3:f32\tfloat4:f32\tfloat5:f32\tfloat6:f32\t"
    "float7:f32\tfloat8:f32\tascii:ASCII\n";

bool ReadPlace(BgModelPlace& place, const std::string& rows) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText(std::string(kHeader) + rows, &image, &error)) << error;
  return place.ReadTable(image.data(), image.size());
}

// What the logic thread's frame end does with the queue, then the window
// thread's drain.
int32_t RunWindowFrame(RenderCommandQueue& queue) {
  EXPECT_TRUE(queue.PostFrameMarker());
  queue.Publish();
  queue.AdvanceLogicFrame();
  return queue.Drain() - 1;  // less the frame marker
}

TEST(BgTouchFilterTest, ThePlaceTableCarriesTheRecordAndItsFirstRowCounts) {
  BgModelPlace place;
  ASSERT_TRUE(ReadPlace(place,
                        "キャラ\t0\t0\t1\t2\t3\t0\t0\t0\t0\t0\t-\n"
                        "タッチフィルター\tNo.0\t3\t0.25\t-0.5\t10\t20\t30\t2\t0.5\t0.75\t-\n"
                        "タッチフィルター\tNo.1\t1\t0\t0\t0\t0\t0\t1\t1\t1\t-\n"));
  const TouchFilterRecord* record = place.GetTouchFilter();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->enabled, 1);
  EXPECT_EQ(record->texture, 3);
  const float got[8] = {record->offset_x, record->offset_y, record->angle_x, record->angle_y,
                        record->angle_z,  record->scale_x,  record->scale_y, record->strength};
  const float want[8] = {0.25f, -0.5f, 10.0f, 20.0f, 30.0f, 2.0f, 0.5f, 0.75f};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << i;

  // A stage without the row has no record, and neither has a cleared table.
  ASSERT_TRUE(ReadPlace(place, "キャラ\t0\t0\t1\t2\t3\t0\t0\t0\t0\t0\t-\n"));
  EXPECT_EQ(place.GetTouchFilter(), nullptr);
}

TEST(BgTouchFilterTest, TheSwitchRunsOnTheWindowThreadAndTheFieldsReachTheStageModel) {
  RenderCommandQueue queue;
  queue.SetWindowThreadId(0xFFFFFFFFu);  // this thread only posts
  BgTouchFilterLinks links(queue);
  TouchFilterTextures& holder = *TouchFilterTextures::GetInstance();
  // However the test ends, the holder is left off with links that outlive it.
  struct Restore {
    ~Restore() {
      static TouchFilterLinks none;
      TouchFilterTextures::GetInstance()->SetLinks(none);
      TouchFilterTextures::GetInstance()->Reset();
      BgModel::Destroy();
    }
  } restore;
  holder.SetLinks(links);
  holder.Reset();
  BgModel& stage = *BgModel::GetInstance();
  stage.ClearTouchFilterFlag();

  TouchFilterRecord first;
  first.enabled = 1;
  first.texture = 1;
  TouchFilterRecord second = first;
  second.texture = 2;
  second.offset_x = 0.5f;
  second.scale_x = 2.0f;
  second.strength = 0.25f;
  // Two stages with the filter in a row (a stage loads frames after the one
  // before): one switch, applied a frame later, and the second's settings.
  holder.SetupFromStage(&first);
  EXPECT_EQ(holder.IsApplied(), 0);
  EXPECT_EQ(RunWindowFrame(queue), 1);
  EXPECT_EQ(holder.IsApplied(), 1);
  holder.SetupFromStage(&second);
  EXPECT_EQ(RunWindowFrame(queue), 0);

  holder.Update();
  ASSERT_EQ(stage.GetTouchFilterFlag(), 1);
  const TouchFilterModelFields fields = stage.GetTouchFilter();
  EXPECT_EQ(fields.texture, 2);
  EXPECT_FLOAT_EQ(fields.strength, 0.25f);
  EXPECT_FLOAT_EQ(fields.second, 0.5f);
  EXPECT_EQ(fields.mode, 0);
  EXPECT_EQ(fields.second_flag, 1);
  EXPECT_FLOAT_EQ(fields.transform[0][0], 2.0f);  // scaled, not rotated
  EXPECT_FLOAT_EQ(fields.transform[3][0], 0.5f);  // then offset

  // The stage's release: the flag stays until the window thread runs the switch.
  holder.SetEnabled(0);
  EXPECT_EQ(stage.GetTouchFilterFlag(), 1);
  EXPECT_EQ(RunWindowFrame(queue), 1);
  EXPECT_EQ(stage.GetTouchFilterFlag(), 0);
  EXPECT_EQ(holder.IsApplied(), 0);
  // Off, the frame hands nothing over; a stage without a record posts nothing.
  holder.Update();
  EXPECT_EQ(stage.GetTouchFilterFlag(), 0);
  holder.SetupFromStage(nullptr);
  EXPECT_EQ(RunWindowFrame(queue), 0);
}

// The step the switch puts into the views' 3D chains: one node of kind 41,
// the touch filter's effect, that makes a picture of its own.
TEST(BgTouchFilterTest, TheSwitchsStepIsOneTouchFilterNode) {
  size_t size = 0;
  const uint8_t* block = BgTouchFilterLinks::StepBlock(&size);
  ViewPostprocessChain chain;
  chain.Build(block, size, BgTouchFilterLinks::kStepPriority, 1.0f);
  ASSERT_EQ(chain.size(), 1);
  const ViewPostprocessNode& node = *chain.first();
  EXPECT_EQ(node.kind, 41);
  EXPECT_EQ(node.makes_picture, 1);
  EXPECT_EQ(node.keeps_target, 0);
  ASSERT_NE(node.effect, nullptr);
  EXPECT_STREQ(node.effect->name(), "PostprocessTouchFilter");
  double intensity = 0.0;
  EXPECT_EQ(node.effect->ReadParameter("Intensity", &intensity, 1), 1);
  EXPECT_EQ(intensity, 1.0);
}

}  // namespace

}  // namespace bg_touch_filter_test
