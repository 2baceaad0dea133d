#include "shell/game_config_apply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/game_config.h"

namespace {

// A small settings file: the game's own text for a few chosen values, every
// other key at its default, then the case's edit of one line.
std::string SettingsFile(const std::string& from, const std::string& to) {
  GameConfig config;
  GameConfig::GetDefaultBindings(config.bindings);
  config.window_mode = 1;  // borderless: full screen, so the full-screen render size counts
  config.window_top_x = 40;
  config.window_top_y = 30;
  config.window_size_x = 1280;
  config.window_size_y = 720;
  config.fullscreen_render_size_x = 2560;
  config.fullscreen_render_size_y = 1440;
  config.pad_help_type = 2;
  config.mouse_speed = 1.5f;
  config.fxaa = 0;
  config.BuildText();
  std::string text = config.GetText();
  if (!from.empty()) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

// Every key an owner took, as "key value".
class RecordingOwners final : public GameConfigOwners {
 public:
  void ApplyWindow(const GameConfigWindow& w) override {
    Add("window " + std::to_string(w.x) + "," + std::to_string(w.y) + " " + std::to_string(w.width) + "x" +
        std::to_string(w.height) + (w.full_screen ? " full" : "") + (w.borderless ? " borderless" : ""));
  }
  void ApplyDisplaySize(int32_t width, int32_t height) override {
    Add("display " + std::to_string(width) + "x" + std::to_string(height));
  }
  void ApplyPadHelpType(int32_t type) override { Add("pad_help_type " + std::to_string(type)); }
  void ApplyFxaaSetting(int32_t setting) override { Add("fxaa " + std::to_string(setting)); }
  void ApplyKeyBinding(int32_t action, int32_t slot, int32_t key) override {
    if (action == 0 && slot == 0) Add("pad_up " + std::to_string(key));
    if (action == GameConfig::kPadAnyAction) Add("pad_any " + std::to_string(key));
  }
  void ApplyMouseSpeed(float speed) override { Add("mouse_speed " + std::to_string(speed)); }

  bool Took(const std::string& entry) const {
    for (const std::string& e : taken)
      if (e == entry) return true;
    return false;
  }
  bool TookKey(const std::string& key) const {
    for (const std::string& e : taken)
      if (e.compare(0, key.size() + 1, key + " ") == 0) return true;
    return false;
  }
  std::vector<std::string> taken;

 private:
  void Add(const std::string& entry) { taken.push_back(entry); }
};

TEST(ApplyConfigTest, EachKeyReachesItsOwner) {
  GameConfig config;
  config.SetText(SettingsFile("", ""));
  ASSERT_EQ(config.Parse(), 1);
  ASSERT_EQ(config.isValid, 1);
  RecordingOwners owners;
  ApplyConfig(config, owners);
  int up[GameConfig::kActionCount][GameConfig::kSlotCount];
  GameConfig::GetDefaultBindings(up);
  for (const std::string& entry :
       {std::string("window 40,30 1280x720 full borderless"), std::string("display 2560x1440"),
        std::string("pad_help_type 2"), std::string("fxaa 0"), "pad_up " + std::to_string(up[0][0]),
        "mouse_speed " + std::to_string(1.5f)})
    EXPECT_TRUE(owners.Took(entry)) << entry;
  // pad_any's line is never stored: the input layer keeps its own keys rather
  // than taking the empty row the file leaves.
  EXPECT_FALSE(owners.TookKey("pad_any"));
}

// A key missing or a value the owner cannot take leaves the owner's default:
// an incomplete file hands nothing at all, a mouse speed not above 0 only
// that key.
TEST(ApplyConfigTest, AMissingOrBadValueLeavesTheDefault) {
  struct Case {
    const char* name;
    std::string from, to;
    bool anything;         // the other keys are still handed
    const char* withheld;  // the key no owner gets
  };
  const Case cases[] = {
      {"fxaa missing", "fxaa = off", "", false, "fxaa"},
      {"fxaa given a number", "fxaa = off", "fxaa = 0", false, "fxaa"},
      {"another version", "version_num = 1.01", "version_num = 1.00", false, "window"},
      {"mouse speed of 0", "mouse_speed = 1.5", "mouse_speed = 0.0", true, "mouse_speed"},
      {"negative mouse speed", "mouse_speed = 1.5", "mouse_speed = -2.0", true, "mouse_speed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameConfig config;
    config.SetText(SettingsFile(c.from, c.to));
    config.Parse();
    RecordingOwners owners;
    ApplyConfig(config, owners);
    EXPECT_FALSE(owners.TookKey(c.withheld));
    EXPECT_EQ(owners.TookKey("fxaa") || owners.TookKey("window"), c.anything);
  }
}

}  // namespace
