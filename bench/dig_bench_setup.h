#pragma once
// What the dig benchmarks share: a round picture's texels, the pieces'
// textures and colour table of our own writers loaded as the game loads them,
// a kit host whose 2D layer the benchmark names each frame, and flash slots
// that refuse every load (the effect pool settles at once and plays nothing).
// A set-up that fails stops the program with its line.
#include <cstdint>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "flash/flash_slots.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "trial_minigames/dig_piece_task.h"
#include "trial_minigames/dig_kit_host.h"
#include "writers/dat_writer.h"
#include "writers/dig_piece_textures.h"
#include "writers/srd_writer.h"

namespace q7bench {

// A side x side RGBA picture: an opaque light disc on transparent corners.
inline std::vector<uint8_t> DigDiscPicture(uint32_t side) {
  std::vector<uint8_t> rgba(size_t(side) * side * 4);
  for (uint32_t y = 0; y < side; ++y) {
    for (uint32_t x = 0; x < side; ++x) {
      const float dx = float(x) + 0.5f - side / 2.0f, dy = float(y) + 0.5f - side / 2.0f;
      uint8_t* t = &rgba[(size_t(y) * side + x) * 4];
      t[0] = t[1] = t[2] = 200;
      t[3] = dx * dx + dy * dy <= side * side / 4.0f ? 255 : 0;
    }
  }
  return rgba;
}

// Loads a finished container; the file keeps pointing into `images`.
inline void LoadDigResourceFile(SrdImages& images, Kt2ResourceFile* file, const std::string& what) {
  if (!Kt2ResourceFile::Load(file, images.srd.data(), images.srd.size(),
                             images.srdi.empty() ? nullptr : images.srdi.data(), images.srdi.size(),
                             images.srdv.empty() ? nullptr : images.srdv.data(), images.srdv.size(),
                             Kt2ResourceFactory::GetInstance()))
    SetupFailed(what + " does not load");
}

// The pieces' textures and "piece_colors.dat" (the resource layer must be up).
struct DigPieceData {
  DigPieceData() {
    SrdWriter writer;
    std::string error;
    if (!AddDigPieceTextures(&writer, &error) || !writer.Finish(&images, &error))
      SetupFailed("piece textures: " + error);
    LoadDigResourceFile(images, &textures, "the piece texture file");
    if (!DatBuildFromText(DigPieceColoursTableText(), &colours, &error)) SetupFailed("colour table: " + error);
  }
  DigPieceData(const DigPieceData&) = delete;
  DigPieceData& operator=(const DigPieceData&) = delete;

  SrdImages images;  // what `textures` reads
  Kt2ResourceFile textures;
  std::vector<uint8_t> colours;
};

// The kit's host with the 2D layer the benchmark sets before each draw.
class DigBenchHost : public DigKitHost {
 public:
  DigDrawPlace Get2DLayer() override { return place; }
  DigDrawPlace place;
};

// Every effect load is refused: the pool settles at once and plays nothing.
class NoDigFlash final : public FlashSlots {};

// The grid's draw task and its piece tasks through the window frame's phases.
inline void RunDigDrawPhases(DigGameDraw* draw) {
  for (KtTask* t = draw->GetFirstChild(); t != nullptr; t = t->GetNext()) t->PrePhase1();
  draw->PrePhase3();
  for (KtTask* t = draw->GetFirstChild(); t != nullptr; t = t->GetNext()) t->PrePhase3();
  draw->PostPhase3();
}

}  // namespace q7bench
