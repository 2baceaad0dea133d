#include "shell/loading_screen.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/package_manager.h"
#include "support/log_capture.h"
#include "support/resident_fixture.h"

namespace {

class LoadingScreenTest : public ::testing::Test {
 protected:
  void TearDown() override { LoadingScreen::Destroy(); }
};

TEST_F(LoadingScreenTest, RequestsBeforeTheObjectDoNothing) {
  LoadingScreen::Show(1, -1);
  LoadingScreen::Hide();
  LoadingScreen::Step();
  EXPECT_FALSE(LoadingScreen::IsActive());
  EXPECT_EQ(LoadingScreen::GetInstance(), nullptr);
}

// A delay of N shows on the N-th step; the in-animation then takes 30 steps.
TEST_F(LoadingScreenTest, DelayCountsStepsBeforeShowing) {
  LoadingScreen* screen = LoadingScreen::Create();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetState(), LoadingScreen::kLoadingPackages);
  LoadingScreen::Step();  // no resident data: the packages wait
  EXPECT_EQ(screen->GetLoadStep(), 0);

  LoadingScreen::Show(1, -1);  // pending; the packages would go on loading
  EXPECT_EQ(screen->GetDelay(), LoadingScreen::kDefaultDelay);
  for (int32_t i = 1; i < LoadingScreen::kDefaultDelay; ++i) LoadingScreen::Step();
  EXPECT_EQ(screen->GetState(), LoadingScreen::kPending);
  LoadingScreen::ShowIfIdle(0, 2);  // a pending screen is left alone
  EXPECT_EQ(screen->GetKind(), 1);
  LoadingScreen::Step();
  EXPECT_EQ(screen->GetState(), LoadingScreen::kStarting);
  LoadingScreen::Show(0, 0);  // a shown screen is left alone
  EXPECT_EQ(screen->GetKind(), 1);
  for (int32_t i = 0; i < 30; ++i) LoadingScreen::Step();
  EXPECT_EQ(screen->GetState(), LoadingScreen::kAnimating);
  LoadingScreen::Step();
  EXPECT_EQ(screen->GetState(), LoadingScreen::kShown);
  EXPECT_TRUE(LoadingScreen::IsActive());

  LoadingScreen::Hide();
  EXPECT_EQ(screen->GetState(), LoadingScreen::kIdle);
  LoadingScreen::Show(0, 0);
  LoadingScreen::Step();  // a delay of 0 shows on the first step
  EXPECT_EQ(screen->GetState(), LoadingScreen::kStarting);
}

// The flash calls of the overlay, recorded. Slot 10 is the normal screen's
// player and slot 11 the simple one's; the parts' visibility and the texture
// copies are kept as the player would show them.
class RecordingFlash final : public LoadingScreenFlash {
 public:
  int32_t LoadFromPackage(PackageIndex* package, const char* instance, int32_t slot) override {
    events.push_back(std::string("load ") + instance + (package != nullptr ? "" : " without package"));
    if (fail_loads || package == nullptr || slot != -1) return -1;
    return std::string(instance) == LoadingScreen::kNormalInstance ? 10 : 11;
  }
  bool IsLoaded(int32_t) override { return ready; }
  void ReserveSpriteLabels(int32_t slot, int32_t count) override { Add("labels", slot, count); }
  void SetLayer(int32_t slot, int32_t layer) override { Add("layer", slot, layer); }
  void SetPriority(int32_t slot, int32_t priority) override { Add("priority", slot, priority); }
  void GotoLabel(int32_t slot, uint32_t label, bool play) override {
    const char* name = label == LoadingScreen::kLabelIn     ? "fl_in"
                       : label == LoadingScreen::kLabelStop ? "fl_stop"
                                                            : "?";
    events.push_back(std::string(name) + (slot == 10 ? " normal" : " simple") + (play ? "" : " stopped"));
  }
  void SetChildVisible(int32_t slot, uint32_t part, bool visible) override {
    if (slot != 11) events.push_back("part on the normal screen");
    parts[part] = visible ? '1' : '0';
  }
  void CopyTexture(int32_t slot, int32_t to, int32_t from) override {
    if (slot != 11) events.push_back("texture on the normal screen");
    textures[to] = from;
  }
  void Release(int32_t slot) override { Add("release", slot); }

  // "p_black p_connecting p_base_s p_base" as 0/1, '-' for a part never set.
  std::string Parts() const {
    std::string look;
    for (uint32_t part : {LoadingScreen::kPartBlack, LoadingScreen::kPartConnecting, LoadingScreen::kPartBaseSmall,
                          LoadingScreen::kPartBase}) {
      auto found = parts.find(part);
      look += found == parts.end() ? '-' : found->second;
    }
    return look;
  }
  std::string Textures() const {
    std::string copies;
    for (const auto& [to, from] : textures) {
      if (!copies.empty()) copies += ' ';
      copies += std::to_string(to);
      copies += "<-";
      copies += std::to_string(from);
    }
    return copies;
  }

  bool ready = true;
  bool fail_loads = false;
  std::vector<std::string> events;
  std::map<uint32_t, char> parts;
  std::map<int32_t, int32_t> textures;

 private:
  void Add(const char* what, int32_t slot, int32_t value = 0) {
    std::ostringstream event;
    event << what << ' ' << slot;
    if (value != 0) event << ' ' << value;
    events.push_back(event.str());
  }
};

// Resident data whose language package holds the overlay's two packages, and
// the flash calls installed.
class LoadingScreenFlashTest : public LoadingScreenTest {
 protected:
  void SetUp() override {
    LoadingScreen::SetFlash(&flash_);
    q7test::Bytes overlay;
    std::string error;
    ASSERT_TRUE(KtcWrite(q7test::KtcDir("", {q7test::KtcFile("overlay.sfl", q7test::Bytes(64, 7))}),
                         KtcWriterOptions{}, &overlay, nullptr, &error))
        << error;
    if (damaged_) overlay.resize(overlay.size() / 2);
    ASSERT_TRUE(resident_.Load({}, {q7test::KtcFile(LoadingScreen::kNormalPackage, overlay),
                                    q7test::KtcFile(LoadingScreen::kSimplePackage, overlay)}));
  }
  void TearDown() override {
    LoadingScreenTest::TearDown();
    LoadingScreen::SetFlash(nullptr);
  }

  // A screen whose players are built and set up: idle.
  LoadingScreen* MakeReadyScreen() {
    LoadingScreen* screen = LoadingScreen::Create();
    EXPECT_TRUE(resident_.Frames([&] { return screen->GetState() == LoadingScreen::kIdle; },
                                 [] { LoadingScreen::Step(); }));
    return screen;
  }

  bool damaged_ = false;  // the two packages cut in half
  RecordingFlash flash_;
  q7test::ResidentData resident_{"loading_screen"};
};

class LoadingScreenDamagedTest : public LoadingScreenFlashTest {
 protected:
  LoadingScreenDamagedTest() { damaged_ = true; }
};

// Packages that cannot be read leave the screen ready with nothing to show.
TEST_F(LoadingScreenDamagedTest, DamagedPackagesShowNothing) {
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    LoadingScreen* screen = MakeReadyScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetLoadStep(), 4);
  });
  EXPECT_NE(log.find("cannot be read"), std::string::npos) << log;
  LoadingScreen::Show(3, 0);
  for (int32_t i = 0; i < 40; ++i) LoadingScreen::Step();
  EXPECT_EQ(LoadingScreen::GetInstance()->GetState(), LoadingScreen::kShown);
  EXPECT_TRUE(flash_.events.empty());
}

TEST_F(LoadingScreenFlashTest, ThePlayersAreBuiltFromTheResidentPackagesAndReleased) {
  PackageManager* packages = PackageManager::GetInstance();
  const int32_t resident_packages = packages->GetRecordCount();
  LoadingScreen* screen = MakeReadyScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetLoadStep(), 4);
  EXPECT_EQ(flash_.events, (std::vector<std::string>{"load FlashLoadNormal", "load FlashLoadSimple", "labels 10 4",
                                                     "layer 10 -2", "priority 10 200000", "labels 11 4",
                                                     "layer 11 -2", "priority 11 200000"}));
  EXPECT_EQ(packages->GetRecordCount(), resident_packages + 2);
  flash_.events.clear();
  LoadingScreen::Destroy();
  EXPECT_EQ(flash_.events, (std::vector<std::string>{"release 10", "release 11"}));
  resident_.Frames([&] { return packages->GetRecordCount() == resident_packages; });
  EXPECT_EQ(packages->GetRecordCount(), resident_packages);
}

// A request before the players exist does not stop their loading; once built,
// the next request plays on them.
TEST_F(LoadingScreenFlashTest, ARequestWhileLoadingLeavesTheLoadingGoing) {
  flash_.ready = false;
  LoadingScreen* screen = LoadingScreen::Create();
  LoadingScreen::Show(0, 0);
  resident_.Frames([&] { return screen->GetLoadStep() == 3; }, [] { LoadingScreen::Step(); });
  for (int32_t i = 0; i < 40; ++i) LoadingScreen::Step();
  EXPECT_EQ(screen->GetState(), LoadingScreen::kShown);  // shown with no player: nothing drawn
  EXPECT_EQ(flash_.events, (std::vector<std::string>{"load FlashLoadNormal", "load FlashLoadSimple"}));
  flash_.ready = true;
  LoadingScreen::Step();
  EXPECT_EQ(screen->GetLoadStep(), 4);
  LoadingScreen::Hide();
  flash_.events.clear();
  LoadingScreen::Show(0, 0);
  LoadingScreen::Step();
  EXPECT_EQ(flash_.events, (std::vector<std::string>{"fl_in normal"}));
}

TEST_F(LoadingScreenFlashTest, PlayersThatCannotBeBuiltShowNothing) {
  flash_.fail_loads = true;
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    LoadingScreen* screen = MakeReadyScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetNormalSlot(), -1);
  });
  EXPECT_NE(log.find("could not be built"), std::string::npos) << log;
  flash_.events.clear();
  LoadingScreen::Show(1, 0);
  for (int32_t i = 0; i < 40; ++i) LoadingScreen::Step();
  LoadingScreen::Hide();
  EXPECT_TRUE(flash_.events.empty());
  EXPECT_EQ(flash_.Parts(), "----");
}

// Frame sequences from an idle screen with both players built: requests
// ("show KIND DELAY", "idle DELAY KIND", "hide") and runs of steps ("step N"),
// then the state, the flash calls made and the simple screen's look.
TEST_F(LoadingScreenFlashTest, FrameSequences) {
  struct Case {
    const char* frames;
    int32_t state;
    std::vector<std::string> events;
    const char* parts;     // p_black p_connecting p_base_s p_base
    const char* textures;  // copies "to<-from"
  };
  using S = LoadingScreen;
  const Case cases[] = {
      // The default delay: nothing for 119 steps, the 120th starts "fl_in".
      {"show 1 -1, step 119", S::kPending, {}, "----", ""},
      {"show 1 -1, step 120", S::kStarting, {"fl_in simple"}, "----", ""},
      {"idle -1 1, step 119", S::kPending, {}, "----", ""},
      {"idle -1 1, step 120", S::kStarting, {"fl_in simple"}, "----", ""},
      // A delay of 0 shows on the next step; the in-animation then takes 30 steps.
      {"show 0 0, step 1", S::kStarting, {"fl_in normal"}, "----", ""},
      {"show 0 0, step 31", S::kAnimating, {"fl_in normal"}, "----", ""},
      {"show 0 0, step 32", S::kShown, {"fl_in normal"}, "----", ""},
      {"show 1 -7, step 1", S::kStarting, {"fl_in simple"}, "----", ""},  // a negative delay: none
      // Hidden while pending: "fl_stop" at once, idle, nothing shown after.
      {"show 1 10, step 5, hide, step 20", S::kIdle, {"fl_stop simple"}, "----", ""},
      {"show 2 0, step 40, hide, step 5", S::kIdle, {"fl_in simple", "fl_stop simple"}, "1000", ""},
      {"hide, step 5", S::kIdle, {}, "----", ""},
      // A pending or shown screen is left alone by ShowIfIdle.
      {"show 1 10, idle 0 0, step 10", S::kStarting, {"fl_in simple"}, "----", ""},
      {"show 1 0, step 3, idle 0 0, step 3", S::kAnimating, {"fl_in simple"}, "0010", ""},
      // Show while pending restarts the delay with the new kind; while shown it changes nothing.
      {"show 1 10, step 5, show 0 10, step 9", S::kPending, {}, "----", ""},
      {"show 1 10, step 5, show 0 10, step 10", S::kStarting, {"fl_in normal"}, "----", ""},
      {"show 1 0, step 1, show 0 5, step 40", S::kShown, {"fl_in simple"}, "0010", ""},
      // The simple kinds' looks; kind 4 takes textures 1 and 0 where kind 3 takes 3 and 2.
      {"show 1 0, step 3", S::kAnimating, {"fl_in simple"}, "0010", ""},
      {"show 2 0, step 3", S::kAnimating, {"fl_in simple"}, "1000", ""},
      {"show 3 0, step 3", S::kAnimating, {"fl_in simple"}, "0111", "2<-2 3<-3"},
      {"show 4 0, step 3", S::kAnimating, {"fl_in simple"}, "0111", "2<-0 3<-1"},
      {"show 0 0, step 40", S::kShown, {"fl_in normal"}, "----", ""},
      // A kind outside 0-4 runs the states and plays nothing.
      {"show 7 0, step 40, hide", S::kIdle, {}, "----", ""},
      {"show -1 0, step 2", S::kAnimating, {}, "----", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    LoadingScreen* screen = MakeReadyScreen();
    ASSERT_NE(screen, nullptr);
    flash_.events.clear();
    flash_.parts.clear();
    flash_.textures.clear();
    std::stringstream frames(c.frames);
    std::string op;
    while (std::getline(frames >> std::ws, op, ',')) {
      std::istringstream words(op);
      std::string verb;
      int32_t a = 0, b = 0;
      words >> verb >> a >> b;
      if (verb == "show") {
        LoadingScreen::Show(a, b);
      } else if (verb == "idle") {
        LoadingScreen::ShowIfIdle(a, b);
      } else if (verb == "hide") {
        LoadingScreen::Hide();
      } else if (verb == "step") {
        for (int32_t i = 0; i < a; ++i) LoadingScreen::Step();
      } else {
        FAIL() << "unknown frame " << op;
      }
    }
    EXPECT_EQ(screen->GetState(), c.state);
    EXPECT_EQ(LoadingScreen::IsActive(), c.state > S::kIdle);
    EXPECT_EQ(flash_.events, c.events);
    EXPECT_EQ(flash_.Parts(), c.parts);
    EXPECT_EQ(flash_.Textures(), c.textures);
    LoadingScreen::Destroy();
  }
}

// Resident data without the two files leaves the screen waiting without
// looking again each step; resident data loaded anew (a new manager) is
// searched again, and its files build the players.
TEST_F(LoadingScreenTest, ResidentDataLoadedAnewIsSearchedAgain) {
  RecordingFlash flash;
  LoadingScreen::SetFlash(&flash);
  LoadingScreen* screen = LoadingScreen::Create();
  ASSERT_NE(screen, nullptr);
  {
    q7test::ResidentData bare{"loading_screen_bare"};
    ASSERT_TRUE(bare.Load({}, {}));
    for (int32_t i = 0; i < 5; ++i) bare.Frame([] { LoadingScreen::Step(); });
    EXPECT_EQ(screen->GetLoadStep(), 0);
  }
  q7test::Bytes overlay;
  std::string error;
  ASSERT_TRUE(KtcWrite(q7test::KtcDir("", {q7test::KtcFile("overlay.sfl", q7test::Bytes(64, 7))}),
                       KtcWriterOptions{}, &overlay, nullptr, &error))
      << error;
  q7test::ResidentData full{"loading_screen_full"};
  ASSERT_TRUE(full.Load({}, {q7test::KtcFile(LoadingScreen::kNormalPackage, overlay),
                             q7test::KtcFile(LoadingScreen::kSimplePackage, overlay)}));
  EXPECT_TRUE(full.Frames([&] { return screen->GetState() == LoadingScreen::kIdle; }, [] { LoadingScreen::Step(); }));
  EXPECT_EQ(screen->GetLoadStep(), 4);
  LoadingScreen::Destroy();
  LoadingScreen::SetFlash(nullptr);
}

}  // namespace
