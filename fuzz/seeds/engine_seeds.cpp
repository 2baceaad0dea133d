// Seeds of the engine's targets (programs, remote-debug blobs, postprocess
// blocks, resource containers, font blocks, flash movies), made by our
// writers from the tests' fixtures.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_seeds.h"
#include "kernel/byte_order.h"
#include "postprocess/postprocess_anime.h"
#include "support/flash_movie_seeds.h"
#include "support/font_block_seeds.h"
#include "support/postprocess_block_fixture.h"
#include "support/remote_debug_fixture.h"
#include "support/srd_foreign_fixture.h"
#include "writers/gsc_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// gsc_program_fuzz: programs of our writer: an empty entry, calls with
// values, branches and sub-actions, one without its data block.
void GscProgramSeeds(SeedWriter& out) {
  std::vector<std::pair<std::string, GscProgramWriter>> programs(4);
  programs[0].first = "empty_entry";
  programs[0].second.Entry(-1).End();
  programs[1].first = "calls_with_values";
  {
    GscProgramWriter& w = programs[1].second;
    w.Entry(-1).Call(1, {w.AddInt(5), w.AddFloat(2.5f), w.AddString("text")}).Call(2).End();
  }
  programs[2].first = "branches_and_sub_actions";
  {
    GscProgramWriter& w = programs[2].second;
    w.Entry(-1).Call(0, {w.AddInt(1)}).Branch(1, {w.AddInt(2)}).Branch(-3, {}).Run(1).Wait(2).End();
    w.Entry(1).Call(1).End();
    w.Entry(2).Call(2, {w.AddInt(3)}).End();
  }
  programs[3].first = "no_data_block";
  programs[3].second.SetWriteData(false);
  programs[3].second.Entry(-1).Call(1).Call(0x7FFF).End();
  for (const auto& [name, writer] : programs) {
    Bytes image;
    std::string error;
    if (out.Check(writer.Write(&image, &error), name.c_str(), error)) out.Add("gsc_program_fuzz", name + ".gsc", image);
  }
}

// remote_debug_blob_fuzz: blobs of no item, one, every kind, a packed list,
// as many as an object holds, and the mixed one cut short.
void RemoteDebugBlobSeeds(SeedWriter& out) {
  using namespace remote_debug_fixture;
  std::vector<std::pair<std::string, Bytes>> seeds;
  KtDebugRemoteData empty;
  seeds.emplace_back("empty.bin", BlobOf(empty));
  KtDebugRemoteData one;
  one.AddInt(1);
  seeds.emplace_back("one_int.bin", BlobOf(one));
  KtDebugRemoteData mixed;
  FillMixed(&mixed);
  seeds.emplace_back("mixed.bin", BlobOf(mixed));
  KtDebugRemoteData packed;
  packed.Pack("f3is2", 0.5, 1.5, 2.5, 42, "KtLib/Hardware/Light", nullptr);
  seeds.emplace_back("packed.bin", BlobOf(packed));
  KtDebugRemoteData full;
  for (int32_t i = 0; i < KtDebugRemoteData::kMaxItems; ++i) full.AddColor(uint8_t(i), uint8_t(i * 3), 0);
  seeds.emplace_back("full.bin", BlobOf(full));
  Bytes truncated = BlobOf(mixed);
  truncated.resize(truncated.size() - 3);
  seeds.emplace_back("truncated.bin", truncated);
  for (const auto& [name, bytes] : seeds) {
    if (out.Check(!bytes.empty(), name.c_str(), "no blob")) out.Add("remote_debug_blob_fuzz", name, bytes);
  }
}

// postprocess_anime_fuzz: blocks with a record of every animated kind that
// moves, stays at its defaults, or is cut four bytes short.
void PostprocessAnimeSeeds(SeedWriter& out) {
  using namespace postprocess_block_fixture;
  alignas(16) uint8_t block[8192];
  BlockBuilder moving, defaults, short_records;
  for (int32_t kind : PostprocessAnimeKinds()) {
    const std::vector<uint8_t> record = MovingRecord(kind);
    moving.Add(uint8_t(kind), record);
    defaults.Add(uint8_t(kind), {});
    short_records.Add(uint8_t(kind), std::vector<uint8_t>(record.begin(), record.end() - 4));
  }
  for (auto& [name, builder] : {std::pair<const char*, BlockBuilder*>{"every_kind_moving.ppp", &moving},
                                {"every_kind_defaults.ppp", &defaults},
                                {"every_kind_short.ppp", &short_records}}) {
    const size_t size = builder->Finish(block);
    out.Add("postprocess_anime_fuzz", name, Bytes(block, block + size));
  }
}

// srd_file_fuzz: containers laid out by hand (laid_out_<n>.bin), in the
// target's framing: uint32 ".srdi" size, uint32 ".srdv" size, the three images.
void SrdForeignSeeds(SeedWriter& out) {
  int n = 0;
  for (const auto& [name, images] : srd_foreign_fixture::ForeignCases()) {
    Bytes seed(8);
    WriteLe32(seed.data(), uint32_t(images.srdi.size()));
    WriteLe32(seed.data() + 4, uint32_t(images.srdv.size()));
    seed.insert(seed.end(), images.srd.begin(), images.srd.end());
    seed.insert(seed.end(), images.srdi.begin(), images.srdi.end());
    seed.insert(seed.end(), images.srdv.begin(), images.srdv.end());
    out.Add("srd_file_fuzz", "laid_out_" + std::to_string(n++) + ".bin", seed);
  }
}

}  // namespace

void WriteEngineSeeds(SeedWriter& out) {
  GscProgramSeeds(out);
  RemoteDebugBlobSeeds(out);
  PostprocessAnimeSeeds(out);
  SrdForeignSeeds(out);
  for (const auto& [name, bytes] : font_block_seeds::Seeds()) out.Add("font_block_fuzz", name, bytes);
  for (const auto& [name, bytes] : flash_movie_seeds::Seeds()) out.Add("flash_reader_fuzz", name, bytes);
}
