// Seeds of the archive, sound and table format targets, made by our writers
// from the formats tests' fixtures.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_seeds.h"
#include "formats/utf_table.h"
#include "support/acb_cue_fixture.h"
#include "support/acb_foreign_fixture.h"
#include "support/awb_foreign_fixture.h"
#include "support/cmp_foreign_fixture.h"
#include "support/cpk_foreign_fixture.h"
#include "support/dat_foreign_fixture.h"
#include "support/stx_foreign_fixture.h"
#include "support/acb_writer_fixture.h"
#include "support/acf_fixture.h"
#include "support/cpk_archive_fixture.h"
#include "support/cpk_mount_fixture.h"
#include "support/crilayla_fixture.h"
#include "support/hca_fixture.h"
#include "writers/hca_encoder.h"
#include "support/wav_fixture.h"
#include "formats/wav_file.h"
#include "writers/awb_writer.h"
#include "writers/cpk_writer.h"
#include "writers/crilayla_compressor.h"
#include "writers/utf_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// crilayla_fuzz: compressed images of text, runs, a period of five, random bytes.
void CrilaylaSeeds(SeedWriter& out) {
  using namespace crilayla_fixture;
  Bytes period(3000);
  for (size_t i = 0; i < period.size(); ++i) period[i] = uint8_t(i % 5 * 40);
  const std::pair<const char*, Bytes> seeds[] = {
      {"text.layla", TextLike(4000, 20)},
      {"zero_run.layla", Concat({Prefix(), Bytes(20000, 0)})},
      {"period_five.layla", period},
      {"run_after_random.layla", Concat({Prefix(), Bytes(400, 0), RandomBytes(2000, 21)})},
      {"mixed.layla", Concat({TextLike(1500, 22), RandomBytes(600, 23), Bytes(3000, 9), TextLike(1500, 24)})},
  };
  for (const auto& [name, data] : seeds) {
    Bytes image;
    if (out.Check(CrilaylaCompress(data.data(), data.size(), &image), name, "")) out.Add("crilayla_fuzz", name, image);
  }
}

// wav_file_fuzz: the writer's files (16-bit, float), files laid out by hand
// (8, 24 and 32 bits, a list chunk, data before the format, the extensible
// format) and one cut short.
void WavSeeds(SeedWriter& out) {
  using namespace wav_fixture;
  std::vector<float> wave(96);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = std::sin(float(i) * 0.3f) * 0.8f;
  Bytes pcm16, float32;
  if (!out.Check(WavWrite(wave.data(), 48, 2, 44100, WavSampleFormat::kPcm16, &pcm16), "a 16-bit wave", "") ||
      !out.Check(WavWrite(wave.data(), 32, 3, 48000, WavSampleFormat::kFloat32, &float32), "a float wave", "")) {
    return;
  }
  const std::pair<const char*, Bytes> seeds[] = {
      {"pcm16_stereo.wav", pcm16},
      {"float_3ch.wav", float32},
      {"pcm8.wav", Riff({Fmt(1, 1, 8000, 8), Data(Bytes{0, 64, 128, 200, 255})})},
      {"pcm24_list.wav",
       Riff({Chunk("LIST", Bytes{'I', 'N', 'F', 'O', 'x'}), Fmt(1, 1, 96000, 24), Data(Le({-8388608, 5, 8388607}, 3))})},
      {"pcm32_data_first.wav", Riff({Data(Le({1 << 30, -(1 << 30)}, 4)), Fmt(1, 2, 22050, 32)})},
      {"extensible_pcm16.wav", Riff({FmtExtensible(1, 2, 44100, 16), Data(Le({1, -1, 300, -300}, 2))})},
      {"extensible_float.wav", Riff({FmtExtensible(3, 1, 32000, 32), Data(WavFloats({0.5f, -2.0f}))})},
      {"cut.wav", Bytes(pcm16.begin(), pcm16.begin() + 60)},
  };
  for (const auto& [name, bytes] : seeds) out.Add("wav_file_fuzz", name, bytes);
}

// hca_header_fuzz and hca_decoder_fuzz: headers and streams of random frames
// (mono; stereo with high-frequency bands; a loop and a comment), and a stream
// of our encoder.
void HcaSeeds(SeedWriter& out) {
  using namespace hca_fixture;
  HcaHeader looped = StreamHeader(2, 3, 64, 40, 10, 4, 0x100);
  looped.loop_start_block = 1;
  looped.loop_end_block = 2;
  looped.volume = 0.75f;
  static const char kComment[] = "seed";
  looped.comment = kComment;
  looped.comment_length = 4;
  const Stream streams[] = {
      RandomStream(StreamHeader(1, 2, 32, 32, 0, 0, 0x80), 1),
      RandomStream(StreamHeader(2, 3, 64, 40, 10, 4, 0x100), 2),
      RandomStream(looped, 3),
  };
  const char* names[] = {"mono", "stereo_hfr", "loop_comment"};
  for (size_t i = 0; i < 3; ++i) {
    out.Add("hca_header_fuzz", std::string(names[i]) + ".hca", streams[i].header_bytes);
    out.Add("hca_decoder_fuzz", std::string(names[i]) + ".hca", streams[i].All());
  }
  std::vector<float> pcm(2 * 1500);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = float(0.4 * std::sin(double(i) * 0.05));
  HcaEncoderOptions options;
  options.quality = kHcaQualityLowest;
  Bytes encoded;
  if (out.Check(HcaEncode(pcm.data(), 1500, 2, 48000, options, &encoded), "an encoded stream", "")) {
    out.Add("hca_decoder_fuzz", "encoded.hca", encoded);
  }
}

// acb_file_fuzz: a sheet that reaches every part of the cue expansion, and an
// old kind-1 sheet.
void AcbCueSeeds(SeedWriter& out) {
  using namespace acb_cue_fixture;
  out.Add("acb_file_fuzz", "rich.acb", RichSheet());
  Builder old;
  old.sheet.version = 0x00300000;
  old.sheet.kind = 1;
  old.Cue(1, 3, old.Sequence(SequenceRow(1, {0, 1})));
  old.sheet.stream_work_size = Bytes(32, 0);
  out.Add("acb_file_fuzz", "old_kind1.acb", old.Build());
}

// acb_file_fuzz and awb_bank_fuzz: our writer's sheet (new, old with limits,
// memory only) and banks (its stream bank, wide IDs and positions, the other
// magic unaligned, a CPK bank with an ID table).
void SoundSeeds(SeedWriter& out) {
  using namespace acb_writer_fixture;
  AcbWriterSheet sheet = Sample();
  for (AcbWriterWaveform& wave : sheet.waveforms) wave.data.resize(24);
  const Built built = Write(sheet);
  out.Add("acb_file_fuzz", "sample.acb", built.acb);
  AcbWriterSheet old = sheet;
  old.version = 0x01150000;
  old.cue_limit_lists = 1;
  old.cue_limit_nodes = 2;
  out.Add("acb_file_fuzz", "old_with_limits.acb", Write(old).acb);
  AcbWriterSheet memory_only = sheet;
  for (AcbWriterWaveform& wave : memory_only.waveforms) wave.stream = false;
  out.Add("acb_file_fuzz", "memory_only.acb", Write(memory_only).acb);

  out.Add("awb_bank_fuzz", "stream.awb", built.awb);
  Bytes wide;
  std::string error;
  AwbWriterOptions options;
  options.id_width = 4;
  options.position_width = 8;
  options.alignment = 16;
  if (out.Check(AwbWrite({{3, Bytes(40, 1)}, {70000, Bytes(5, 2)}, {9, {}}}, options, &wide, &error), "a wide bank",
                error)) {
    out.Add("awb_bank_fuzz", "wide.awb", wide);
  }
  options = AwbWriterOptions{};
  options.crip_magic = true;
  options.alignment = 0;
  Bytes crip;
  if (out.Check(AwbWrite({{1, Bytes(10, 3)}, {2, Bytes(3, 4)}}, options, &crip, &error), "a bank", error)) {
    out.Add("awb_bank_fuzz", "crip_unaligned.awb", crip);
  }
  // A CPK bank with an ID table (converted in place when opened on memory).
  std::vector<CpkWriterEntry> entries(2);
  entries[0].path = "a";
  entries[0].id = 2;
  entries[0].data = Bytes(30, 5);
  entries[1].path = "b";
  entries[1].id = 4;
  entries[1].data = Bytes(9, 6);
  CpkWriterOptions cpk;
  cpk.toc = false;
  cpk.id_table = CpkIdTable::kDataLH;
  cpk.align = 16;
  Bytes archive;
  if (out.Check(CpkWrite(entries, cpk, &archive, &error), "a CPK bank", error)) {
    out.Add("awb_bank_fuzz", "cpk_bank.awb", archive);
  }
}

// acf_file_fuzz: settings with cue limits, an old version's bus names, DSP
// effects, and none at all.
void AcfSeeds(SeedWriter& out) {
  using namespace acf_fixture;
  AcfWriterDescription full = AcfSample();
  full.cue_limit_lists = 2;
  full.cue_limit_nodes = 3;
  out.Add("acf_file_fuzz", "full.acf", WriteAcf(full));
  AcfWriterDescription old = AcfSample();
  old.version = 0x01090000;
  out.Add("acf_file_fuzz", "old_bus_names.acf", WriteAcf(old));
  AcfWriterDescription effects = AcfSample();
  effects.raw_columns = {{10, EffectTable({{16, 255}, {1, 32}, {70, 8}}, 3)}};
  out.Add("acf_file_fuzz", "effects.acf", WriteAcf(effects));
  out.Add("acf_file_fuzz", "empty.acf", WriteAcf(AcfWriterDescription{}));
}

// cpk_mount_fuzz: archives with every table, scrambled, an ID map, IDs only,
// compressed; aligned to 16 bytes to keep them small.
void CpkMountSeeds(SeedWriter& out) {
  using namespace cpk_mount_fixture;
  CpkWriterOptions scrambled = FullOptions();
  scrambled.scramble = true;
  scrambled.crc_table = true;
  CpkWriterOptions id_map;
  id_map.id_table = CpkIdTable::kIdMap;
  id_map.sorted = false;
  CpkWriterOptions itoc_only;
  itoc_only.toc = false;
  itoc_only.id_table = CpkIdTable::kDataLH;
  CpkWriterOptions compressed;
  compressed.compress = true;
  compressed.write_mode = false;
  const std::pair<const char*, CpkWriterOptions> seeds[] = {{"full.cpk", FullOptions()},
                                                            {"scrambled.cpk", scrambled},
                                                            {"id_map.cpk", id_map},
                                                            {"itoc_only.cpk", itoc_only},
                                                            {"compressed.cpk", compressed}};
  for (const auto& [name, seed_options] : seeds) {
    CpkWriterOptions options = seed_options;
    options.align = 16;
    out.Add("cpk_mount_fuzz", name, Archive(options));
  }
}

// cpk_archive_fuzz: five entries in groups with attributes (one of text that
// compresses) under each table layout; aligned to 16 bytes to keep them small.
void CpkArchiveSeeds(SeedWriter& out) {
  using namespace cpk_archive_fixture;
  std::vector<CpkWriterEntry> entries;
  Bytes text;
  for (int i = 0; i < 40; ++i) {
    const std::string line = Numbered("line ", i % 5) + " again and again\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  const char* paths[] = {"a/b/one.bin", "a/Two.tex", "three", "DIR/FILE.BIN", "a/b/four.snd"};
  for (int i = 0; i < 5; ++i) {
    entries.push_back(
        Entry(paths[i], i == 0 ? text : CpkPattern(static_cast<size_t>(i * 11), static_cast<uint32_t>(i)), i * 2 + 1));
    entries.back().group = i % 2 ? "a/b" : "a/c";
    entries.back().attribute = i % 3 ? "tex" : "snd";
  }
  CpkWriterOptions toc_only;
  toc_only.id_table = CpkIdTable::kNone;
  CpkWriterOptions full;
  full.gtoc = true;
  full.etoc = true;
  full.local_dir = "local";
  CpkWriterOptions id_map;
  id_map.id_table = CpkIdTable::kIdMap;
  id_map.scramble = true;
  id_map.crc_table = true;
  CpkWriterOptions ids_only;
  ids_only.toc = false;
  ids_only.write_mode = false;
  CpkWriterOptions compressed;
  compressed.compress = true;
  compressed.sorted = false;
  const std::pair<const char*, CpkWriterOptions> seeds[] = {{"toc_only.cpk", toc_only},
                                                            {"full.cpk", full},
                                                            {"id_map.cpk", id_map},
                                                            {"ids_only.cpk", ids_only},
                                                            {"compressed.cpk", compressed}};
  for (const auto& [name, seed_options] : seeds) {
    CpkWriterOptions options = seed_options;
    options.align = 16;
    out.Add("cpk_archive_fuzz", name, WriteCpk(entries, options));
  }
}

// utf_table_fuzz: a table of every type, one of every storage (constant,
// absent, both, a pooled first string, a column without name), a nested table
// and one without rows.
void UtfTableSeeds(SeedWriter& out) {
  auto build = [&](const char* name, const UtfWriter& writer) {
    Bytes bytes;
    out.Check(writer.Build(&bytes), name, "");
    return bytes;
  };
  UtfWriter types("AllTypes");
  for (int32_t code = 0; code < kUtfTypeCount; ++code) types.AddColumn(UtfTable::TypeName(code), UtfType(code));
  for (int r = 0; r < 3; ++r) {
    types.AddRow();
    for (int32_t code = 0; code < kUtfTypeCount; ++code) {
      if (code == kUtfString) {
        types.SetText(r, code, r == 1 ? "" : "text" + std::to_string(r));
      } else if (code == kUtfVLData) {
        types.SetData(r, code, Bytes(static_cast<size_t>(r * 3), 0xAB));
      } else if (code == kUtfGuid) {
        types.Set(r, code, UtfCell::Guid(0x0123456789ABCDEFull * r, ~0ull));
      } else {
        types.SetUint(r, code, 0x8877665544332211ull >> r);
      }
    }
  }
  out.Add("utf_table_fuzz", "all_types.utf", build("all_types.utf", types));

  UtfWriter storage("Storage");
  storage.SetPoolFirstString("<first>");
  const int32_t constant = storage.AddColumn("Const", kUtfFloat32, UtfStorage::kConstant);
  storage.SetConstant(constant, UtfCell::Float32(2.5f));
  storage.AddColumn("Absent", kUtfUint16, UtfStorage::kAbsent);
  const int32_t both =
      storage.AddColumnWithFlags("Both", kUtfFlagName | kUtfFlagConstant | kUtfFlagPerRow | kUtfUint16);
  storage.SetConstant(both, UtfCell::Uint(7));
  const int32_t text = storage.AddColumn("Text", kUtfString);
  storage.AddColumn(nullptr, kUtfUint8);
  const char* words[] = {"pear", "apple", nullptr, "fig", "apple"};
  for (const char* word : words) {
    const uint32_t row = storage.AddRow();
    storage.Set(row, text, word != nullptr ? UtfCell::Text(word) : UtfCell::NullText());
  }
  out.Add("utf_table_fuzz", "storage.utf", build("storage.utf", storage));

  UtfWriter inner("Inner");
  const int32_t id = inner.AddColumn("ID", kUtfUint16);
  for (int r = 0; r < 4; ++r) inner.SetUint(inner.AddRow(), id, static_cast<uint64_t>(r * 5));
  UtfWriter outer("Outer");
  const int32_t child = outer.AddColumn("Child", kUtfVLData);
  outer.SetData(outer.AddRow(), child, build("nested.utf", inner));
  out.Add("utf_table_fuzz", "nested.utf", build("nested.utf", outer));

  UtfWriter empty("Empty");
  empty.AddColumn("Nothing", kUtfUint32);
  out.Add("utf_table_fuzz", "no_rows.utf", build("no_rows.utf", empty));
}

// acb_file_fuzz and acf_file_fuzz: our writers' sheet and settings with every
// table laid out again (pools in another order, data cells moved, bytes between).
void AcbForeignSeeds(SeedWriter& out) {
  using namespace acb_foreign_fixture;
  Bytes sheet, stream, settings;
  std::string error;
  AcfWriterDescription description;
  if (!out.Check(AcbWrite(ForeignSheet(), &sheet, &stream, &error), "a cue sheet", error) ||
      !out.Check(AcfParseDescription(kSettings, &description, &error), "a settings description", error) ||
      !out.Check(AcfWrite(description, &settings, &error), "a settings file", error)) {
    return;
  }
  out.Add("acb_file_fuzz", "relaid.acb", Relay(sheet.data(), sheet.size()));
  out.Add("acf_file_fuzz", "relaid.acf", Relay(settings.data(), settings.size()));
}

// awb_bank_fuzz: banks laid out by hand (laid_out_<n>.awb).
void AwbForeignSeeds(SeedWriter& out) {
  int n = 0;
  for (const auto& [name, bank] : awb_foreign_fixture::ForeignCases()) {
    out.Add("awb_bank_fuzz", "laid_out_" + std::to_string(n++) + ".awb", bank.Image());
  }
}

// cpk_archive_fuzz: archives laid out by hand (laid_out_<n>.cpk).
void CpkForeignSeeds(SeedWriter& out) {
  int n = 0;
  for (const cpk_foreign_fixture::ForeignCase& c : cpk_foreign_fixture::ForeignCpkCases()) {
    out.Add("cpk_archive_fuzz", "laid_out_" + std::to_string(n++) + ".cpk", c.archive.Image());
  }
}

// dat_table_fuzz: a table with UTF-16 texts stored twice, a pad byte before
// them and bytes after the pools, and its dump.
void DatForeignSeeds(SeedWriter& out) {
  for (const dat_foreign_fixture::ForeignDatCase& c : dat_foreign_fixture::DatCases()) {
    if (std::string(c.what).find("UTF-16 texts twice") != 0) continue;
    std::string text, error;
    if (!out.Check(DatDumpImage(c.image.data(), c.image.size(), &text, &error), "a dump", error)) continue;
    out.Add("dat_table_fuzz", "laid_out.dat", c.image);
    out.Add("dat_table_fuzz", "laid_out.tsv", Bytes(text.begin(), text.end()));
  }
}

// stx_table_fuzz: a text table of 12-byte entries holding bytes of their own,
// and its dump.
void StxForeignSeeds(SeedWriter& out) {
  for (const stx_foreign_fixture::ForeignStxCase& c : stx_foreign_fixture::StxCases()) {
    if (std::string(c.what).find("entries of 12 bytes") != 0) continue;
    std::string text, error;
    StxWriterOptions options;
    if (!out.Check(StxDumpImage(c.image.data(), c.image.size(), &text, &options, &error), "a dump", error)) continue;
    out.Add("stx_table_fuzz", "laid_out.stx", c.image);
    out.Add("stx_table_fuzz", "laid_out.txt", Bytes(text.begin(), text.end()));
  }
}

// cmp_container_fuzz: a container of three codecs with a chunk no encoder of
// ours makes and bytes after its blocks.
void CmpForeignSeeds(SeedWriter& out) {
  for (const cmp_foreign_fixture::ForeignCmpCase& c : cmp_foreign_fixture::Cases()) {
    if (std::string(c.what).find("blocks of three codecs") != 0) continue;
    out.Add("cmp_container_fuzz", "laid_out.cmp", c.file);
  }
}

}  // namespace

void WriteFormatsSeeds(SeedWriter& out) {
  CrilaylaSeeds(out);
  WavSeeds(out);
  HcaSeeds(out);
  AcbCueSeeds(out);
  SoundSeeds(out);
  AcfSeeds(out);
  CpkMountSeeds(out);
  CpkArchiveSeeds(out);
  UtfTableSeeds(out);
  AcbForeignSeeds(out);
  AwbForeignSeeds(out);
  CpkForeignSeeds(out);
  DatForeignSeeds(out);
  StxForeignSeeds(out);
  CmpForeignSeeds(out);
}
