#include "world/stage/lens_flare_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "world/stage/world_trace.h"
#include "writers/dat_writer.h"

namespace {

std::vector<uint8_t> Dat(const std::string& text) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(DatBuildFromText(text, &out, &error)) << error;
  return out;
}

// Two texture rows in a 256 x 128 texture, three parts: on the light, on the
// centre, and one mirrored through it that turns.
const char kTextureText[] = "No.:s32\tu:s32\tv:s32\tw:s32\th:s32\n0\t0\t0\t64\t64\n1\t64\t32\t128\t96\n";
const char kPartsText[] =
    "No.:s32\tα:s32\t拡大率:f32\t距離:f32\t回転フラグ:ASCII\n"
    "0\t255\t100\t0\t×\n"
    "1\t128\t50\t200\t×\n"
    "1\t510\t100\t400\t○\n";

// The package manager, the window thread and the sprites as a test sees them:
// posted commands wait until RunWindow, and each view's last layout is kept.
class FakeLinks : public LensFlareLinks {
 public:
  bool RequestPackage(const char* name) override {
    requested.insert(name);
    ++requests;
    return true;
  }
  bool IsPackageRequested(const char* name) override { return requested.count(name) != 0; }
  bool IsPackageLoaded(const char* name) override { return loaded && requested.count(name) != 0; }
  void ReleasePackage(const char* name) override { requested.erase(name); }
  bool ReadPackage(const char*, LensFlarePackageFiles* out) override {
    out->parts = parts;
    out->texture = texture;
    out->parts_texture_width = 256.0f;
    out->parts_texture_height = 128.0f;
    return true;
  }
  void PostToWindow(std::function<void()> command) override { posted.push_back(std::move(command)); }
  int32_t GetViewCount() override { return views; }
  KtVector ProjectToVirtualScreen(int32_t, const KtVector& p) override { return p; }
  void CreateSprites(int32_t view, const LensFlareSpriteSource& source, const LensFlareLayout&,
                     LensFlareSpriteSlots*) override {
    created[view] += static_cast<int32_t>(source.parts.size()) + 1;
  }
  void ShowSprites(int32_t view, const LensFlareLayout& layout, const LensFlareSpriteSlots&) override {
    shown[view] = layout;
    ++shows[view];
  }
  void ReleaseSprites(int32_t view, LensFlareSpriteSlots*) override { ++released[view]; }

  void RunWindow() {
    std::vector<std::function<void()>> now;
    now.swap(posted);
    for (auto& c : now) c();
  }
  // One logic frame, then one window frame with its tasks.
  void Frame() {
    LensFlareManager::GetInstance()->Update();
    RunWindow();
    LensFlareManager::StepTasks(*this);
  }

  std::set<std::string> requested;
  int32_t requests = 0;
  bool loaded = true;
  std::vector<uint8_t> parts = Dat(kPartsText);
  std::vector<uint8_t> texture = Dat(kTextureText);
  std::vector<std::function<void()>> posted;
  int32_t views = 1;
  int32_t created[3] = {};
  int32_t shows[3] = {};
  int32_t released[3] = {};
  LensFlareLayout shown[3];
};

LensFlareStageRecord Record(int32_t id, int32_t number, float x, float y, float depth = 1.0f) {
  LensFlareStageRecord r;
  r.id = id;
  r.number = number;
  r.position = KtVector{x, y, depth, 1.0f};
  r.size = 3.0f;
  return r;
}

class LensFlareTest : public ::testing::Test {
 protected:
  void SetUp() override { LensFlareManager::GetInstance()->SetLinks(&links_); }
  void TearDown() override {
    LensFlareManager::Destroy();
    links_.RunWindow();
  }
  LensFlareManager* Manager() { return LensFlareManager::GetInstance(); }
  FakeLinks links_;
};

TEST(LensFlareLayoutTest, PartsLieOnTheLineThroughTheCentre) {
  LensFlareTables tables;
  std::string error;
  const std::vector<uint8_t> parts = Dat(kPartsText), texture = Dat(kTextureText);
  ASSERT_TRUE(ReadLensFlareTables(parts.data(), parts.size(), texture.data(), texture.size(), false, &tables, &error))
      << error;
  ASSERT_EQ(tables.parts.size(), 3u);
  EXPECT_EQ(tables.parts[2].rotate, 1);
  EXPECT_EQ(tables.parts[0].rotate, 0);

  struct Case {
    const char* what;
    float x, y, depth, alpha;
    int32_t on;
    bool shown;
    float glare;  // < 0: hidden
  };
  const Case cases[] = {
      {"the light at the centre: every part there, glare 0.5", 960, 540, 1, 1, 1, true, 0.5f},
      {"right of the centre by 240: mirrored part at 720, glare (1200 - 480) / 2400", 1200, 540, 1, 1, 1, true,
       0.3f},
      {"x = 1921 hides the view", 1921, 540, 1, 1, 1, false, -1},
      {"behind the camera hides the view", 960, 540, 0, 1, 1, false, -1},
      {"alpha 0 hides", 960, 540, 1, 0, 1, false, -1},
      {"switched off hides", 960, 540, 1, 1, 0, false, -1},
      {"600 from the centre: the glare gone", 1560, 540, 1, 1, 1, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LensFlareLayout l =
        LayOutLensFlare(tables.parts, tables.textures, 256, 128, c.x, c.y, c.depth, c.alpha, c.on);
    ASSERT_EQ(l.parts.size(), 3u);
    // UVs whatever is shown: row 1 is (64, 32)-(192, 128) of 256 x 128.
    EXPECT_FLOAT_EQ(l.parts[1].u0, 0.25f);
    EXPECT_FLOAT_EQ(l.parts[1].v0, 0.25f);
    EXPECT_FLOAT_EQ(l.parts[1].u1, 0.75f);
    EXPECT_FLOAT_EQ(l.parts[1].v1, 1.0f);
    for (const LensFlareSpriteState& s : l.parts) EXPECT_EQ(s.shown, c.shown ? 1 : 0);
    EXPECT_EQ(l.glare_shown, c.glare >= 0 ? 1 : 0);
    if (c.glare >= 0) {
      EXPECT_NEAR(l.glare_alpha, c.glare, 1e-5);
    }
    if (!c.shown) continue;
    for (int i = 0; i < 3; ++i) {
      const float t = tables.parts[i].distance / 200.0f;
      EXPECT_NEAR(l.parts[i].x, c.x - (c.x - 960) * t, 1e-3);
      EXPECT_NEAR(l.parts[i].y, c.y - (c.y - 540) * t, 1e-3);
    }
    EXPECT_NEAR(l.parts[0].alpha, 1.0f, 1e-6);
    EXPECT_NEAR(l.parts[1].alpha, 128.0f / 255.0f, 1e-6);
    EXPECT_NEAR(l.parts[2].alpha, 1.0f, 1e-6);  // 510 / 255 clamped
    EXPECT_EQ(l.parts[0].rotation, 0.0f);
  }
  // The turning part is turned by the direction from the centre to the light
  // (y down): right of it 0, below 90, up-left 225; at the centre itself the
  // direction counts as straight up (270).
  const struct {
    float x, y, rotation;
  } turns[] = {{1200, 540, 0}, {960, 800, 90}, {760, 340, 225}, {960, 540, 270}};
  for (const auto& t : turns) {
    const LensFlareLayout l = LayOutLensFlare(tables.parts, tables.textures, 256, 128, t.x, t.y, 1, 1, 1);
    EXPECT_NEAR(l.parts[2].rotation, t.rotation, 1e-3) << t.x << "," << t.y;
  }
}

TEST(LensFlareTablesTest, DamagedTablesAreRefusedAndBadPartsSkipped) {
  const std::vector<uint8_t> texture = Dat(kTextureText);
  const std::vector<uint8_t> past =
      Dat("No.:s32\tα:s32\t拡大率:f32\t距離:f32\t回転フラグ:ASCII\n0\t255\t100\t0\t×\n2\t255\t100\t0\t×\n");
  LensFlareTables tables;
  std::string error;
  EXPECT_FALSE(ReadLensFlareTables(past.data(), past.size(), texture.data(), texture.size(), false, &tables, &error));
  EXPECT_NE(error.find("part 1 names texture row 2 of 2"), std::string::npos) << error;
  std::vector<std::string> skipped;
  ASSERT_TRUE(
      ReadLensFlareTables(past.data(), past.size(), texture.data(), texture.size(), true, &tables, &error, &skipped));
  EXPECT_EQ(tables.parts.size(), 1u);
  EXPECT_EQ(skipped.size(), 1u);

  const struct {
    const char* what;
    std::vector<uint8_t> parts, texture;
    const char* says;
  } bad[] = {
      {"parts missing", {}, texture, "parts.dat: missing"},
      {"texture cut", Dat(kPartsText), std::vector<uint8_t>(texture.begin(), texture.begin() + 20), "texture.dat"},
      {"four columns", Dat("a:s32\tb:s32\tc:f32\td:f32\n0\t0\t0\t0\n"), texture, "4 columns, 5 needed"},
      {"the flag a number", Dat("a:s32\tb:s32\tc:f32\td:f32\te:s32\n0\t0\t0\t0\t1\n"), texture, "not a text"},
  };
  for (const auto& b : bad) {
    EXPECT_FALSE(ReadLensFlareTables(b.parts.data(), b.parts.size(), b.texture.data(), b.texture.size(), true,
                                     &tables, &error))
        << b.what;
    EXPECT_NE(error.find(b.says), std::string::npos) << b.what << ": " << error;
  }
}

TEST_F(LensFlareTest, FlareLoadsFadesInAndGoesWithItsTasks) {
  links_.loaded = false;
  Manager()->SetupFromStage({Record(7, 3, 960, 540)});
  EXPECT_EQ(Manager()->GetCount(), 0);  // queued for the logic thread
  links_.Frame();
  LensFlare* flare = Manager()->GetFlare(0);
  ASSERT_NE(flare, nullptr);
  EXPECT_STREQ(flare->GetPackageName(), "screen_effect/lensflare03.ktc");
  EXPECT_EQ(flare->GetState(), LensFlare::kLoading);
  // Not loaded: it waits, and asks again once the request is gone.
  links_.requested.clear();
  links_.Frame();
  EXPECT_EQ(links_.requests, 2);
  EXPECT_EQ(flare->GetState(), LensFlare::kLoading);

  // Its start is one line of the world's trace (q7 --trace-world).
  struct Lines final : WorldTraceSink {
    void TraceWorld(const char* line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
  } trace;
  SetWorldTraceSink(&trace);
  links_.loaded = true;
  links_.Frame();  // tasks made, state 4; the window frame steps them once
  SetWorldTraceSink(nullptr);
  ASSERT_EQ(trace.lines.size(), 1u);
  EXPECT_EQ(trace.lines[0].rfind("lens flare: screen_effect/lensflare03.ktc id 7, ", 0), 0u) << trace.lines[0];
  EXPECT_EQ(links_.created[0], 4);
  EXPECT_EQ(links_.created[2], 4);
  EXPECT_EQ(flare->GetState(), LensFlare::kFadingOut);
  for (int frame = 1; frame <= 10; ++frame) {
    links_.Frame();
    EXPECT_EQ(flare->GetState(), frame < 10 ? LensFlare::kFadingIn : LensFlare::kShown) << frame;
  }
  EXPECT_FLOAT_EQ(flare->GetAlpha(), 1.0f);
  links_.Frame();
  // Shown and standing still: nothing more is posted.
  Manager()->Update();
  EXPECT_TRUE(links_.posted.empty());
  // One view drawn: only view 0 shows, at the centre with the glare.
  EXPECT_GT(links_.shows[0], 0);
  EXPECT_EQ(links_.shows[1], 0);
  EXPECT_EQ(links_.shows[2], 0);
  ASSERT_EQ(links_.shown[0].parts.size(), 3u);
  EXPECT_EQ(links_.shown[0].parts[2].shown, 1);
  EXPECT_NEAR(links_.shown[0].parts[2].x, 960.0f, 1e-3);
  EXPECT_NEAR(links_.shown[0].glare_alpha, 0.5f, 1e-6);

  Manager()->KillAll();
  Manager()->Update();
  // Views 1 and 2 are done at once; view 0 waits for its window frame.
  EXPECT_TRUE(flare->GetTask(1)->IsDone());
  EXPECT_TRUE(flare->GetTask(2)->IsDone());
  EXPECT_FALSE(flare->GetTask(0)->IsDone());
  links_.RunWindow();
  LensFlareManager::StepTasks(links_);
  EXPECT_EQ(links_.released[0], 1);
  Manager()->Update();  // all three done: removal finished
  Manager()->Update();  // released, slot freed
  EXPECT_EQ(Manager()->GetFlare(0), nullptr);
  EXPECT_EQ(Manager()->GetCount(), 0);
  EXPECT_TRUE(links_.requested.empty());
  links_.RunWindow();
  EXPECT_EQ(links_.released[1], 1);
  EXPECT_EQ(links_.released[2], 1);
}

TEST_F(LensFlareTest, SwitchesSharedPackagesAndTheTenSlots) {
  links_.views = 3;
  std::vector<LensFlareStageRecord> records;
  records.push_back(Record(1, 5, 960, 540));
  records.push_back(Record(2, 5, 960, 540));
  for (int i = 0; i < 10; ++i) records.push_back(Record(10 + i, 6, 960, 540));
  Manager()->SetupFromStage(records);
  for (int i = 0; i < 13; ++i) links_.Frame();
  EXPECT_EQ(Manager()->GetCount(), 10);
  EXPECT_EQ(links_.requested.size(), 2u);  // lensflare05 once, lensflare06

  Manager()->SetFlareEnabled(1, 0);
  links_.Frame();
  links_.Frame();
  EXPECT_EQ(Manager()->IsFlareEnabled(1), 0);
  EXPECT_EQ(Manager()->IsFlareEnabled(2), 1);
  // Flare 1 (slot 0) and flare 2 (slot 1) both draw into the fake's view
  // slots; look at them through their own tasks' layouts.
  EXPECT_EQ(Manager()->GetFlare(0)->GetTask(1)->GetLayout().parts[0].shown, 0);
  EXPECT_EQ(Manager()->GetFlare(1)->GetTask(1)->GetLayout().parts[0].shown, 1);
  Manager()->SetAllVisible(0);
  links_.Frame();
  links_.Frame();
  for (int slot = 0; slot < 10; ++slot)
    EXPECT_EQ(Manager()->GetFlare(slot)->GetTask(2)->GetLayout().glare_shown, 0) << slot;

  // Removing one of the two of number 5 keeps the package for the other.
  Manager()->GetFlare(0)->Kill();
  for (int i = 0; i < 3; ++i) links_.Frame();
  EXPECT_EQ(Manager()->GetFlare(0), nullptr);
  EXPECT_EQ(links_.requested.count("screen_effect/lensflare05.ktc"), 1u);
  Manager()->GetFlare(1)->Kill();
  for (int i = 0; i < 3; ++i) links_.Frame();
  EXPECT_EQ(links_.requested.count("screen_effect/lensflare05.ktc"), 0u);
  EXPECT_EQ(Manager()->GetCount(), 8);
}

TEST_F(LensFlareTest, AFlareWithoutItsTablesLivesAndGoes) {
  links_.parts.clear();
  Manager()->SetupFromStage({Record(0, 1, 960, 540)});
  for (int i = 0; i < 3; ++i) links_.Frame();
  LensFlare* flare = Manager()->GetFlare(0);
  ASSERT_NE(flare, nullptr);
  EXPECT_TRUE(flare->GetParts().empty());
  EXPECT_EQ(flare->GetState(), LensFlare::kFadingIn);
  Manager()->KillAll();
  for (int i = 0; i < 3; ++i) links_.Frame();
  EXPECT_EQ(Manager()->GetCount(), 0);
}

}  // namespace
