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
#include "support/awb_foreign_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace awb_foreign_fixture;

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

}  // namespace
