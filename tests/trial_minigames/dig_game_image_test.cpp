// The picture layer over a fake kit host: every picture's package requested
// with the language word, the placement once all have settled (a failed
// package left out and logged, never waited for), cells and hit tests from
// the placement, display states with their fades, the half-second shake,
// "Hak_Image" when a picture is found, and the packages released at the end.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "trial_minigames/dig_game_image.h"
#include "trial_minigames/dig_kit_host.h"
#include "trial_minigames/imagination_table.h"
#include "writers/dat_writer.h"

namespace {

class PictureHost : public DigKitHost {
 public:
  void RequestPackage(const char* path) override { requested.push_back(path); }
  bool IsPackageLoaded(const char* path) override { return loaded && failing.count(path) == 0; }
  bool IsPackageFailed(const char* path) override { return failing.count(path) != 0; }
  void ReleasePackage(const char* path) override { released.push_back(path); }
  Kt2ResourceFile* GetPackageResource(const char* path, const char* name) override {
    resources.push_back(std::string(path) + " " + name);
    return reinterpret_cast<Kt2ResourceFile*>(&disc);  // only handed back to GetTexels
  }
  const uint8_t* GetTexels(Kt2ResourceFile*, uint32_t* width, uint32_t* height) override {
    *width = *height = 32;
    return disc.data();
  }
  void Vibrate(const char* pattern) override { vibrations.push_back(pattern); }

  PictureHost() : disc(32 * 32 * 4) {
    for (int32_t y = 0; y < 32; ++y) {
      for (int32_t x = 0; x < 32; ++x) {
        const float dx = x + 0.5f - 16, dy = y + 0.5f - 16;
        uint8_t* t = &disc[size_t(y * 32 + x) * 4];
        t[0] = t[1] = t[2] = 220;
        t[3] = dx * dx + dy * dy <= 256 ? 255 : 0;
      }
    }
  }
  std::vector<uint8_t> disc;
  bool loaded = false;
  std::set<std::string> failing;
  std::vector<std::string> requested, released, resources, vibrations;
};

struct Pictures {
  Pictures() {
    std::vector<uint8_t>& image = bytes;
    std::string error;
    EXPECT_TRUE(DatBuildFromText("イメージ名:LABEL\tサイズ[piece]:u16\tスコア:u16\tパラメータ:LABEL\n"
                                 "lamp_%s\t2\t0\t\nanchor\t2\t100\t\nrope\t2\t0\t\n",
                                 &image, &error))
        << error;
    EXPECT_TRUE(table.Load(bytes.data(), bytes.size()));
  }
  std::vector<uint8_t> bytes;
  DigGameImageTable table;
};

TEST(DigGameImage, PicturesArePlacedOnceTheirPackagesSettleAndReleasedAtTheEnd) {
  Pictures list;
  PictureHost host;
  host.failing.insert("minigame/imagination/rope.KTC");
  DigGameImage layer(host);
  layer.Setup(12, 8, "imagination", list.table.FirstRow(), "US");
  ASSERT_EQ(layer.GetCount(), 3);
  layer.Step();
  EXPECT_EQ(host.requested, (std::vector<std::string>{"minigame/imagination/lamp_US.KTC",
                                                      "minigame/imagination/anchor.KTC",
                                                      "minigame/imagination/rope.KTC"}));
  for (int32_t i = 0; i < 5; ++i) layer.Step();
  EXPECT_EQ(layer.GetState(), DigGameImage::kLoading) << "waits while packages load";
  host.loaded = true;
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    for (int32_t i = 0; i < 4 && !layer.IsIdle(); ++i) layer.Step();
  });
  ASSERT_TRUE(layer.IsIdle());
  EXPECT_EQ(layer.GetFailedCount(), 1);
  EXPECT_NE(log.find("rope.KTC"), std::string::npos) << log;
  EXPECT_EQ(host.resources.front(), "minigame/imagination/lamp_US.KTC lamp_US.srd");

  // Every cell of picture 0 and 1 is theirs; the failed one holds none.
  std::map<int32_t, int32_t> cells;
  for (int32_t r = 0; r < 8; ++r) {
    for (int32_t c = 0; c < 12; ++c) {
      const int32_t p = layer.PictureAt(c, r);
      if (p >= 0) {
        ++cells[p];
        EXPECT_GT(layer.CellWeight(c, r), 0);
      }
    }
  }
  EXPECT_GT(cells[0], 0);
  EXPECT_GT(cells[1], 0);
  EXPECT_EQ(cells.count(2), 0u);
  EXPECT_EQ(layer.PictureAt(-1, 0), -1);
  EXPECT_EQ(layer.PictureAt(12, 0), -1);
  EXPECT_EQ(layer.CellWeight(0, 8), 0);
  // The picture's centre hits; a point far away does not.
  const DigImagePlacement p = layer.GetPlacement(1);
  float cx, cy;
  DigImageCentre(12, 8, p.column, p.row, &cx, &cy);
  EXPECT_TRUE(layer.HitTest(1, cx, cy));
  EXPECT_FALSE(layer.HitTest(1, cx + 500, cy));
  EXPECT_FALSE(layer.HitTest(2, cx, cy)) << "no texels: no hit";
  EXPECT_FALSE(layer.HitTest(7, cx, cy));

  layer.Show();
  layer.Step();
  EXPECT_EQ(layer.GetState(), DigGameImage::kShown);
  EXPECT_TRUE(layer.IsShown(0));
  layer.SetState(0, kDigImageFlash);
  layer.Shake(1);
  for (int32_t i = 0; i < 20; ++i) layer.Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(layer.GetFade(0), 1.0f);
  EXPECT_TRUE(layer.IsShaking(1));
  for (int32_t i = 0; i < 12; ++i) layer.Update(1.0f / 60.0f);
  EXPECT_FALSE(layer.IsShaking(1)) << "half a second";
  layer.MarkFound(1);
  EXPECT_TRUE(layer.IsFound(1));
  EXPECT_EQ(host.vibrations, (std::vector<std::string>{"Hak_Image"}));
  EXPECT_EQ(layer.GetScore(1), 100);

  layer.Finish();
  layer.Step();
  EXPECT_TRUE(layer.IsIdle());
  EXPECT_EQ(host.released.size(), 3u);
  EXPECT_FALSE(layer.HitTest(1, cx, cy)) << "the texels went with the packages";
}

TEST(DigGameImage, GrimbaulPicturesStayOutWhenForbidden) {
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(DatBuildFromText("イメージ名:LABEL\tサイズ[piece]:u16\tスコア:u16\tパラメータ:LABEL\n"
                               "anchor\t2\t100\t\ngrimsel\t2\t0\tgrimbaul\n",
                               &bytes, &error))
      << error;
  DigGameImageTable table;
  ASSERT_TRUE(table.Load(bytes.data(), bytes.size()));
  PictureHost host;
  DigGameImage layer(host);
  layer.ForbidGrimbaul();
  layer.Setup(12, 8, "imagination", table.FirstRow(), "US");
  EXPECT_EQ(layer.GetCount(), 1);
  layer.AllowGrimbaul();
  layer.Setup(12, 8, "imagination", table.FirstRow(), "US");
  ASSERT_EQ(layer.GetCount(), 2);
  const std::string grim = layer.GetName(1);
  EXPECT_TRUE(grim == "grimwald" || grim == "grimvale" || grim == "grimpetta") << grim;
}

}  // namespace
