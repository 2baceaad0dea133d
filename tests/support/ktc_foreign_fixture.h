#pragma once
// Packages laid out by hand as other writers may lay them out, for the layout
// tests and the package_index_fuzz seeds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "kernel/byte_order.h"
#include "kernel/heap.h"
#include "writers/ktc_layout.h"
#include "writers/ktc_writer.h"
#include "writers/lz8_encoder.h"

namespace ktc_foreign_fixture {

using Bytes = std::vector<uint8_t>;

inline Bytes KtcForeignLayoutPattern(size_t size, uint8_t seed) {
  Bytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(seed + i * 13 + (i >> 4));
  return out;
}

// Another encoder's stream: literals only.
inline Bytes LiteralStream(const Bytes& data) {
  Bytes out;
  for (size_t at = 0; at < data.size(); at += 8) {
    const size_t n = std::min<size_t>(8, data.size() - at);
    out.push_back(uint8_t(0xFF00 >> n));
    out.insert(out.end(), data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + n));
  }
  return out;
}

inline Bytes OurStream(const Bytes& data) {
  Bytes out;
  EXPECT_TRUE(Lz8Encode(data.data(), data.size(), &out));
  return out;
}

// Writes records one after another as the index walks them; each call gives
// the record's fields, and the padding after the name and the bytes is `pad`.
struct ForeignKtc {
  Bytes image;
  uint8_t pad = 0;

  explicit ForeignKtc(uint32_t alignment, uint8_t headerFill) : image(32, headerFill) {
    WriteLe32(image.data(), kPackageMagic);
    WriteLe32(image.data() + 12, alignment);
  }
  void PadTo16() {
    while (image.size() % 16 != 0) image.push_back(pad);
  }
  void Record(uint16_t type, uint8_t shift, uint32_t size, const std::string& name, const Bytes& stored,
              uint8_t spare = 0) {
    const size_t at = image.size();
    image.resize(at + 32, spare);
    WriteLe16(image.data() + at, type);
    image[at + 2] = shift;
    WriteLe32(image.data() + at + 4, uint32_t(stored.size()));
    WriteLe32(image.data() + at + 8, size);
    WriteLe32(image.data() + at + 12, uint32_t(name.size()));
    image.insert(image.end(), name.begin(), name.end());
    image.push_back(0);
    PadTo16();
    image.insert(image.end(), stored.begin(), stored.end());
    if (!stored.empty()) PadTo16();
  }
  void Folder(const std::string& name, uint32_t children, uint8_t spare = 0) {
    Record(0, 0, children, name, {}, spare);
  }
};

struct ForeignCase {
  const char* name;
  Bytes image;
  size_t files;  // entries the layout takes from files
};

inline std::vector<ForeignCase> ForeignCases() {
  const Bytes text = KtcForeignLayoutPattern(200, 1);
  const Bytes repeated(900, 'r');
  std::vector<ForeignCase> cases;
  {
    // Unread header and record bytes set, padding that is not zero, odd
    // alignment shifts, children out of name order, bytes after the last record.
    ForeignKtc k(64, 0x77);
    k.pad = 0xEE;
    WriteLe32(k.image.data(), kPackageMagic);
    k.Folder("root", 3, 0x33);
    k.Record(1, 9, uint32_t(text.size()), "zeta.bin", text, 0x44);
    k.Folder("sub", 1);
    k.Record(1, 0, 5, "five.bin", {1, 2, 3, 4, 5});
    k.Record(2, 4, uint32_t(repeated.size()), "alpha.lz", OurStream(repeated));
    k.image.insert(k.image.end(), {'t', 'a', 'i', 'l'});
    cases.push_back({"spare bytes, padding and order", k.image, 3});
  }
  {
    // Streams another encoder made, stored bytes past an entry's size, an
    // empty entry and separate entries (one with bytes of its own in the image).
    ForeignKtc k(16, 0);
    k.Folder("", 5);
    k.Record(2, 4, uint32_t(repeated.size()), "literal.lz", LiteralStream(repeated));
    k.Record(1, 4, 10, "longer.bin", KtcForeignLayoutPattern(30, 4));
    k.Record(1, 4, 0, "empty.bin", {});
    k.Record(3, 4, 4000, "outside.srdv", {});
    k.Record(7, 4, 4000, "kept.srdi", {9, 9, 9});
    cases.push_back({"other encoders and separate entries", k.image, 0});
  }
  {
    // Two entries of one name, and a name with bytes no file name can hold.
    ForeignKtc k(16, 0);
    k.Folder("", 4);
    k.Record(1, 4, uint32_t(text.size()), "same.bin", text);
    k.Record(1, 4, 3, "same.bin", {7, 7, 7});
    k.Record(1, 4, 3, "tab\there", {1, 1, 1});
    k.Record(1, 4, uint32_t(text.size()), "again.bin", text);
    cases.push_back({"duplicate and unusual names", k.image, 2});
  }
  {
    // A writer of ours with every storage.
    KtcNode root;
    root.directory = true;
    KtcNode folder;
    folder.name = "model";
    folder.directory = true;
    KtcNode a;
    a.name = "body.srd";
    a.data = repeated;
    a.storage = KtcStorage::kLz;
    KtcNode b;
    b.name = "plain.bin";
    b.data = text;
    b.storage = KtcStorage::kStored;
    b.align_shift = 12;
    folder.children = {a, b};
    root.children = {folder};
    Bytes image;
    std::string error;
    EXPECT_TRUE(KtcWrite(root, KtcWriterOptions{}, &image, nullptr, &error)) << error;
    cases.push_back({"our writer", image, 2});
  }
  return cases;
}

}  // namespace ktc_foreign_fixture
