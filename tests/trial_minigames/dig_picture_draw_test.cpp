// The window-thread side of the picture dig without a window thread (posted
// commands run at once here): the miss flash's task made, fed 30/30 down to
// 1/30 and ended; the pictures' corners about their anchors and the shake's
// circle; the picture layer's task made with the placement, fed its display
// record while shown and ended before the packages go.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "trial_minigames/dig_game_image.h"
#include "trial_minigames/dig_game_image_task.h"
#include "trial_minigames/dig_kit_host.h"
#include "trial_minigames/imagination_panels.h"
#include "trial_minigames/imagination_table.h"
#include "writers/dat_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace dig_picture_draw_test {

namespace {

TEST(ImaginationMissHolder, ItsTaskIsMadeFedAndEnded) {
  DigKitHost host;
  ImaginationMissHolder miss;
  miss.Setup();
  miss.Step(host);
  miss.Step(host);
  ASSERT_NE(miss.GetTask(), nullptr);
  EXPECT_TRUE(miss.IsIdle());
  miss.Start();
  std::vector<float> alphas;
  miss.Trigger();
  for (int32_t frame = 0; frame < 32; ++frame) {
    if (frame > 0) miss.Update(1.0f / 60.0f);
    miss.Step(host);
    const ImaginationMissRecord& shown = miss.GetTask()->GetRecord();
    alphas.push_back(shown.visible ? shown.alpha : 0.0f);
  }
  EXPECT_FLOAT_EQ(alphas[0], 1.0f) << "full red in the frame of the miss";
  EXPECT_FLOAT_EQ(alphas[29], 1.0f / 30.0f);
  EXPECT_FLOAT_EQ(alphas[30], 0.0f) << "gone after 30 frames";
  miss.Release();
  EXPECT_EQ(miss.GetTask(), nullptr);
  miss.Step(host);
  EXPECT_TRUE(miss.IsIdle());
}

TEST(DigImageCorners, APictureTurnsAboutItsAnchorAndShakesOnAShrinkingCircle) {
  // 8 x 6 grid: the anchor (4, 3) lies at (0, -20) from the screen centre.
  // A 64 x 32 picture, 2 cells long: 160 x 80 pixels.
  struct Case {
    int32_t rotation;
    float tl_x, tl_y, br_x, br_y;
  };
  const Case cases[] = {
      {4, -80.0f, -60.0f, 80.0f, 20.0f},   // 0 degrees
      {6, 40.0f, -100.0f, -40.0f, 60.0f},  // 90 degrees: the long side stands
      {0, 80.0f, 20.0f, -80.0f, -60.0f},   // -180 degrees: upside down
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.rotation);
    DigImagePlacement p;
    p.rotation = k.rotation;
    p.column = 4;
    p.row = 3;
    float c[8];
    DigImageCorners(8, 6, p, 64, 32, 2, c);
    EXPECT_NEAR(c[0], k.tl_x, 1e-3f);
    EXPECT_NEAR(c[1], k.tl_y, 1e-3f);
    EXPECT_NEAR(c[6], k.br_x, 1e-3f);
    EXPECT_NEAR(c[7], k.br_y, 1e-3f);
  }
  float dx = 1.0f, dy = 1.0f;
  DigImageShakeOffset(0.0f, &dx, &dy);
  EXPECT_EQ(dx, 0.0f);
  EXPECT_EQ(dy, 0.0f);
  for (float t : {0.1f, 0.5f, 0.9f}) {
    DigImageShakeOffset(t, &dx, &dy);
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 20.0f * (1.0f - t), 1e-3f) << t;
  }
}

// A host whose picture packages are loaded at once with one opaque square.
class PictureHost : public DigKitHost {
 public:
  PictureHost() : square(16 * 16 * 4, 255) {}
  bool IsPackageLoaded(const char*) override { return true; }
  Kt2ResourceFile* GetPackageResource(const char*, const char*) override {
    return reinterpret_cast<Kt2ResourceFile*>(&square);
  }
  const uint8_t* GetTexels(Kt2ResourceFile*, uint32_t* width, uint32_t* height) override {
    *width = *height = 16;
    return square.data();
  }
  void ReleasePackage(const char* path) override { released.push_back(path); }
  std::vector<uint8_t> square;
  std::vector<std::string> released;
};

TEST(DigGameImage, ItsTaskComesWithThePlacementTakesTheShownRecordAndGoesBeforeThePackages) {
  std::vector<uint8_t> image;
  std::string error;
  ASSERT_TRUE(DatBuildFromText("イメージ名:LABEL\tサイズ[piece]:u16\tスコア:u16\tパラメータ:LABEL\n"
                               "cup\t2\t100\t\nlamp\t2\t0\t\n",
                               &image, &error))
      << error;
  DigGameImageTable table;
  ASSERT_TRUE(table.Load(image.data(), image.size(), "pics.dat"));
  PictureHost host;
  DigGameImage layer(host);
  layer.Setup(10, 8, "imagination", table.FirstRow(), "US");
  for (int32_t i = 0; i < 100 && !(layer.IsIdle() && layer.GetTask() != nullptr); ++i) layer.Step();
  ASSERT_TRUE(layer.IsIdle());
  DigGameImageTask* task = layer.GetTask();
  ASSERT_NE(task, nullptr);
  layer.Show();
  layer.SetState(1, kDigImageDark);
  layer.Update(1.0f / 60.0f);
  layer.Shake(0);
  layer.Update(1.0f / 60.0f);
  layer.Step();
  EXPECT_EQ(task->GetRecord().display[0], kDigImageNormal);
  EXPECT_EQ(task->GetRecord().display[1], kDigImageDark);
  EXPECT_FLOAT_EQ(task->GetRecord().fade[1], 2.0f / 60.0f * 0.5f);
  EXPECT_FLOAT_EQ(task->GetRecord().shake_time[0], 2.0f / 60.0f);
  EXPECT_EQ(task->GetRecord().display[2], kDigImageHidden) << "no third picture";
  EXPECT_NE(task->GetFile(0), nullptr);
  float expected[8];
  DigImageCorners(10, 8, layer.GetPlacement(1), 16, 16, 2, expected);
  for (int32_t k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(task->GetCorners(1)[k], expected[k]);
  layer.Finish();
  EXPECT_EQ(layer.GetTask(), nullptr);
  EXPECT_TRUE(host.released.empty()) << "the packages stay until the next step";
  layer.Step();
  EXPECT_TRUE(layer.IsIdle());
  EXPECT_EQ(host.released.size(), 2u);
}

}  // namespace

}  // namespace dig_picture_draw_test
