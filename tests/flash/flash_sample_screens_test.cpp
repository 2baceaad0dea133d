// The sample game's flash screens (content/flash/) build, load as flash
// resources, and carry the labels their users play: the conversation window's
// fl_in, fl_wait, fl_ok and fl_out (waiting on a stop), the name plate's, and
// the title's fl_in then fl_wait, fl_list and fl_back; the window's text field shows the key the
// message window writes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "flash/game_flash_data.h"
#include "flash/game_flash_database.h"
#include "flash/game_flash_resource.h"
#include "flash/game_flash_tag.h"
#include "writers/flash_writer_text.h"

namespace {

struct Screen {
  const char* path;  // under content/flash/
  std::vector<const char*> labels;
  std::vector<const char*> waiting;  // labels whose frame stops the timeline
};

std::string ReadContent(const std::string& path) {
  std::ifstream in(std::string(Q7_CONTENT_DIR) + "/flash/" + path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The frame's first DoAction starts with Stop.
bool Stops(const GameFlashFrame& frame) {
  for (uint16_t t = 0; t < frame.tag_count; ++t) {
    const GameFlashTagData* tag = frame.tag_list[t];
    if (tag != nullptr && tag->GetCode() == 12) return tag->GetBodyLength() >= 4 && tag->GetBody()[0] == 0x07;
  }
  return false;
}

TEST(FlashSampleScreens, LoadWithTheLabelsTheGamePlays) {
  const Screen kScreens[] = {
      {"adv/adv_kaiwa_window.txt",
       {"fl_in", "fl_wait", "fl_ok", "fl_out", "fl_nomal_in", "fl_hero_in", "fl_nomal_out", "fl_hero_out"},
       {"fl_wait", "fl_nomal_wait", "fl_hero_wait"}},
      {"adv/adv_window_name_US.txt",
       {"fl_in", "fl_out", "fl_hero_in_1", "fl_hero_in_2", "fl_hero_out_1", "fl_hero_out_2", "fl_hero_wait", "fl_wait",
        "fl_stop", "fl_change"},
       {"fl_wait", "fl_hero_wait"}},
      // fl_list and fl_back frame the save slots' list over the title.
      {"title/title_menu.txt", {"fl_in", "fl_wait", "fl_out", "fl_list", "fl_back"}, {"fl_wait", "fl_list", "fl_back"}},
  };
  for (const Screen& screen : kScreens) {
    SCOPED_TRACE(screen.path);
    const std::string text = ReadContent(screen.path);
    ASSERT_FALSE(text.empty());
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_TRUE(FlashBuildFromText(text, &image, &error)) << error;
    GameFlashResource* resource = GameFlashResource::Create(image.data(), image.size(), screen.path);
    ASSERT_NE(resource, nullptr);
    const GameFlashTimelineData* main = resource->GetMainTimelineData();
    for (const char* label : screen.labels) EXPECT_GE(main->FindFrameByLabel(label), 0) << label;
    for (const char* label : screen.waiting) {
      const int32_t frame = main->FindFrameByLabel(label);
      ASSERT_GE(frame, 0) << label;
      EXPECT_TRUE(Stops(main->GetFrame(uint32_t(frame)))) << label;
    }
    // fl_in comes first and plays into fl_wait.
    EXPECT_EQ(main->FindFrameByLabel("fl_in"), 0);
    EXPECT_LT(main->FindFrameByLabel("fl_in"), main->FindFrameByLabel("fl_wait"));
    if (std::string(screen.path) == "adv/adv_kaiwa_window.txt") {
      ASSERT_EQ(resource->GetTextDatabase()->GetCount(), 1u);
      EXPECT_STREQ(resource->GetTextDatabase()->GetText(0)->GetInitialText(), "<?MESSAGE_WHITE?>");
      EXPECT_EQ(resource->GetTextureCount(), 21u);  // the window looks copy textures among slots 0-20
    }
    delete resource;
  }
}

}  // namespace
