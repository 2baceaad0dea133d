#pragma once
// Flash movies for the flash_reader_fuzz seeds and the test that reads them:
// movies that place shapes, texts and nested named sprites, mask, move,
// remove, jump by label and frame, set targets and call URLs; and one cut
// short.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/flash_file_builder.h"

namespace flash_movie_seeds {

using namespace q7test;
// The writers' own types of these names are at global scope too.
using q7test::FlashColorTransform;
using q7test::FlashFrame;
using q7test::FlashMatrix;
using q7test::FlashQuad;
using q7test::FlashSignedBits;
using q7test::FlashTag;
using q7test::FlashTimeline;

inline std::vector<uint8_t> Nested() {
  FlashFileBuilder b;
  b.SetTextureCount(1);
  b.AddShape({FlashQuad{0, 0xFFFFFFFFu, -8, 8, -8, 8}, FlashQuad{}});
  b.AddText(FlashText{.initial_text = "<?msg?>"});
  FlashTimeline leaf{.character_id = 2, .depth_count = 2};
  leaf.frames.push_back({"", {FlashPlaceObject(1, 3, 0, FlashMatrix(0.5f, 0.5f, 3, 4), FlashColorMultiply(1, 1, 1, 0.5f))}});
  leaf.frames.push_back({"spin", {FlashPlaceObject2({.depth = 1, .matrix = FlashTranslate(-2, 9)}),
                                  FlashDoAction(FlashActions().GotoLabel("spin"))}});
  FlashTimeline holder{.character_id = 1, .depth_count = 3};
  holder.frames.push_back({"", {FlashPlaceObject2({.depth = 1, .kind = 3, .id = 0, .clip_depth = 3}),
                                FlashPlaceObject2({.depth = 2, .kind = 5, .id = 2, .name = "leaf"}),
                                FlashPlaceObject2({.depth = 3, .kind = 4, .id = 0, .name = "_a_text"})}});
  holder.frames.push_back({"", {FlashDoAction(FlashActions().Stop())}});
  b.AddSprite(holder).AddSprite(leaf).AddPlace(0).AddPlace(1).AddPlace(1);
  FlashTimeline main{.depth_count = 4};
  main.frames.push_back({"fl_in", {FlashPlaceObject2({.depth = 1, .kind = 5, .id = 1, .name = "holder"}),
                                   FlashPlaceObject(2, 5, 2)}});
  main.frames.push_back({"", {FlashDoAction(FlashActions().SetTarget("leaf").Stop().SetTarget("").GetUrl("SE", "7"))}});
  main.frames.push_back({"fl_wait", {FlashRemoveObject(2, 5), FlashDoAction(FlashActions().Stop())}});
  main.frames.push_back({"fl_ok", {FlashRemoveObject2(1), FlashDoAction(FlashActions().GotoFrame(1).Play())}});
  main.frames.push_back({"fl_out", {FlashDoInitAction(FlashActions().Previous().Next())}});
  b.AddMain(main);
  return b.Build();
}

inline std::vector<uint8_t> Flat() {
  FlashFileBuilder b;
  b.AddShape({FlashQuad{}});
  FlashTimeline main{.depth_count = 2};
  main.frames.push_back({"", {FlashPlaceObject(1, 3, 0)}});
  main.frames.push_back({"", {FlashShowFrame()}});
  main.frames.push_back({"loop", {FlashRemoveObject(1, 3), FlashDoAction(FlashActions().GotoLabel("loop"))}});
  b.AddMain(main);
  return b.Build();
}

// The seeds by name: the nested movie, the flat one, the nested one cut short.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  seeds.emplace_back("nested.bin", Nested());
  seeds.emplace_back("flat.bin", Flat());
  std::vector<uint8_t> cut = Nested();
  cut.resize(cut.size() - 5);
  seeds.emplace_back("nested_cut.bin", cut);
  return seeds;
}

}  // namespace flash_movie_seeds
