// Font files laid out as other writers may lay them out (what the font
// manager and the font slots check is all they keep to): our writer's font
// re-laid here with the font block moved from the "$RSI" into the atlas file
// after the level, bytes before, between and after them, and the block's old
// bytes left in the "$RSI" where nothing names them; taken by the game,
// unpacked with its layout, packed again and compared byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "kernel/resource_block.h"
#include "writers/font_layout.h"
#include "writers/font_writer.h"
#include "support/layout_folder.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace font_foreign_layout_test {

namespace {

using Bytes = std::vector<uint8_t>;
using Block = Kt2ResourceBlock;

Bytes ReadForeignFont() {
  Bytes out;
  std::FILE* file = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
  if (file == nullptr) return out;
  uint8_t buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;) out.insert(out.end(), buffer, buffer + n);
  std::fclose(file);
  return out;
}

// The "$RSI" data of the font's texture item.
uint8_t* InfoData(Bytes& stx) {
  uint8_t* end = stx.data() + stx.size();
  uint8_t* block = stx.data();
  if (Block::IsFileHeader(block)) block = Block::GetNext(block, end);
  uint8_t* info = block != nullptr ? Block::FindInfoBlock(block, end) : nullptr;
  return info != nullptr ? Block::GetData(info) : nullptr;
}

// Our font with its block pooled in the atlas file: "junk, level, junk, block, junk".
FontImages Relaid(const FontImages& ours) {
  FontImages out = ours;
  uint8_t* info = InfoData(out.stx);
  EXPECT_NE(info, nullptr);
  if (info == nullptr) return out;
  const uint32_t blockWord = ReadLe32(info + 16), blockSize = ReadLe32(info + 20);
  const uint32_t levelWord = ReadLe32(info + 32), levelSize = ReadLe32(info + 36);
  EXPECT_EQ(blockWord >> 29, uint32_t(kKt2LocationInfo));
  EXPECT_EQ(levelWord >> 29, uint32_t(kKt2LocationSrdv));
  const uint8_t* block = info + (blockWord & 0x1FFFFFFF);
  const uint8_t* level = ours.srdv.data() + (levelWord & 0x1FFFFFFF);
  out.srdv.assign(48, 0xC3);
  const uint32_t levelAt = uint32_t(out.srdv.size());
  out.srdv.insert(out.srdv.end(), level, level + levelSize);
  out.srdv.insert(out.srdv.end(), {1, 2, 3, 4, 5});
  const uint32_t blockAt = uint32_t(out.srdv.size());
  out.srdv.insert(out.srdv.end(), block, block + blockSize);
  out.srdv.insert(out.srdv.end(), 7, 0x99);
  WriteLe32(info + 16, uint32_t(kKt2LocationSrdv) << 29 | blockAt);
  WriteLe32(info + 32, uint32_t(kKt2LocationSrdv) << 29 | levelAt);
  info[24] = 0x5E;  // a location entry's spare bytes
  return out;
}

void ExpectFontRoundTrip(const FontImages& font, size_t files, const char* name) {
  SCOPED_TRACE(name);
  std::string reason;
  ASSERT_TRUE(FontFileTaken(font.stx, font.srdv, &reason)) << reason;
  std::vector<SrdLayoutFile> unpacked;
  std::string layout;
  std::string error;
  ASSERT_TRUE(FontUnpackWithLayout(font.stx, font.srdv, &unpacked, &layout, &error)) << error;
  EXPECT_EQ(unpacked.size(), files) << layout;
  const LayoutFolder folder(unpacked);
  const SpanFileReader read = folder.Reader();
  Bytes stx, srdv;
  ASSERT_TRUE(FontPackWithLayout(layout, read, &stx, &srdv, &error)) << error << "\n" << layout;
  EXPECT_TRUE(stx == font.stx) << layout;
  EXPECT_TRUE(srdv == font.srdv) << layout;
}

TEST(FontForeignLayoutTest, FontsLaidOutByOtherWritersPackBackByteForByte) {
  KtLogSetLevel(KtLogLevel::kError);
  const Bytes ttf = ReadForeignFont();
  ASSERT_FALSE(ttf.empty()) << "no DejaVu Sans";
  FontImages ours;
  FontWriteReport report;
  std::string error;
  FontWriterOptions options;
  options.size = 16;
  ASSERT_TRUE(FontWrite(ttf.data(), ttf.size(), {'A', 'b', '?', 0x0645}, options, &ours, &report, &error)) << error;
  ExpectFontRoundTrip(ours, 1, "our writer: the block inside the \"$RSI\"");
  const FontImages relaid = Relaid(ours);
  ExpectFontRoundTrip(relaid, 2, "the block pooled in the atlas");
  // A layout is no way around the game's checks: a layout whose atlas is cut short is refused.
  std::vector<SrdLayoutFile> files;
  std::string layout;
  ASSERT_TRUE(FontUnpackWithLayout(relaid.stx, relaid.srdv, &files, &layout, &error));
  const SpanFileReader shortLevel = [&](const std::string& path, Bytes* out, std::string*) {
    for (const SrdLayoutFile& file : files) {
      if (file.path == path) *out = file.data;
    }
    return true;
  };
  const std::string cut = layout.substr(0, layout.find("part srdv")) + "part srdv\nzeros 4\n";
  Bytes stx, srdv;
  EXPECT_FALSE(FontPackWithLayout(cut, shortLevel, &stx, &srdv, &error));
  EXPECT_NE(error.find("does not make a font the game takes"), std::string::npos) << error;
  EXPECT_FALSE(FontPackWithLayout(layout.substr(0, layout.find("part srdv")), shortLevel, &stx, &srdv, &error));
  EXPECT_NE(error.find("has the atlas"), std::string::npos) << error;
}

}  // namespace

}  // namespace font_foreign_layout_test
