#pragma once
// Resource containers laid out by hand as other writers may lay them out, for
// the layout tests and the srd_file_fuzz seeds.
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

namespace srd_foreign_fixture {

using Bytes = std::vector<uint8_t>;

inline Bytes SrdPattern(size_t size, uint8_t seed) {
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
inline HandBlock Info(const std::string& name, const std::vector<Location>& locations, uint8_t junk) {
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

inline HandBlock Item(const char* tag, Bytes data, HandBlock info, uint8_t pad = 0) {
  HandBlock item{tag, std::move(data)};
  item.pad = pad;
  item.children.push_back(std::move(info));
  return item;
}

inline HandBlock SrdHeader() {
  HandBlock header{"$RSF", SrdPattern(16, 1)};
  WriteLe32(header.data.data(), 0);
  return header;
}

inline std::vector<std::pair<const char*, SrdLayoutImages>> ForeignCases() {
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

}  // namespace srd_foreign_fixture
