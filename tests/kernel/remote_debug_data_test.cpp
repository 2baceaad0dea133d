// The remote-debug item list and its blob, the byte buffer and cursor, the text
// splitters and the inert server.
#include "kernel/debug/remote_debug_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kernel/debug/byte_buffer.h"
#include "kernel/debug/remote_debug_server.h"
#include "kernel/debug/split_string.h"
#include "kernel/heap.h"
#include "support/temp_folder.h"
#include "support/remote_debug_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace remote_debug_data_test {

namespace {

using Bytes = std::vector<uint8_t>;
using namespace remote_debug_fixture;

Bytes ItemOf(const KtDebugRemoteData& data, int32_t i) {
  int32_t length = -1;
  const uint8_t* bytes = data.GetItem(i, &length);
  if (bytes == nullptr) return {};
  return Bytes(bytes, bytes + length);
}

// A blob made by hand from a count byte, item lengths and payload, for the reader's failure cases.
Bytes RawBlob(uint8_t count, const std::vector<uint32_t>& lengths, size_t payload) {
  Bytes blob = {0, count, 0, 0};
  for (uint32_t length : lengths) {
    for (int shift = 24; shift >= 0; shift -= 8) blob.push_back(uint8_t(length >> shift));
  }
  blob.resize(blob.size() + payload, 0x5A);
  return blob;
}

TEST(RemoteDebugBlob, EmptyAndOneInteger) {
  KtDebugRemoteData empty;
  EXPECT_EQ(BlobOf(empty), (Bytes{0, 0, 0, 0}));
  KtDebugRemoteData one;
  ASSERT_TRUE(one.AddInt(1));
  EXPECT_EQ(BlobOf(one), (Bytes{0, 1, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1}));
  EXPECT_EQ(one.GetBlobSize(), 12);
}

TEST(RemoteDebugBlob, ItemBytesOfEachAdder) {
  struct Case {
    const char* name;
    std::function<bool(KtDebugRemoteData*)> add;
    Bytes item;
  };
  KtDebugRemoteData nested;
  nested.AddInt(1);
  const Case cases[] = {
      {"int", [](KtDebugRemoteData* d) { return d->AddInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
      {"float", [](KtDebugRemoteData* d) { return d->AddFloat(1.0f); }, {0x3F, 0x80, 0, 0}},
      {"colour", [](KtDebugRemoteData* d) { return d->AddColor(1, 2, 3); }, {0xFF, 1, 2, 3}},
      {"string", [](KtDebugRemoteData* d) { return d->AddString("ab"); }, {'a', 'b', 0}},
      {"null string", [](KtDebugRemoteData* d) { return d->AddString(nullptr); }, {0}},
      {"raw", [](KtDebugRemoteData* d) { return d->AddItem("xyz", 2); }, {'x', 'y'}},
      {"nested", [&](KtDebugRemoteData* d) { return d->AddData(&nested); }, {0, 1, 0, 0, 0, 0, 0, 4, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KtDebugRemoteData data;
    ASSERT_TRUE(c.add(&data));
    ASSERT_EQ(data.GetCount(), 1);
    EXPECT_EQ(ItemOf(data, 0), c.item);
  }
}

TEST(RemoteDebugBlob, TypedReadersAndIndexChecks) {
  KtDebugRemoteData data;
  data.AddInt(-123456);
  data.AddFloat(2.25f);
  data.AddString(nullptr);  // one byte: too short for a number
  EXPECT_EQ(data.GetItemInt(0), -123456);
  EXPECT_EQ(data.GetItemFloat(1), 2.25f);
  EXPECT_EQ(data.GetItemInt(2), 0);
  int32_t length = 7;
  EXPECT_EQ(data.GetItem(3, &length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(data.GetItem(-1), nullptr);
  EXPECT_EQ(data.GetItemInt(3), 0);
}

TEST(RemoteDebugBlob, ReadBackAndWriteAgainIsIdentical) {
  KtDebugRemoteData original;
  FillMixed(&original);
  const Bytes blob = BlobOf(original);
  ASSERT_EQ(blob.size(), size_t(original.GetBlobSize()));
  KtDebugRemoteData copy(blob.data(), int32_t(blob.size()));
  ASSERT_EQ(copy.GetCount(), original.GetCount());
  for (int32_t i = 0; i < copy.GetCount(); ++i) EXPECT_EQ(ItemOf(copy, i), ItemOf(original, i)) << i;
  EXPECT_EQ(BlobOf(copy), blob);
  // The nested blob reads back as its own list.
  const Bytes inner = ItemOf(copy, 6);
  KtDebugRemoteData nested(inner.data(), int32_t(inner.size()));
  EXPECT_EQ(nested.GetItemInt(0), -2);
  EXPECT_STREQ(reinterpret_cast<const char*>(nested.GetItem(1)), "in");
}

TEST(RemoteDebugBlob, AddAfterGetBlobBuildsANewOne) {
  KtDebugRemoteData data;
  data.AddInt(5);
  EXPECT_EQ(data.GetBlobSize(), 12);
  ASSERT_NE(data.GetBlob(), nullptr);
  data.AddString("zz");
  const Bytes blob = BlobOf(data);
  EXPECT_EQ(data.GetBlobSize(), 4 + 8 + 4 + 3);
  EXPECT_EQ(blob, (Bytes{0, 2, 0, 0, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0, 5, 'z', 'z', 0}));
  data.DiscardBlob();
  EXPECT_EQ(BlobOf(data), blob);
}

TEST(RemoteDebugBlob, MalformedBlobsFailCleanly) {
  struct Case {
    const char* name;
    Bytes blob;
  };
  const Case cases[] = {
      {"shorter than the header", {0, 0, 0}},
      {"negative count", RawBlob(0x80, {}, 0)},
      {"length table past the end", RawBlob(3, {1, 1}, 2)},
      {"one length past the end", RawBlob(1, {5}, 4)},
      {"lengths past the end together", RawBlob(2, {3, 3}, 5)},
      {"length near 4 GB", RawBlob(1, {0xFFFFFFFFu}, 8)},
      {"lengths that wrap in 32 bits", RawBlob(2, {0x80000000u, 0x80000000u}, 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KtDebugRemoteData data;
    data.AddInt(1);  // earlier contents go
    EXPECT_FALSE(data.Read(c.blob.data(), int32_t(c.blob.size())));
    EXPECT_EQ(data.GetCount(), 0);
    EXPECT_EQ(BlobOf(data), (Bytes{0, 0, 0, 0}));
    KtDebugRemoteData constructed(c.blob.data(), int32_t(c.blob.size()));
    EXPECT_EQ(constructed.GetCount(), 0);
  }
  KtDebugRemoteData data;
  EXPECT_FALSE(data.Read(nullptr, 16));
}

TEST(RemoteDebugBlob, ReaderIgnoresBytesAfterTheLastItem) {
  const Bytes blob = RawBlob(1, {2}, 5);
  KtDebugRemoteData data;
  ASSERT_TRUE(data.Read(blob.data(), int32_t(blob.size())));
  EXPECT_EQ(ItemOf(data, 0), (Bytes{0x5A, 0x5A}));
  EXPECT_EQ(data.GetBlobSize(), 10);
}

TEST(RemoteDebugBlob, ListReadFromAnEmptyBlobGrows) {
  const Bytes empty = {0, 0, 0, 0};
  KtDebugRemoteData data(empty.data(), 4);
  EXPECT_EQ(data.GetCapacity(), 0);
  for (int32_t i = 0; i < 20; ++i) ASSERT_TRUE(data.AddInt(i));
  EXPECT_EQ(data.GetCount(), 20);
  EXPECT_EQ(data.GetItemInt(19), 19);
}

TEST(RemoteDebugBlob, CountStopsAtWhatTheBlobCanHold) {
  KtDebugRemoteData data;
  for (int32_t i = 0; i < KtDebugRemoteData::kMaxItems; ++i) ASSERT_TRUE(data.AddInt(i));
  EXPECT_FALSE(data.AddInt(127));
  const Bytes blob = BlobOf(data);
  EXPECT_EQ(blob[1], 127);
  KtDebugRemoteData copy(blob.data(), int32_t(blob.size()));
  EXPECT_EQ(copy.GetCount(), 127);
  EXPECT_EQ(copy.GetItemInt(126), 126);
}

TEST(RemoteDebugBlob, HeapBlocksGoBack) {
  const int32_t before = KtHeapUsedBlockCount(kKtHeapKernel);
  {
    KtDebugRemoteData data;
    for (int32_t i = 0; i < 40; ++i) data.AddInt(i);
    data.GetBlob();
    KtDebugRemoteData copy(data.GetBlob(), data.GetBlobSize());
    copy.AddString("x");
    copy.Reset(4);
    copy.AddInt(1);
  }
  EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), before);
}

TEST(RemoteDebugBlob, ArenaServesUntilFullThenTheHeap) {
  alignas(16) uint8_t arena[512];  // the first item array (16 records) and a few items
  const int32_t before = KtHeapUsedBlockCount(kKtHeapKernel);
  {
    KtDebugRemoteData data;
    data.SetLocalBuffer(arena, sizeof(arena));
    data.AddInt(7);
    EXPECT_GT(data.local_buffer_used(), 0);
    EXPECT_GE(reinterpret_cast<uintptr_t>(data.GetItem(0)), reinterpret_cast<uintptr_t>(arena));
    EXPECT_LT(reinterpret_cast<uintptr_t>(data.GetItem(0)), reinterpret_cast<uintptr_t>(arena + sizeof(arena)));
    for (int32_t i = 0; i < 30; ++i) ASSERT_TRUE(data.AddInt(i));  // outgrows the arena
    EXPECT_LE(data.local_buffer_used(), int32_t(sizeof(arena)));
    EXPECT_EQ(data.GetItemInt(30), 29);
    const KtDebugRemoteData copy(data.GetBlob(), data.GetBlobSize());
    EXPECT_EQ(copy.GetCount(), 31);
    EXPECT_EQ(copy.GetItemInt(0), 7);
    EXPECT_EQ(copy.GetItemInt(30), 29);
  }
  // Only the heap blocks went back; freeing an arena block would have failed loudly.
  EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), before);
}

TEST(RemoteDebugPack, FormatCases) {
  struct Case {
    const char* name;
    std::function<bool(KtDebugRemoteData*)> pack;
    std::vector<Bytes> items;
  };
  const Case cases[] = {
      {"f3is",
       [](KtDebugRemoteData* d) { return d->Pack("f3is", 1.0, 2.0, -2.0, 7, "ok"); },
       {{0x3F, 0x80, 0, 0}, {0x40, 0, 0, 0}, {0xC0, 0, 0, 0}, {0, 0, 0, 7}, {'o', 'k', 0}}},
      {"null string", [](KtDebugRemoteData* d) { return d->Pack("s", static_cast<const char*>(nullptr)); }, {{0}}},
      {"count 0 is 1", [](KtDebugRemoteData* d) { return d->Pack("i0", 3); }, {{0, 0, 0, 3}}},
      {"two digits",
       [](KtDebugRemoteData* d) { return d->Pack("i10", 0, 1, 2, 3, 4, 5, 6, 7, 8, 9); },
       {{0, 0, 0, 0},
        {0, 0, 0, 1},
        {0, 0, 0, 2},
        {0, 0, 0, 3},
        {0, 0, 0, 4},
        {0, 0, 0, 5},
        {0, 0, 0, 6},
        {0, 0, 0, 7},
        {0, 0, 0, 8},
        {0, 0, 0, 9}}},
      {"other letter takes nothing", [](KtDebugRemoteData* d) { return d->Pack("x3i", 4); }, {{0, 0, 0, 4}}},
      {"empty format", [](KtDebugRemoteData* d) { return d->Pack(""); }, {}},
      {"strings twice", [](KtDebugRemoteData* d) { return d->Pack("s2", "a", ""); }, {{'a', 0}, {0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KtDebugRemoteData data;
    EXPECT_TRUE(c.pack(&data));
    ASSERT_EQ(data.GetCount(), int32_t(c.items.size()));
    for (int32_t i = 0; i < data.GetCount(); ++i) EXPECT_EQ(ItemOf(data, i), c.items[size_t(i)]) << i;
  }
}

TEST(RemoteDebugPack, StopsWhenTheListIsFull) {
  KtDebugRemoteData data;
  for (int32_t i = 0; i < KtDebugRemoteData::kMaxItems - 1; ++i) data.AddInt(i);
  EXPECT_FALSE(data.Pack("i2", 1, 2));
  EXPECT_EQ(data.GetCount(), KtDebugRemoteData::kMaxItems);
}

TEST(RemoteDebugBinary, BigEndianWriters) {
  KtDebugRemoteBinary buffer;
  EXPECT_EQ(buffer.PutU8(0xAB), 1);
  EXPECT_EQ(buffer.PutU16(0x0102), 3);
  EXPECT_EQ(buffer.PutU32(0x03040506), 7);
  EXPECT_EQ(buffer.PutU64(0x0708090A0B0C0D0Eull), 15);
  EXPECT_EQ(buffer.AppendText("hi"), 17);
  EXPECT_EQ(buffer.AppendText(nullptr), 17);
  EXPECT_EQ(buffer.AppendTextZ("j"), 19);
  EXPECT_EQ(buffer.AppendTextZ(nullptr), 20);
  EXPECT_EQ(buffer.Append("xyz", 0), 20);
  uint8_t* extra = buffer.Extend(2);
  ASSERT_NE(extra, nullptr);
  extra[0] = 'E';
  extra[1] = 'F';
  const Bytes expected = {0xAB, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 'h', 'i', 'j', 0, 0, 'E', 'F'};
  EXPECT_EQ(Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength()), expected);
  buffer.Clear();
  EXPECT_EQ(buffer.GetLength(), 0);
  EXPECT_EQ(buffer.GetCapacity(), 256);
}

TEST(RemoteDebugBinary, GrowthDoublesAndKeepsTheBytes) {
  struct Case {
    int32_t first, second, capacity;
  };
  for (const Case& c : {Case{300, 0, 512}, Case{256, 0, 256}, Case{200, 57, 512}, Case{100, 1000, 2048}}) {
    SCOPED_TRACE(c.first);
    KtDebugRemoteBinary buffer;
    Bytes all;
    for (int32_t n : {c.first, c.second}) {
      Bytes part(static_cast<size_t>(n));
      for (int32_t i = 0; i < n; ++i) part[size_t(i)] = uint8_t(i * 7 + n);
      buffer.Append(part.data(), n);
      all.insert(all.end(), part.begin(), part.end());
    }
    EXPECT_EQ(buffer.GetCapacity(), c.capacity);
    EXPECT_EQ(Bytes(buffer.GetData(), buffer.GetData() + buffer.GetLength()), all);
  }
}

TEST(RemoteDebugBinary, CapacityZeroGrows) {
  uint8_t none[1] = {0x77};
  KtDebugRemoteBinary buffer(none, 0);
  EXPECT_EQ(buffer.GetCapacity(), 0);
  EXPECT_EQ(buffer.PutU32(0xDEADBEEF), 4);
  EXPECT_EQ(buffer.GetCapacity(), 256);
  EXPECT_NE(buffer.GetData(), none);
  EXPECT_EQ(none[0], 0x77);
  EXPECT_EQ(Bytes(buffer.GetData(), buffer.GetData() + 4), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
}

TEST(RemoteDebugBinary, CallerBufferFillsThenMovesToTheHeap) {
  const int32_t before = KtHeapUsedBlockCount(kKtHeapKernel);
  {
    uint8_t storage[8] = {};
    KtDebugRemoteString text(storage, sizeof(storage));
    text.AppendText("KtLib/");
    EXPECT_EQ(text.GetData(), storage);
    EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), before);
    text.AppendTextZ("Hardware");
    EXPECT_NE(text.GetData(), storage);
    EXPECT_EQ(text.GetCapacity(), 16);
    EXPECT_STREQ(text.GetText(), "KtLib/Hardware");
    EXPECT_EQ(text.GetLength(), 15);
  }
  EXPECT_EQ(KtHeapUsedBlockCount(kKtHeapKernel), before);
}

TEST(RemoteDebugBinary, RefusesLengthsBeyondRange) {
  KtDebugRemoteBinary buffer;
  buffer.PutU8(1);
  EXPECT_EQ(buffer.Append("x", -1), -1);
  EXPECT_EQ(buffer.Append(nullptr, 3), -1);
  EXPECT_EQ(buffer.Extend(INT32_MAX), nullptr);
  EXPECT_EQ(buffer.GetLength(), 1);
}

TEST(RemoteDebugCursor, ReadsInOrder) {
  KtDebugRemoteBinary buffer;
  buffer.PutU8(0xFE);
  buffer.PutU16(0x1234);
  buffer.PutU32(0x89ABCDEF);
  buffer.PutU64(0x0011223344556677ull);
  buffer.AppendTextZ("name");
  buffer.AppendTextZ("");
  buffer.Append("tail", 4);
  for (int32_t remaining : {buffer.GetLength(), -1}) {
    SCOPED_TRACE(remaining);
    KtDebugRemoteCursor cursor(buffer.GetData(), remaining);
    EXPECT_EQ(cursor.ReadU8(), 0xFE);
    EXPECT_EQ(cursor.ReadU16(), 0x1234);
    EXPECT_EQ(cursor.ReadU32(), 0x89ABCDEFu);
    EXPECT_EQ(cursor.ReadU64(), 0x0011223344556677ull);
    EXPECT_STREQ(cursor.ReadString(), "name");
    EXPECT_STREQ(cursor.ReadString(), "");
    const uint8_t* tail = cursor.ReadBytes(4);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(std::memcmp(tail, "tail", 4), 0);
    EXPECT_EQ(cursor.remaining(), remaining < 0 ? -1 : 0);
    EXPECT_FALSE(cursor.overrun());
  }
  KtDebugRemoteCursor null_cursor(nullptr, -1);
  EXPECT_STREQ(null_cursor.ReadString(), "");
}

TEST(RemoteDebugCursor, ReadsPastTheCountFail) {
  const uint8_t bytes[5] = {1, 2, 3, 'a', 'b'};
  KtDebugRemoteCursor cursor(bytes, 3);
  EXPECT_EQ(cursor.ReadU32(), 0u);
  EXPECT_TRUE(cursor.overrun());
  EXPECT_EQ(cursor.ReadU16(), 0x0102);  // a failed read moved nothing
  EXPECT_EQ(cursor.ReadBytes(2), nullptr);
  EXPECT_EQ(cursor.ReadU8(), 3);
  KtDebugRemoteCursor unterminated(bytes + 3, 2);
  EXPECT_EQ(unterminated.ReadString(), nullptr);
  EXPECT_EQ(unterminated.remaining(), 2);
}

TEST(RemoteDebugText, SplitString) {
  struct Case {
    const char* text;
    int32_t room;
    std::vector<std::string> parts;
  };
  const Case cases[] = {
      {"KtLib/Hardware/Light", 16, {"KtLib", "Hardware", "Light"}},
      {"", 16, {""}},
      {"a/b/c", 2, {"a", "b"}},
      {"a/", 4, {"a", ""}},
      {"/a", 4, {"", "a"}},
      {"a//b", 4, {"a", "", "b"}},
      {"one", 1, {"one"}},
      {"x/y", 1, {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " room " + std::to_string(c.room));
    std::string text = c.text;
    std::vector<char*> parts(size_t(c.room) + 1, nullptr);
    const int32_t n = SplitString(parts.data(), c.room, text.data(), '/');
    ASSERT_EQ(n, int32_t(c.parts.size()));
    for (int32_t i = 0; i < c.room; ++i) {
      ASSERT_NE(parts[size_t(i)], nullptr);
      EXPECT_EQ(std::string(parts[size_t(i)]), i < n ? c.parts[size_t(i)] : "") << i;
    }
    EXPECT_EQ(parts[size_t(c.room)], nullptr);  // no slot past the room is touched
  }
  char* parts[3] = {};
  EXPECT_EQ(SplitString(parts, 3, nullptr, '/'), 0);
  EXPECT_STREQ(parts[2], "");
}

TEST(RemoteDebugText, SplitStringOnce) {
  struct Case {
    const char* text;
    const char* head;
    const char* rest;  // null: no split
  };
  const Case cases[] = {
      {"key=value", "key", "value"}, {"a=b=c", "a", "b=c"}, {"key=", "key", ""}, {"=v", "", "v"},
      {"plain", "plain", nullptr},   {"", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    const char* rest = SplitStringOnce(text.data(), '=');
    if (c.rest == nullptr) {
      EXPECT_EQ(rest, nullptr);
    } else {
      ASSERT_NE(rest, nullptr);
      EXPECT_STREQ(rest, c.rest);
    }
    EXPECT_STREQ(text.c_str(), c.head);
  }
  EXPECT_EQ(SplitStringOnce(nullptr, '='), nullptr);
}

TEST(RemoteDebugText, ReadTextLine) {
  const char* text = "a\r\n\r\nb";
  char line[16];
  const char* next = ReadTextLine(line, sizeof(line), text);
  EXPECT_STREQ(line, "a");
  EXPECT_EQ(next, text + 5);
  EXPECT_EQ(ReadTextLine(line, sizeof(line), next), nullptr);
  EXPECT_STREQ(line, "b");
  // A long line is cut to the buffer, and reading still moves past all of it.
  const char* long_text = "abcdefgh\nz";
  char small[4];
  next = ReadTextLine(small, sizeof(small), long_text);
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(next, long_text + 9);
  EXPECT_EQ(ReadTextLine(small, sizeof(small), "last\r\n"), nullptr);
  EXPECT_STREQ(small, "las");
  EXPECT_EQ(ReadTextLine(small, sizeof(small), nullptr), nullptr);
  EXPECT_STREQ(small, "");
}

TEST(RemoteDebugText, JoinStrings) {
  struct Case {
    std::vector<const char*> strings;
    const char* separator;
    int32_t size;
    const char* joined;
  };
  const Case cases[] = {
      {{"KtLib", "Hardware", "Light"}, "/", 64, "KtLib/Hardware/Light"},
      {{"KtLib", "Hardware", "Light"}, "/", 9, "KtLib/Ha"},
      {{"a", nullptr, "b"}, "::", 64, "a::::b"},
      {{"only"}, "/", 64, "only"},
      {{}, "/", 64, ""},
      {{"x", "y"}, "/", 1, ""},
      {{"x", "y"}, "/", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.joined);
    char buffer[65] = {};
    const int32_t n = JoinStrings(buffer, c.size, c.strings.data(), int32_t(c.strings.size()), c.separator);
    EXPECT_STREQ(buffer, c.joined);
    EXPECT_EQ(n, int32_t(std::strlen(c.joined)));
  }
}

TEST(RemoteDebugServer, StaysOff) {
  EXPECT_EQ(KtDebugRemoteServer::GetInstance(), nullptr);
  // "_CmdEasy" "debgmenu", first character in the most significant byte.
  EXPECT_EQ(KtDebugRemoteServer::SendCommand(0x5F436D6445617379ull, 0x646562676D656E75ull), 0);
  KtDebugRemoteServer server;
  EXPECT_EQ(server.float_value(), 10.0f);
  EXPECT_EQ(server.word(0) | server.word(1), 0u);
  EXPECT_EQ(server.value(0) | server.value(1), 0);
  KtDebugRemoteData data;
  EXPECT_EQ(server.Open("localhost", 1), 0);
  EXPECT_EQ(server.Send(&data), 0);
  EXPECT_EQ(server.IsConnected(), 0);
  EXPECT_EQ(KtDebugRemoteServer::GetInstance(), nullptr);
}

}  // namespace

}  // namespace remote_debug_data_test
