// Resource containers laid out as other writers may lay them out (the loader's
// checks are all they keep to): each is written here block by block, taken by
// the game's loader, unpacked with its layout, packed again from the layout
// and compared byte for byte, companions included.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "writers/srd_layout.h"
#include "writers/srd_writer.h"
#include "support/layout_folder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace srd_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;

Bytes SrdPattern(size_t size, uint8_t seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(seed * 7 + i * 13);
  return out;
}

// A block as another writer may lay it: any extra header, bytes in the unread
// header fields and in the padding, a child list without its "$CT0".
struct HandBlock {
  std::string tag;
  Bytes data{};
  std::vector<HandBlock> children{};
  uint8_t extra = 0;  // extra header, 16-byte units
  uint8_t unread = 0;
  uint8_t pad = 0;
  bool terminate = true;

  void AppendTo(Bytes* out) const {
    Bytes kids;
    for (const HandBlock& child : children) child.AppendTo(&kids);
    if (!children.empty() && terminate) HandBlock{"$CT0"}.AppendTo(&kids);
    const size_t at = out->size();
    out->resize(at + 16, 0);
    std::memcpy(out->data() + at, tag.data(), 4);
    WriteBe32(out->data() + at + 4, uint32_t(data.size()));
    WriteBe32(out->data() + at + 8, uint32_t(kids.size()));
    (*out)[at + 12] = extra;
    (*out)[at + 13] = (*out)[at + 14] = (*out)[at + 15] = unread;
    out->insert(out->end(), size_t(extra) * 16, pad);
    out->insert(out->end(), data.begin(), data.end());
    out->insert(out->end(), (16 - data.size() % 16) % 16, pad);
    out->insert(out->end(), kids.begin(), kids.end());
  }
};

struct Location {
  uint32_t base;  // 0 info, 1 ".srdi", 2 ".srdv"
  uint32_t offset;
  uint32_t size;
};

// A "$RSI" whose fixed bytes, location spares and tail hold bytes of their own.
HandBlock Info(const std::string& name, const std::vector<Location>& locations, uint8_t junk) {
  Bytes data(16 + 16 * locations.size(), junk);
  data[3] = uint8_t(locations.size());
  WriteLe16(data.data() + 4, 0);
  WriteLe16(data.data() + 6, 0);
  WriteLe16(data.data() + 8, 0);
  WriteLe16(data.data() + 10, 0);
  WriteLe32(data.data() + 12, uint32_t(data.size()));
  for (size_t i = 0; i < locations.size(); ++i) {
    WriteLe32(data.data() + 16 + 16 * i, locations[i].base << 29 | locations[i].offset);
    WriteLe32(data.data() + 20 + 16 * i, locations[i].size);
  }
  data.insert(data.end(), name.begin(), name.end());
  data.push_back(0);
  data.push_back(junk);
  HandBlock info{"$RSI", data};
  info.pad = junk;
  return info;
}

HandBlock Item(const char* tag, Bytes data, HandBlock info, uint8_t pad = 0) {
  HandBlock item{tag, std::move(data)};
  item.pad = pad;
  item.children.push_back(std::move(info));
  return item;
}

HandBlock SrdHeader() {
  HandBlock header{"$RSF", SrdPattern(16, 1)};
  WriteLe32(header.data.data(), 0);
  return header;
}

void ExpectRoundTrip(const SrdLayoutImages& images, size_t files, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(SrdLoaderTakes(images));
  std::vector<SrdLayoutFile> unpacked;
  std::string layout;
  std::string error;
  ASSERT_TRUE(SrdUnpackWithLayout(images, &unpacked, &layout, &error)) << error;
  EXPECT_EQ(CountLayoutLines(layout, "file "), files) << layout;
  const LayoutFolder folder(unpacked);
  const SpanFileReader read = folder.Reader();
  SrdLayoutImages again;
  ASSERT_TRUE(SrdPackWithLayout(layout, read, &again, &error)) << error << "\n" << layout;
  EXPECT_TRUE(again.srd == images.srd) << layout;
  EXPECT_TRUE(again.srdi == images.srdi) << layout;
  EXPECT_TRUE(again.srdv == images.srdv) << layout;
  EXPECT_EQ(again.has_srdi, images.has_srdi);
  EXPECT_EQ(again.has_srdv, images.has_srdv);
}

std::vector<std::pair<const char*, SrdLayoutImages>> ForeignCases() {
  std::vector<std::pair<const char*, SrdLayoutImages>> cases;
  {
    // Data out of order in the ".srdv" with bytes between, one span shared by
    // two items of the same any-byte name, a location inside the "$RSI", odd
    // header and padding bytes, bytes after the last "$CT0".
    SrdLayoutImages c;
    c.has_srdi = c.has_srdv = true;
    c.srdv.assign(300, 0x5A);
    const Bytes level0 = SrdPattern(40, 2), level1 = SrdPattern(64, 3);
    std::copy(level0.begin(), level0.end(), c.srdv.begin() + 200);
    std::copy(level1.begin(), level1.end(), c.srdv.begin() + 16);
    c.srdi = SrdPattern(16, 4);
    const std::string name = "wall tex/1\n\"q\\";
    HandBlock file{"$CFH"};
    file.unread = 3;
    HandBlock header = SrdHeader();
    header.extra = 1;
    header.pad = 0xCC;
    Bytes srd;
    file.AppendTo(&srd);
    header.AppendTo(&srd);
    Item("$TXR", SrdPattern(20, 5), Info(name, {{2, 200, 40}, {2, 16, 64}}, 0xEE), 0x11).AppendTo(&srd);
    Item("$VSD", SrdPattern(8, 6), Info(name, {{2, 16, 64}, {1, 0, 10}, {0, 4, 8}}, 0x77)).AppendTo(&srd);
    HandBlock{"$CT0"}.AppendTo(&srd);
    srd.insert(srd.end(), {1, 2, 3});
    c.srd = std::move(srd);
    cases.push_back({"shared, out of order, any-byte names", c});
  }
  {
    // No "$CFH", a wrapper block whose item's child list has no "$CT0", a
    // location into a companion that is not there, an empty ".srdi".
    SrdLayoutImages c;
    c.has_srdi = c.has_srdv = true;
    c.srdv = SrdPattern(48, 8);
    Bytes srd;
    SrdHeader().AppendTo(&srd);
    HandBlock wrapper{"$ZZZ", SrdPattern(5, 9)};
    HandBlock inner = Item("$VTX", SrdPattern(12, 10), Info("inner", {{2, 8, 32}, {1, 0, 4}}, 0x33));
    inner.terminate = false;
    wrapper.children.push_back(inner);
    wrapper.AppendTo(&srd);
    HandBlock{"$CT0"}.AppendTo(&srd);
    c.srd = std::move(srd);
    cases.push_back({"wrapped, unterminated, missing companion", c});
  }
  return cases;
}

TEST(SrdForeignLayoutTest, ContainersLaidOutByOtherWritersPackBackByteForByte) {
  KtLogSetLevel(KtLogLevel::kError);
  const auto cases = ForeignCases();
  ExpectRoundTrip(cases[0].second, 3, cases[0].first);
  ExpectRoundTrip(cases[1].second, 1, cases[1].first);

  SrdWriter writer;
  SrdInfo info("ours");
  info.AddLocation(SrdBase::kSrdv, SrdPattern(96, 11));
  info.AddLocation(SrdBase::kSrdi, SrdPattern(24, 12));
  writer.AddItem(kKt2TagVertexBuffer, SrdData().U32(1).U32(2).bytes(), info);
  SrdImages ours;
  std::string error;
  ASSERT_TRUE(writer.Finish(&ours, &error)) << error;
  SrdLayoutImages images{ours.srd, ours.srdi, ours.srdv, !ours.srdi.empty(), !ours.srdv.empty()};
  ExpectRoundTrip(images, 2, "our writer");
}

TEST(SrdForeignLayoutTest, FaultsAreRefusedWithWhere) {
  std::vector<SrdLayoutFile> files;
  std::string layout;
  std::string error;
  SrdLayoutImages notContainer;
  notContainer.srd.assign(64, 0);
  EXPECT_FALSE(SrdUnpackWithLayout(notContainer, &files, &layout, &error));
  EXPECT_NE(error.find("not a resource container"), std::string::npos) << error;

  const SpanFileReader none = [](const std::string& path, Bytes*, std::string* reason) {
    *reason = path + ": no such file";
    return false;
  };
  SrdLayoutImages out;
  const struct {
    const char* layout;
    const char* error;
  } kCases[] = {
      {"zeros 64\n", "does not make a resource container"},
      {"zeros 16\npart srdv\npart srdi\n", "line 3: expected \"part srdi\" or \"part srdv\""},
      {"zeros 16\npart srdi\nzeros 4\nfile raw 4 srdi/a.0.bin\n", "line 4: srdi/a.0.bin: no such file"},
      {"zeros 16\npart srdx\n", "line 2: expected"},
  };
  for (const auto& c : kCases) {
    EXPECT_FALSE(SrdPackWithLayout(c.layout, none, &out, &error)) << c.layout;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.layout << error;
  }
}

// Writes srd_file_fuzz's seeds of containers laid out by other writers (the
// target's framing: ".srdi" and ".srdv" sizes, then the three files):
//   Q7_SRD_LAYOUT_SEEDS=fuzz/corpus/srd_file_fuzz build/release/tests/resource/q7_resource_tests
//     --gtest_filter=SrdForeignSeeds.*   (one command line)
TEST(SrdForeignSeeds, WriteWhenAsked) {
  const char* folder = std::getenv("Q7_SRD_LAYOUT_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "Q7_SRD_LAYOUT_SEEDS not set";
  int n = 0;
  for (const auto& [name, images] : ForeignCases()) {
    Bytes seed(8);
    WriteLe32(seed.data(), uint32_t(images.srdi.size()));
    WriteLe32(seed.data() + 4, uint32_t(images.srdv.size()));
    seed.insert(seed.end(), images.srd.begin(), images.srd.end());
    seed.insert(seed.end(), images.srdi.begin(), images.srdi.end());
    seed.insert(seed.end(), images.srdv.begin(), images.srdv.end());
    const std::string path = std::string(folder) + "/laid_out_" + std::to_string(n++) + ".bin";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(std::fwrite(seed.data(), 1, seed.size(), file), seed.size());
    std::fclose(file);
  }
}

}  // namespace

}  // namespace srd_foreign_layout_test
