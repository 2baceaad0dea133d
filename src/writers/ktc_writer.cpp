#include "writers/ktc_writer.h"

#include <cstring>

#include "writers/lz8_encoder.h"
#include "kernel/byte_order.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMagic = 0x5354504B;
constexpr size_t kHeaderSize = 32;
constexpr size_t kRecordSize = 32;
constexpr size_t kMinRecordSpan = 48;
// Deeper than any prefix buffer of the index allows.
constexpr int kMaxDepth = 256;

void PadTo16(Bytes* out) { out->resize((out->size() + 15) & ~size_t(15), 0); }

struct Writer {
  const KtcWriterOptions& options;
  Bytes* out;
  std::vector<KtcSeparateFile>* separate;
  std::string* error;

  bool Record(const KtcNode& node, const std::string& prefix, bool root) {
    if (node.name.find('\0') != std::string::npos) {
      *error = "the name \"" + node.name + "\" holds a zero byte";
      return false;
    }
    if (node.name.size() > 0xFFFFFFF0u) {
      *error = "a name is too long";
      return false;
    }
    const size_t at = out->size();
    out->resize(at + kRecordSize, 0);
    out->insert(out->end(), node.name.begin(), node.name.end());
    out->push_back(0);
    PadTo16(out);
    out->at(at + 2) = node.align_shift;
    WriteLe32(out->data() + at + 12, uint32_t(node.name.size()));
    if (node.directory) {
      WriteLe16(out->data() + at, 0);
      if (node.children.size() > 0xFFFFFFFFu) {
        *error = "too many children in \"" + node.name + "\"";
        return false;
      }
      WriteLe32(out->data() + at + 8, uint32_t(node.children.size()));
      const std::string childPrefix = root ? prefix : prefix + "_" + node.name;
      for (const KtcNode& child : node.children)
        if (!Record(child, childPrefix, false)) return false;
      return true;
    }
    if (node.data.size() > 0x7FFFFFFFu) {
      *error = "\"" + node.name + "\" is larger than 2 GB";
      return false;
    }
    KtcStorage storage = node.storage;
    Bytes stream;
    if (storage == KtcStorage::kLz || (storage == KtcStorage::kAuto && options.lz)) {
      Lz8Encode(node.data.data(), node.data.size(), &stream);
      if (storage == KtcStorage::kAuto)
        storage = stream.size() < node.data.size() ? KtcStorage::kLz : KtcStorage::kStored;
    }
    if (storage == KtcStorage::kAuto) storage = KtcStorage::kStored;
    WriteLe16(out->data() + at, uint16_t(storage));
    WriteLe32(out->data() + at + 8, uint32_t(node.data.size()));
    const Bytes* stored = nullptr;
    if (storage == KtcStorage::kStored) stored = &node.data;
    if (storage == KtcStorage::kLz) stored = &stream;
    if (storage == KtcStorage::kSeparate && separate != nullptr) {
      separate->push_back(KtcSeparateFile{prefix + "_" + node.name, node.data});
    }
    if (stored != nullptr) {
      WriteLe32(out->data() + at + 4, uint32_t(stored->size()));
      out->insert(out->end(), stored->begin(), stored->end());
      PadTo16(out);
    }
    return true;
  }
};

struct Reader {
  const uint8_t* image;
  size_t size;
  std::string* error;

  bool Fail(size_t offset, const std::string& text) {
    *error = text + " (record at offset " + std::to_string(offset) + ")";
    return false;
  }

  bool Record(size_t r, const std::string& prefix, int depth, KtcNode* node, size_t* end) {
    if (depth > kMaxDepth) return Fail(r, "directories nested too deep");
    if (r > size || size - r < kRecordSize) return Fail(r, "record header runs past the end of the image");
    const uint8_t* record = image + r;
    const uint32_t nameLength = ReadLe32(record + 12);
    if (nameLength >= size - r - kRecordSize) return Fail(r, "name runs past the end of the image");
    const char* name = reinterpret_cast<const char*>(record + kRecordSize);
    if (name[nameLength] != '\0' || std::memchr(name, 0, nameLength) != nullptr) {
      return Fail(r, "name is not terminated where its length says");
    }
    node->name.assign(name, nameLength);
    node->type = ReadLe16(record);
    node->align_shift = record[2];
    node->stored_size = ReadLe32(record + 4);
    node->size = ReadLe32(record + 8);
    node->record_offset = r;
    node->directory = node->type == 0;
    const size_t next = (r + kRecordSize + nameLength + 1 + 15) & ~size_t(15);
    if (node->directory) {
      const size_t room = next <= size ? size - next : 0;
      if (node->size > room / kMinRecordSpan) return Fail(r, "more children than the image can hold");
      const std::string childPrefix = depth == 0 ? prefix : prefix + "_" + node->name;
      node->children.resize(node->size);
      size_t position = next;
      for (KtcNode& child : node->children)
        if (!Record(position, childPrefix, depth + 1, &child, &position)) return false;
      *end = position;
      return true;
    }
    if (depth == 0) return Fail(r, "the root record is not a directory");
    const size_t stored = node->stored_size;
    if (stored > 0 && (next > size || stored > size - next)) return Fail(r, "stored bytes run past the end");
    node->storage = node->type == 1 ? KtcStorage::kStored : node->type == 2 ? KtcStorage::kLz : KtcStorage::kSeparate;
    if (node->type == 1 && node->size > stored) return Fail(r, "size larger than the stored bytes");
    if (stored > 0) node->data.assign(image + next, image + next + stored);
    if (node->type > 2) node->separate_name = prefix + "_" + node->name;
    *end = stored > 0 ? (next + stored + 15) & ~size_t(15) : next;
    return true;
  }
};

}  // namespace

bool KtcWrite(const KtcNode& root, const KtcWriterOptions& options, std::vector<uint8_t>* out,
              std::vector<KtcSeparateFile>* separate, std::string* error) {
  out->assign(kHeaderSize, 0);
  WriteLe32(out->data() + 0, kMagic);
  WriteLe32(out->data() + 12, options.buffer_alignment);
  if (separate != nullptr) separate->clear();
  if (!root.directory) {
    *error = "the root must be a directory";
    return false;
  }
  Writer writer{options, out, separate, error};
  return writer.Record(root, "", true);
}

bool KtcRead(const uint8_t* image, size_t size, KtcNode* root, uint32_t* bufferAlignment, std::string* error) {
  *root = KtcNode{};
  if (image == nullptr || size < kHeaderSize + kRecordSize) {
    *error = "too small for a package";
    return false;
  }
  if (ReadLe32(image) != kMagic) {
    *error = "not a package (no \"KPTS\" magic)";
    return false;
  }
  if (bufferAlignment != nullptr) *bufferAlignment = ReadLe32(image + 12);
  Reader reader{image, size, error};
  size_t end = 0;
  return reader.Record(kHeaderSize, "", 0, root, &end);
}

bool KtcWriteTable(const std::vector<KtcTableItem>& items, std::vector<uint8_t>* out, std::string* error) {
  constexpr size_t kEntrySize = 48;
  out->assign(16 + items.size() * kEntrySize, 0);
  WriteLe32(out->data() + 0, kMagic);
  WriteLe32(out->data() + 8, uint32_t(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    const KtcTableItem& item = items[i];
    if (item.name.size() > 31 || item.name.find('\0') != std::string::npos) {
      *error = "table name \"" + item.name + "\" does not fit 32 bytes";
      return false;
    }
    PadTo16(out);
    if (out->size() + item.data.size() > 0xFFFFFFFFu) {
      *error = "table larger than 4 GB";
      return false;
    }
    const size_t entry = 16 + i * kEntrySize;
    WriteLe32(out->data() + entry, uint32_t(out->size()));
    WriteLe32(out->data() + entry + 4, uint32_t(item.data.size()));
    std::memcpy(out->data() + entry + 16, item.name.data(), item.name.size());
    out->insert(out->end(), item.data.begin(), item.data.end());
  }
  return true;
}
