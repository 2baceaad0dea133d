// "AFS2" wave banks laid out as other writers may lay them out (the on-memory
// reader's checks are all they keep to): each is written here field by field,
// taken by the reader, unpacked with its layout, packed again from the layout
// and compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "kernel/byte_order.h"
#include "writers/awb_layout.h"
#include "writers/awb_writer.h"
#include "support/layout_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Wave(size_t size, uint8_t seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(seed * 3 + i * 11);
  return out;
}

void WriteWidth(uint8_t* at, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) at[i] = uint8_t(value >> (8 * i));
}

// A bank whose waveforms lie where the test says; every other byte is `fill`.
struct ForeignAwb {
  const char* magic = "AFS2";
  uint8_t position_width = 4;
  uint8_t id_width = 2;
  uint16_t alignment = 32;
  uint8_t spare = 0;  // header bytes 7, 14 and 15, which the reader skips
  uint8_t fill = 0;
  std::vector<uint32_t> ids;
  std::vector<uint64_t> positions;  // one more than the IDs: the last is the end
  std::vector<std::pair<uint64_t, Bytes>> waves;
  size_t size = 0;

  Bytes Image() const {
    Bytes out(size, fill);
    std::memcpy(out.data(), magic, 4);
    out[4] = 1;
    out[5] = position_width;
    out[6] = id_width;
    out[7] = out[14] = out[15] = spare;
    WriteLe32(out.data() + 8, uint32_t(ids.size()));
    WriteLe16(out.data() + 12, alignment);
    size_t at = 16;
    for (uint32_t id : ids) WriteWidth(out.data() + (at += id_width) - id_width, id, id_width);
    for (uint64_t p : positions) WriteWidth(out.data() + (at += position_width) - position_width, p, position_width);
    for (const auto& [where, bytes] : waves) std::copy(bytes.begin(), bytes.end(), out.begin() + ptrdiff_t(where));
    return out;
  }
};

void ExpectRoundTrip(const Bytes& bank, size_t files, const char* name) {
  SCOPED_TRACE(name);
  CriMessageCapture quiet;
  std::vector<AwbLayoutFile> unpacked;
  std::string layout;
  std::string error;
  ASSERT_TRUE(AwbUnpackWithLayout(bank.data(), bank.size(), &unpacked, &layout, &error)) << error;
  EXPECT_EQ(CountLayoutLines(layout, "file "), files) << layout;
  const LayoutFolder folder(unpacked);
  const SpanFileReader read = folder.Reader();
  Bytes again;
  ASSERT_TRUE(AwbPackWithLayout(layout, read, &again, &error)) << error << "\n" << layout;
  EXPECT_TRUE(again == bank) << layout;
}

std::vector<std::pair<const char*, ForeignAwb>> ForeignCases() {
  std::vector<std::pair<const char*, ForeignAwb>> cases;
  {
    // Narrow positions, the other magic, spare header bytes and padding that is not zero.
    ForeignAwb a;
    a.magic = "CRIP";
    a.position_width = 2;
    a.spare = 0x5C;
    a.fill = 0xAB;
    a.ids = {0, 1};
    // Raw positions before their aligned starts, as the reader allows.
    a.positions = {23, 97, 300};
    a.waves = {{32, Wave(65, 1)}, {128, Wave(172, 2)}};
    a.size = 310;
    cases.push_back({"narrow, padded", a});
  }
  {
    // Wide fields, IDs out of order and repeated with other bytes, no alignment, a tail.
    ForeignAwb a;
    a.position_width = 8;
    a.id_width = 4;
    a.alignment = 0;
    a.ids = {9, 3, 9};
    const size_t start = 16 + 3 * 4 + 4 * 8;
    a.positions = {start, start + 40, start + 90, start + 130};
    a.waves = {{start, Wave(40, 3)}, {start + 40, Wave(50, 4)}, {start + 90, Wave(40, 5)}};
    a.size = start + 140;
    cases.push_back({"wide, unordered, repeated IDs", a});
  }
  return cases;
}

TEST(AwbForeignLayoutTest, BanksLaidOutByOtherWritersPackBackByteForByte) {
  for (const auto& [name, bank] : ForeignCases()) ExpectRoundTrip(bank.Image(), 2, name);

  std::vector<AwbWriterEntry> entries = {{4, Wave(100, 6)}, {7, Wave(33, 7)}};
  AwbWriterOptions options;
  options.alignment = 16;
  Bytes ours;
  std::string error;
  ASSERT_TRUE(AwbWrite(entries, options, &ours, &error)) << error;
  ExpectRoundTrip(ours, 2, "our writer");
}

TEST(AwbForeignLayoutTest, ABankTheReaderRefusesHasNoLayout) {
  std::vector<AwbLayoutFile> files;
  std::string layout;
  std::string error;
  const Bytes notBank(64, 0);
  EXPECT_FALSE(AwbUnpackWithLayout(notBank.data(), notBank.size(), &files, &layout, &error));
  EXPECT_NE(error.find("not an \"AFS2\" bank"), std::string::npos) << error;
  Bytes out;
  const SpanFileReader none = [](const std::string&, Bytes*, std::string*) { return false; };
  EXPECT_FALSE(AwbPackWithLayout("zeros 64\n", none, &out, &error));
  EXPECT_NE(error.find("the layout does not make a bank the reader takes"), std::string::npos) << error;
}

// A bank cut short, and one whose positions run backwards, are refused with
// the waveform the reader would refuse when it is played (the unpack once left
// such a waveform out and succeeded).
TEST(AwbForeignLayoutTest, AWaveformTheReaderWouldRefuseIsNamed) {
  CriMessageCapture quiet;
  Bytes ours;
  std::string error;
  ASSERT_TRUE(AwbWrite({{4, Wave(100, 6)}, {7, Wave(33, 7)}}, AwbWriterOptions{}, &ours, &error)) << error;
  Bytes cut(ours.begin(), ours.end() - 10);
  ForeignAwb backwards;
  backwards.ids = {0, 1};
  backwards.positions = {64, 200, 100};
  backwards.size = 256;
  const struct {
    const char* what;
    Bytes bank;
    std::string says;
  } kCases[] = {
      {"cut short", cut,
       "waveform 1 (ID 7): bytes " + std::to_string(ours.size() - 33) + " to " + std::to_string(ours.size()) +
           " run past the bank's " + std::to_string(cut.size()) + " bytes"},
      {"positions backwards", backwards.Image(), "waveform 1 (ID 1): its positions run backwards"},
  };
  for (const auto& c : kCases) {
    std::vector<AwbLayoutFile> files;
    std::string layout;
    EXPECT_FALSE(AwbUnpackWithLayout(c.bank.data(), c.bank.size(), &files, &layout, &error)) << c.what;
    EXPECT_EQ(error, c.says) << c.what;
  }
}

// Writes awb_bank_fuzz's seeds of banks laid out by other writers:
//   Q7_AWB_BANK_SEEDS=fuzz/corpus/awb_bank_fuzz build/release/tests/formats/q7_formats_tests
//     --gtest_filter=AwbForeignSeeds.*   (one command line)
TEST(AwbForeignSeeds, WriteWhenAsked) {
  const char* folder = std::getenv("Q7_AWB_BANK_SEEDS");
  if (folder == nullptr) GTEST_SKIP() << "Q7_AWB_BANK_SEEDS not set";
  int n = 0;
  for (const auto& [name, bank] : ForeignCases()) {
    EXPECT_TRUE(WriteSeedFile(folder, "laid_out_" + std::to_string(n++) + ".awb", bank.Image()));
  }
}

}  // namespace
