// Feeds arbitrary bytes to the remote-debug blob reader: it either refuses them
// or keeps items that lie inside the bytes, and what it keeps is written back
// as the same bytes (reserved header bytes zeroed, anything after the last item
// dropped). The bytes also go through the reading cursor and, as text, through
// the splitters, which must stay inside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/byte_order.h"
#include "kernel/debug/byte_buffer.h"
#include "kernel/debug/remote_debug_data.h"
#include "kernel/debug/split_string.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void FuzzBlob(const std::vector<uint8_t>& bytes) {
  const int32_t size = int32_t(bytes.size());
  KtDebugRemoteData data;
  if (!data.Read(bytes.empty() ? nullptr : bytes.data(), size)) {
    Check(data.GetCount() == 0 && data.GetItem(0) == nullptr);
    return;
  }
  const int32_t count = data.GetCount();
  Check(count >= 0 && count <= KtDebugRemoteData::kMaxItems && count == int8_t(bytes[1]));
  int64_t offset = 4 + 4 * int64_t(count);
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = -1;
    const uint8_t* item = data.GetItem(i, &length);
    Check(item != nullptr && uint32_t(length) == ReadBe32(&bytes[size_t(4 + 4 * i)]));
    Check(offset + length <= size);
    Check(length == 0 || std::memcmp(item, &bytes[size_t(offset)], size_t(length)) == 0);
    offset += length;
  }
  std::vector<uint8_t> expected(bytes.begin(), bytes.begin() + offset);
  expected[0] = expected[2] = expected[3] = 0;
  const uint8_t* blob = data.GetBlob();
  Check(blob != nullptr && data.GetBlobSize() == int32_t(offset));
  Check(std::memcmp(blob, expected.data(), expected.size()) == 0);

  // Built again through the adders, the list gives the same blob.
  KtDebugRemoteData rebuilt;
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0;
    const uint8_t* item = data.GetItem(i, &length);
    Check(rebuilt.AddItem(item, length));
    Check(rebuilt.GetItemInt(i) == (length >= 4 ? int32_t(ReadBe32(item)) : 0));
  }
  Check(rebuilt.GetBlobSize() == int32_t(offset) &&
        std::memcmp(rebuilt.GetBlob(), expected.data(), expected.size()) == 0);
}

void FuzzCursor(const std::vector<uint8_t>& bytes) {
  const uint8_t* begin = bytes.data();
  const uint8_t* end = begin + bytes.size();
  KtDebugRemoteCursor cursor(begin, int32_t(bytes.size()));
  for (int32_t step = 0; !cursor.overrun(); ++step) {
    switch (step % 5) {
      case 0:
        cursor.ReadU8();
        break;
      case 1:
        cursor.ReadU16();
        break;
      case 2:
        cursor.ReadString();
        break;
      case 3:
        cursor.ReadU32();
        break;
      default:
        cursor.ReadU64();
        break;
    }
    Check(cursor.remaining() >= 0 && cursor.position() + cursor.remaining() == end);
  }
}

void FuzzText(const std::vector<uint8_t>& bytes) {
  const std::string text(bytes.begin(), bytes.end());
  const char* c_text = text.c_str();
  const size_t c_length = std::strlen(c_text);

  char line[32];
  int32_t lines = 0;
  for (const char* at = c_text; at != nullptr; ++lines) {
    Check(at >= c_text && at <= c_text + c_length);
    at = ReadTextLine(line, sizeof(line), at);
    Check(std::strlen(line) < sizeof(line) && std::strpbrk(line, "\r\n") == nullptr);
  }
  Check(lines <= int32_t(c_length) + 1);

  // Fewer pieces than slots: joining them again gives the text back.
  std::string copy = c_text;
  char* parts[16];
  const int32_t n = SplitString(parts, 16, copy.data(), '/');
  Check(n >= 1 && n <= 16);
  if (n < 16) {
    std::vector<char> joined(c_length + 1, 0);
    const int32_t wrote =
        JoinStrings(joined.data(), int32_t(joined.size()), const_cast<const char* const*>(parts), n, "/");
    Check(size_t(wrote) == c_length && std::strcmp(joined.data(), c_text) == 0);
  }
  std::string once = c_text;
  const char* rest = SplitStringOnce(once.data(), '=');
  if (rest != nullptr) Check(std::strlen(once.c_str()) + 1 + std::strlen(rest) == c_length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // A copy of exactly `size` bytes, so that ASan sees any read past the end.
  const std::vector<uint8_t> bytes(data, data + size);
  FuzzBlob(bytes);
  FuzzCursor(bytes);
  FuzzText(bytes);
  return 0;
}
