// Seeds of the file layer's targets (packages, their LZ entries, compressed
// chunks and containers), made by our writers from the files tests' fixtures.
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "files/cmp_codecs.h"
#include "files/cmp_container.h"
#include "fuzz_seeds.h"
#include "support/cmp_codecs_fixture.h"
#include "support/cmp_container_fixture.h"
#include "support/ktc_foreign_fixture.h"
#include "support/package_fixture.h"
#include "support/sample_data.h"
#include "writers/ktc_writer.h"
#include "writers/lz8_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
using q7test::KtcDir;
using q7test::KtcFile;
using q7test::RandomData;
using q7test::RunData;
using q7test::TextData;

// package_index_fuzz: packages of our writer (empty, nested with stored and
// LZ entries at several alignments, LZ entries of text, runs and noise, a
// copy job's sizes, separate files); lz8_entry_fuzz: our encoder's streams and
// one run of seven written by hand.
void PackageSeeds(SeedWriter& out) {
  auto write = [&](const KtcNode& root) {
    Bytes image;
    std::string error;
    out.Check(KtcWrite(root, KtcWriterOptions{}, &image, nullptr, &error), "a package", error);
    return image;
  };
  out.Add("package_index_fuzz", "empty.ktc", write(KtcDir("", {})));
  out.Add("package_index_fuzz", "nested.ktc",
          write(KtcDir("", {KtcFile("a.txt", TextData(200, 1), KtcStorage::kStored),
                            KtcDir("model", {KtcFile("m.srd", RandomData(64, 2), KtcStorage::kStored),
                                             KtcFile("m.srdi", RandomData(48, 3), KtcStorage::kStored, 8),
                                             KtcFile("m.srdv", RunData(300, 4), KtcStorage::kLz, 12), KtcDir("empty", {})}),
                            KtcFile("walk.san", RunData(120, 5), KtcStorage::kLz)})));
  out.Add("package_index_fuzz", "lz_entries.ktc",
          write(KtcDir("", {KtcFile("text.lz", TextData(1500, 6), KtcStorage::kLz),
                            KtcFile("runs.lz", RunData(1200, 7), KtcStorage::kLz),
                            KtcFile("noise.lz", RandomData(80, 8), KtcStorage::kLz)})));
  out.Add("package_index_fuzz", "copy_job.ktc",
          write(KtcDir("", {KtcFile("k1024.bin", RandomData(1024, 9), KtcStorage::kStored, 6),
                            KtcFile("k1023.bin", RunData(1023, 10), KtcStorage::kStored)})));
  out.Add("package_index_fuzz", "separate.ktc",
          write(KtcDir("", {KtcFile("far.bin", RandomData(100, 11), KtcStorage::kSeparate),
                            KtcDir("d", {KtcFile("far.srd", RandomData(50, 12), KtcStorage::kSeparate)})})));
  const Bytes text = TextData(2000, 13);
  const Bytes runs = RunData(1500, 14);
  const Bytes random = RandomData(300, 15);
  for (const auto& [name, input] : {std::pair{"text", &text}, std::pair{"runs", &runs}, std::pair{"random", &random}}) {
    Bytes stream;
    Lz8Encode(input->data(), input->size(), &stream);
    out.Add("lz8_entry_fuzz", std::string(name) + ".lz", stream);
  }
  out.Add("lz8_entry_fuzz", "run_of_seven.lz", Bytes{0x80, 0x41, 0xFF, 0x13});
}

// package_index_fuzz: packages laid out by hand (laid_out_<n>.ktc).
void KtcForeignSeeds(SeedWriter& out) {
  int n = 0;
  for (const ktc_foreign_fixture::ForeignCase& c : ktc_foreign_fixture::ForeignCases()) {
    out.Add("package_index_fuzz", "laid_out_" + std::to_string(n++) + ".ktc", c.image);
  }
}

// cmp_chunk_fuzz: each codec's chunk of text and of runs, a stored chunk of
// noise, and the high-compression encoder's chunk of text.
void CmpChunkSeeds(SeedWriter& out) {
  using namespace cmp_codecs_fixture;
  const Bytes text = TextData(2000, 1);
  const Bytes runs = RunData(1500, 2);
  const Bytes random = RandomData(300, 3);
  for (const Codec& codec : kCodecs) {
    std::string name = std::string(codec.tag + 1);
    for (auto& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    out.Add("cmp_chunk_fuzz", name + "_text.chunk", Encode(codec, text));
    out.Add("cmp_chunk_fuzz", name + "_runs.chunk", Encode(codec, runs));
  }
  out.Add("cmp_chunk_fuzz", "cr0_random.chunk", Encode(kCodecs[0], random));
  Bytes work(ChunkRoom(text.size()));
  Bytes clh(ChunkRoom(text.size()) + 1024);
  clh.resize(ClhEncode(clh.data(), clh.size(), work.data(), work.size(), text.data(), text.size(), nullptr));
  out.Add("cmp_chunk_fuzz", "clh_text.chunk", clh);
}

// cmp_container_fuzz: our encoder's containers, one a codec, blocks of
// several sizes, and an empty one.
void CmpContainerSeeds(SeedWriter& out) {
  using namespace cmp_container_fixture;
  const std::pair<const char*, Bytes> seeds[] = {
      {"best_mixed_blocks.cmp", CmpContainerEncode(CmpContainerMixedData(6000, 91), 1, kCmpCodecBest)},
      {"bestlz_text_single.cmp", CmpContainerEncode(TextData(3000, 92), 0, kCmpCodecBestLz)},
      {"clh_text_blocks.cmp", CmpContainerEncode(TextData(5000, 93), 2, kCmpCodecClh)},
      {"cr0_random.cmp", CmpContainerEncode(RandomData(500, 94), 0, kCmpCodecStored)},
      {"cln_runs_blocks.cmp", CmpContainerEncode(RunData(4000, 95), 1, kCmpCodecCln)},
      {"empty.cmp", CmpContainerEncode(Bytes(), 0, kCmpCodecBest)},
  };
  for (const auto& [name, bytes] : seeds) {
    if (out.Check(!bytes.empty(), name, "the encoder wrote nothing")) out.Add("cmp_container_fuzz", name, bytes);
  }
}

}  // namespace

void WriteFilesSeeds(SeedWriter& out) {
  PackageSeeds(out);
  KtcForeignSeeds(out);
  CmpChunkSeeds(out);
  CmpContainerSeeds(out);
}
