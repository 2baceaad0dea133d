// Seeds of the data-table and text-table targets, made by our writers from
// the tables tests' fixtures.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_seeds.h"
#include "support/dat_table_fixture.h"
#include "writers/stx_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// dat_table_fuzz: tables of every type, no columns, a label of two names, labels
// of one hash (two found by search, six of a made block), many rows; and a text form.
void DatSeeds(SeedWriter& out) {
  using namespace dat_table_fixture;
  std::vector<std::pair<std::string, Bytes>> seeds;
  seeds.emplace_back("empty.dat", Build("k:LABEL\tn:u16\n"));
  // The target reads its input as a text form too.
  const std::string text = "#row_size 24\nk:LABEL\tv:u32[2]\t[1]\tf:f64\tw:UTF16\tz:u8[0]\nx\t1\t0xFF\t-1.5\tワイド\\n\n\t7\t8\tnan\t\n";
  seeds.emplace_back("text_form.tsv", Bytes(text.begin(), text.end()));
  seeds.emplace_back("no_columns.dat", Build("\n"));
  seeds.emplace_back("every_type.dat",
                     Build("ラベル:LABEL\ts8:s8\tu8:u8\ts16:s16\tu16:u16\ts32:s32\tu32:u32[2]\t[1]\tf32:f32\tf64:f64\t"
                           "refer:REFER\tascii:ASCII\twide:UTF16\tblob:blob\tnone:u32[0]\n"
                           "a\t-1\t255\t-300\t60000\t-70000\t1\t4000000000\t1.5\t-0.125\tb\ttext\tワイド\t9\n"
                           "b\t2\t3\t4\t5\t6\t7\t8\t9\t10\ta\t\t\t11\n"));
  seeds.emplace_back("two_labels.dat", Build("#row_size 12\nk:LABEL[2]\t[1]\tn:u16\na\tb\t0\nc\td\t1\nc\te\t2\n"));
  {
    const auto [a, b] = FindCollidingLabels();
    seeds.emplace_back("colliding.dat", Build(LabelTable({"first", a, b, "last"})));
  }
  {
    std::vector<std::string> labels = EqualHashLabels(6);
    for (int i = 0; i < 10; ++i) labels.push_back("row" + std::to_string(i));
    std::mt19937 random(3);
    std::shuffle(labels.begin(), labels.end(), random);
    seeds.emplace_back("equal_hashes.dat", Build(LabelTable(labels)));
  }
  {
    std::vector<std::string> labels;
    for (int i = 0; i < 200; ++i) labels.push_back("label_" + std::to_string(i * 7919 % 1000));
    seeds.emplace_back("many_rows.dat", Build(LabelTable(labels)));
  }
  for (auto& [name, bytes] : seeds) {
    if (out.Check(!bytes.empty(), name.c_str(), "the writer wrote nothing")) out.Add("dat_table_fuzz", name, bytes);
  }
}

// stx_table_fuzz: empty, one entry, IDs at the edges of 32 bits, wide
// entries, Japanese and repeated texts, many entries; and a text form.
void StxSeeds(SeedWriter& out) {
  using Entries = std::vector<StxEntry>;
  auto write = [&](const Entries& entries, uint32_t entrySize = 8) {
    Bytes image;
    std::string error;
    StxWriterOptions options;
    options.entry_size = entrySize;
    out.Check(StxWrite(entries, options, &image, &error), "a text table", error);
    return image;
  };
  Entries many;
  for (uint32_t i = 0; i < 40; ++i) many.push_back({i * 3, u"entry " + std::u16string(1, char16_t(u'a' + i % 26))});
  const std::pair<const char*, Bytes> seeds[] = {
      {"empty.stx", write({})},
      {"single.stx", write({{7, u"only"}})},
      {"unsigned_ids.stx", write({{0, u"zero"}, {0x7FFFFFFF, u"max"}, {0x80000000, u"min"}, {0xFFFFFFFF, u"ones"}})},
      {"wide_entries.stx", write({{1, u"a"}, {2, u"b"}, {3, u""}}, 16)},
      {"japanese.stx", write({{100, u"第一章\r\n始まり"}, {101, u"😀"}, {102, u"同じ"}, {103, u"同じ"}})},
      {"many.stx", write(many)},
  };
  for (const auto& [name, bytes] : seeds) out.Add("stx_table_fuzz", name, bytes);
  const std::string text = "# comment\n1\tone\\ntwo\n0x10\t\\t\\\\\\uD800\n3\n4\t日本語\n";
  out.Add("stx_table_fuzz", "text_form.txt", Bytes(text.begin(), text.end()));
}

}  // namespace

void WriteTablesSeeds(SeedWriter& out) {
  DatSeeds(out);
  StxSeeds(out);
}
