// Small movies written in the flash text form, built and played by q7tool
// (`flash build`, then `flash render` on lavapipe: the flash manager, the
// player's frames and the screen composition, as the game shows a screen),
// each picture compared with its golden PNG (flash_movie_<case>.png). A
// packaged case gets a texture container made from a picture of its own and
// may carry a 3D animation table.
// Skipped when no Vulkan device starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/png.h"
#include "support/golden_image.h"

namespace {

constexpr uint32_t kWidth = 192, kHeight = 108;  // the 1920 x 1080 screen at a tenth

struct MovieCase {
  const char* name;
  const char* label;
  int32_t frames;
  const char* text;
  const char* texts;  // --text options, each "KEY=VALUE"; a font is made when set
  bool package;       // built as a package with texture.srd (a 32 x 32 gradient)
  const char* options;  // more options of flash render
};

// Rectangles in screen pixels; vertex colours where 0x80 is full (1.0) and
// 8.8 colour-transform terms as decimals.
const MovieCase kCases[] = {
    {"shapes", "fl_in", 0,
     "shape red\n"
     "  quad color=70181880 left=0 right=600 top=0 bottom=400\n"
     "end\n"
     "shape two\n"
     "  quad color=18507080 left=0 right=300 top=0 bottom=300\n"
     "  quad color=20703080 left=300 right=600 top=200 bottom=500\n"
     "end\n"
     "main depths=3\n"
     "  frame fl_in\n"
     "    place2 depth=1 shape=red x=200 y=150\n"
     "    place2 depth=2 shape=two x=1000 y=300\n"
     "    place2 depth=3 shape=red sx=0.5 sy=0.5 r0=0.5 x=600 y=500\n"
     "    do stop\n"
     "end\n",
     nullptr, false, nullptr},
    // The same light box four times: as it is, tinted by multiply terms,
    // turned green by add terms, half transparent over the floor.
    {"color_transforms", "fl_in", 0,
     "shape box\n"
     "  quad color=70707080 left=0 right=360 top=0 bottom=360\n"
     "end\n"
     "shape floor\n"
     "  quad color=10305080 left=0 right=1920 top=700 bottom=1080\n"
     "end\n"
     "main depths=5\n"
     "  frame fl_in\n"
     "    place2 depth=1 shape=floor\n"
     "    place2 depth=2 shape=box x=80 y=500\n"
     "    place2 depth=3 shape=box x=540 y=500 mr=1 mg=0.25 mb=0.25\n"
     "    place2 depth=4 shape=box x=1000 y=500 mr=0.25 mg=0.25 mb=0.25 ag=0.5\n"
     "    place2 depth=5 shape=box x=1460 y=500 ma=0.5\n"
     "    do stop\n"
     "end\n",
     nullptr, false, nullptr},
    // A "_ca_" sprite clears the destination alpha; the band at depth 2 is
    // the mask of depths 3 and 4 (its clip depth); depth 5 is drawn whole.
    // The picture keeps the cleared alpha outside the mask (0 there).
    {"mask", "fl_in", 0,
     "shape full\n"
     "  quad color=00000080 left=0 right=1920 top=0 bottom=1080\n"
     "end\n"
     "shape band\n"
     "  quad color=80808080 left=0 right=1920 top=400 bottom=680\n"
     "end\n"
     "shape big\n"
     "  quad color=70401080 left=0 right=900 top=0 bottom=1080\n"
     "end\n"
     "shape small\n"
     "  quad color=10407080 left=0 right=300 top=0 bottom=300\n"
     "end\n"
     "instance clear\n"
     "sprite clear depths=1\n"
     "  frame\n"
     "    place2 depth=1 shape=full\n"
     "end\n"
     "main depths=5\n"
     "  frame fl_in\n"
     "    place2 depth=1 sprite=clear name=\"_ca_clear\"\n"
     "    place2 depth=2 shape=band clip=4\n"
     "    place2 depth=3 shape=big x=200\n"
     "    place2 depth=4 shape=small x=1300 y=200 sy=3\n"
     "    place2 depth=5 shape=small x=1500 y=60\n"
     "    do stop\n"
     "end\n",
     nullptr, false, nullptr},
    // A sprite in a sprite (an instance slot for each placement): the inner
    // one moves its box every frame; the outer places it twice, the second
    // time smaller and faded; the main timeline places the outer one twice,
    // the second time tinted. Played 2 frames from the label: the first
    // update after the goto runs frame 0 without a step, so the inner boxes
    // stand on their frame 1 (x = 100).
    {"nested_sprites", "fl_in", 2,
     "shape box\n"
     "  quad color=78682080 left=0 right=200 top=0 bottom=200\n"
     "end\n"
     "instance inner\n"
     "instance inner\n"
     "instance inner\n"
     "instance inner\n"
     "instance outer\n"
     "instance outer\n"
     "sprite inner depths=1\n"
     "  frame\n"
     "    place2 depth=1 shape=box\n"
     "  frame\n"
     "    place2 depth=1 x=100\n"
     "  frame\n"
     "    place2 depth=1 x=200\n"
     "    do stop\n"
     "end\n"
     "sprite outer depths=2\n"
     "  frame\n"
     "    place2 depth=1 sprite=inner\n"
     "    place2 depth=2 sprite=inner y=260 sx=0.5 sy=0.5 ma=0.5\n"
     "end\n"
     "main depths=2\n"
     "  frame fl_in\n"
     "    place2 depth=1 sprite=outer x=100 y=100\n"
     "    place2 depth=2 sprite=outer x=1000 y=500 mr=0.2 mb=1\n"
     "  frame\n"
     "  frame\n"
     "    do stop\n"
     "end\n",
     nullptr, false, nullptr},
    // A text field whose "<?who?>" tag the slot's dictionary replaces by a
    // string with a ruby tag; the instance name's "_rubi_" directive gives
    // the ruby room above the line.
    {"text_ruby", "fl_in", 0,
     "shape back\n"
     "  quad color=10182480 left=0 right=1920 top=300 bottom=800\n"
     "end\n"
     "text line color=FFE070FF left=0 top=450 width=1920 height=300 align=centre size=160 spacing=0 "
     "text=\"Gate 7 <?who?>\"\n"
     "main depths=2\n"
     "  frame fl_in\n"
     "    place2 depth=1 shape=back\n"
     "    place2 depth=2 text=line name=\"gate_rubi_s50\"\n"
     "    do stop\n"
     "end\n",
     "'who=<R=Mira,mi-ra> opens'", false, nullptr},
    // A 3D player (drawn by the composition's 3D pass, seen by the tool's
    // camera, whose view the screen fills) that its 3D animation table turns:
    // a textured card centred on the player's origin between two flat bars,
    // the table's key at frame 0 putting it at the screen's centre, the key at
    // frame 10 turning it about x, y and z and pushing it back. Played 5
    // frames: half way (rotation 10, 30, 5; depth 2).
    {"player_3d", "fl_in", 5,
     "texture card_tex\n"
     "shape card\n"
     "  quad texture=card_tex color=80808080 left=-400 right=400 top=-300 bottom=300\n"
     "end\n"
     "shape bars\n"
     "  quad color=70501880 left=-440 right=440 top=-340 bottom=-260\n"
     "  quad color=18507080 left=-440 right=440 top=260 bottom=340\n"
     "end\n"
     "main depths=2\n"
     "  frame fl_in\n"
     "    place2 depth=1 shape=card\n"
     "    place2 depth=2 shape=bars mb=0.5\n"
     "    do stop\n"
     "end\n"
     "anime3d\n"
     "  key frame=0 pos=9.6,-5.4,0 rot=0,0,0 scale=1,1 param=1 label=turn\n"
     "  key frame=10 pos=9.6,-5.4,4 rot=20,60,10 scale=1,1 param=0\n"
     "end\n",
     nullptr, true, "--3d --anime3d turn"},
};

class FlashMovieRenderTest : public ::testing::TestWithParam<MovieCase> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("q7_flash_movie_render_" + std::to_string(::getpid())));
    std::filesystem::create_directories(*folder_);
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(*folder_, ignored);
    delete folder_;
    folder_ = nullptr;
  }
  // Runs q7tool with `arguments`; its standard error goes to `err`.
  static int Tool(const std::string& arguments, const std::filesystem::path& err) {
    const std::string command = std::string("'") + Q7TOOL + "' " + arguments + " 2>'" + err.string() + "' >/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static std::filesystem::path* folder_;
};

std::filesystem::path* FlashMovieRenderTest::folder_ = nullptr;

TEST_P(FlashMovieRenderTest, DrawsItsGolden) {
  const MovieCase& c = GetParam();
  const std::filesystem::path base = *folder_ / c.name;
  const std::filesystem::path err = base.string() + ".err";
  {
    std::ofstream desc(base.string() + ".txt");
    desc << c.text;
  }
  std::string input = base.string() + ".sfl", package_option;
  if (c.package) {
    // A gradient: red across, green down, blue full.
    std::vector<uint8_t> pixels;
    for (uint32_t y = 0; y < 32; ++y)
      for (uint32_t x = 0; x < 32; ++x)
        pixels.insert(pixels.end(), {uint8_t(x * 8), uint8_t(y * 8), 255, 255});
    const std::string picture = base.string() + "_texture.png", srd = base.string() + "_texture.srd";
    std::string error;
    ASSERT_TRUE(platform::WritePng(picture, 32, 32, pixels.data(), 32 * 4, &error)) << error;
    ASSERT_EQ(Tool("srd texture '" + picture + "' '" + srd + "'", err), 0) << Read(err);
    input = base.string() + ".ktc";
    package_option = " --package '" + srd + "'";
  }
  ASSERT_EQ(Tool("flash build '" + base.string() + ".txt' '" + input + "'" + package_option, err), 0) << Read(err);
  std::string font_option;
  if (c.texts != nullptr) {
    const std::filesystem::path chars = *folder_ / "chars.txt";
    std::ofstream(chars) << "Gate 7 opens Mira mi-ra\n";
    const char* ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(std::filesystem::exists(ttf)) << ttf << " is missing (fonts-dejavu-core)";
    ASSERT_EQ(Tool(std::string("font build ") + ttf + " '" + (*folder_ / "font").string() + "' --chars '" +
                       chars.string() + "' --size 24",
                   err),
              0)
        << Read(err);
    font_option = " --font '" + (*folder_ / "font").string() + "' --text " + c.texts;
  }
  const std::filesystem::path png = base.string() + ".png";
  const int status = Tool("flash render '" + input + "' '" + png.string() + "' --label " + c.label + " --frames " +
                              std::to_string(c.frames) + " --width " + std::to_string(kWidth) + " --height " +
                              std::to_string(kHeight) + font_option + (c.options != nullptr ? " " : "") +
                              (c.options != nullptr ? c.options : ""),
                          err);
  const std::string message = Read(err);
  if (status != 0 && message.find("could not start") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
  ASSERT_EQ(status, 0) << message;
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
  std::string error;
  ASSERT_TRUE(platform::ReadPng(png.string(), &width, &height, &rgba, &error)) << error;
  ASSERT_EQ(width, kWidth);
  ASSERT_EQ(height, kHeight);
  q7test::GoldenOptions golden;
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  golden.allowed_pixels = 8;  // rasteriser edges
  EXPECT_TRUE(q7test::MatchesGolden(std::string("flash_movie_") + c.name, width, height, rgba.data(), golden));
}

INSTANTIATE_TEST_SUITE_P(Movies, FlashMovieRenderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MovieCase>& info) { return std::string(info.param.name); });

}  // namespace
