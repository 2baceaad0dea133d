#include "files/package_index.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "files/package_jobs.h"
#include "kernel/byte_order.h"
#include "kernel/string_hash.h"
#include "kernel/deferred_release.h"
#include "kernel/heap.h"
#include "kernel/log.h"

namespace {

// The smallest record: its 32 bytes and a one-byte name, padded to 16.
constexpr size_t kMinRecordSpan = 48;

// Pointer slots of a record: the image may sit at any address, so no aligned stores.
void StorePointer(uint8_t* slot, const void* pointer) { std::memcpy(slot, &pointer, sizeof(pointer)); }
uint8_t* LoadPointer(const uint8_t* slot) {
  uint8_t* pointer;
  std::memcpy(&pointer, slot, sizeof(pointer));
  return pointer;
}

size_t Align16(size_t value) { return (value + 15) & ~size_t(15); }

// A name that can stand in a separate file's name without leading elsewhere.
bool IsPlainFileName(const char* name, size_t length) {
  if (length == 0) return false;
  if ((length == 1 && name[0] == '.') || (length == 2 && name[0] == '.' && name[1] == '.')) return false;
  for (size_t i = 0; i < length; ++i)
    if (name[i] == '/' || name[i] == '\\') return false;
  return true;
}

bool HasExtension(const char* name, const char* extension) {
  if (name == nullptr) return false;
  const char* dot = std::strrchr(name, '.');
  return dot != nullptr && std::strcmp(dot, extension) == 0;
}

bool EntryLess(const PackageEntry& a, const PackageEntry& b) {
  if (a.hash != b.hash) return a.hash < b.hash;
  return std::strcmp(a.name, b.name) < 0;
}

int32_t HeapForKind(int32_t kind) {
  // "Ioram" and "Vram" exist once the graphics core has made them; before that
  // (tools, tests of this layer) their entries live in "Main".
  if (kind == kPackageKindIndexData && KtHeapGetSize(kKtHeapIoram) > 0) return kKtHeapIoram;
  if (kind == kPackageKindVertexData && KtHeapGetSize(kKtHeapVram) > 0) return kKtHeapVram;
  return kKtHeapMain;
}

}  // namespace

// Build in two passes: a checked walk of the image (pointer slots, counts),
// then the fill of one index block. Jobs are made during the fill but pushed
// only once it has succeeded, so a failure has nothing running to stop.
struct PackageIndexBuilder {
  uint8_t* image;
  size_t size;
  const char* package;
  size_t package_length;
  int32_t category;

  uint64_t directories = 0;
  uint64_t records = 0;
  uint64_t name_pool = 0;

  PackageIndex* next_header = nullptr;
  char* pool = nullptr;
  const char** names = nullptr;
  PackageEntry* entries = nullptr;
  char prefix[kPackagePrefixCapacity] = {};

  bool Fail(size_t offset, const char* format, ...) __attribute__((format(printf, 3, 4))) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    KtLog(KtLogLevel::kError, "package \"%s\": %s (record at offset %zu)", package, text, offset);
    return false;
  }

  // Checks the record at `r` and everything under it, writes its pointer
  // slots and counts it; *end receives the position after it.
  bool Walk(size_t r, size_t prefixLength, bool prefixPlain, bool root, size_t* end) {
    if (r > size || size - r < kPackageRecordSize) return Fail(r, "record header runs past the end of the image");
    uint8_t* record = image + r;
    const uint32_t nameLength = ReadLe32(record + 12);
    if (nameLength >= size - r - kPackageRecordSize) return Fail(r, "name of %u bytes runs past the end", nameLength);
    const char* name = reinterpret_cast<const char*>(record + kPackageRecordSize);
    if (name[nameLength] != '\0') return Fail(r, "name is not terminated where its length says");
    if (std::memchr(name, 0, nameLength) != nullptr) return Fail(r, "name holds a zero byte");
    const size_t next = Align16(r + kPackageRecordSize + nameLength + 1);
    const uint16_t type = ReadLe16(record);
    const uint32_t stored = ReadLe32(record + 4);
    const uint32_t sizeField = ReadLe32(record + 8);
    StorePointer(record + 16, nullptr);
    StorePointer(record + 24, nullptr);
    if (!root) {
      ++records;
      name_pool += nameLength + 1;
    }

    if (type == kPackageRecordDirectory) {
      size_t childPrefix = prefixLength;
      bool childPlain = prefixPlain;
      if (!root) {
        ++directories;
        // The prefix gains "_" and the name; it also bounds the nesting depth.
        childPrefix = prefixLength + 1 + nameLength;
        if (childPrefix >= kPackagePrefixCapacity) return Fail(r, "directories nested beyond the 255-byte prefix");
        childPlain = prefixPlain && IsPlainFileName(name, nameLength);
      }
      const size_t room = next <= size ? size - next : 0;
      if (sizeField > room / kMinRecordSpan) return Fail(r, "%u children cannot fit in the image", sizeField);
      StorePointer(record + 16, image + next);
      size_t position = next;
      uint8_t* previous = nullptr;
      for (uint32_t i = 0; i < sizeField; ++i) {
        size_t childEnd = 0;
        if (!Walk(position, childPrefix, childPlain, false, &childEnd)) return false;
        if (previous != nullptr) StorePointer(previous + 24, image + position);
        previous = image + position;
        position = childEnd;
      }
      *end = position;
      return true;
    }

    if (root) return Fail(r, "the root record is not a directory");
    if (sizeField > INT32_MAX || stored > INT32_MAX) return Fail(r, "sizes %u / %u out of range", sizeField, stored);
    if (stored > 0 && (next > size || stored > size - next)) return Fail(r, "%u stored bytes run past the end", stored);
    if ((record[2] & 31) == 31) return Fail(r, "alignment 1 << 31 is beyond every heap");
    if (type == kPackageRecordStored && sizeField > stored) {
      return Fail(r, "size %u is larger than its %u stored bytes", sizeField, stored);
    }
    // A reference of two bytes gives at most 65: no stream expands further.
    if (type == kPackageRecordLz && uint64_t(sizeField) > uint64_t(stored) * 33) {
      return Fail(r, "LZ entry claims %u bytes from a %u-byte stream", sizeField, stored);
    }
    if (type > kPackageRecordLz) {
      if (!prefixPlain || !IsPlainFileName(name, nameLength)) {
        return Fail(r, "separate file \"%s\" would leave the data folder", name);
      }
      if (package_length + prefixLength + 1 + nameLength >= kPackageExternalNameCapacity) {
        return Fail(r, "separate file name for \"%s\" is too long", name);
      }
    }
    if (PackageIndex::GetFileKind(name) == kPackageKindResource) {
      const size_t stem = size_t(std::strrchr(name, '.') - name);
      if (stem + std::strlen(".srdi") >= kPackageCompanionCapacity) {
        return Fail(r, "companion names of \"%s\" are too long", name);
      }
    }
    StorePointer(record + 16, image + next);
    *end = stored > 0 ? Align16(next + stored) : next;
    return true;
  }

  bool MakeFileEntry(PackageEntry* entry, const uint8_t* record, size_t prefixLength) {
    const uint16_t type = ReadLe16(record);
    const uint32_t stored = ReadLe32(record + 4);
    const int32_t size = int32_t(ReadLe32(record + 8));
    const uint8_t* source = LoadPointer(record + 16);
    entry->size = size;
    if (size == 0) return true;  // nothing to hold: no block, no job
    const int32_t alignment = int32_t(1u << (record[2] & 31));
    void* block = KtHeapAlloc(HeapForKind(entry->kind), uint64_t(size), alignment, kKtHeapFront);
    if (block == nullptr) return Fail(size_t(record - image), "no memory for \"%s\" (%d bytes)", entry->name, size);
    entry->data = block;
    PackageJob* job = nullptr;
    if (type == kPackageRecordStored) {
      if (size < kPackageCopyJobThreshold) {
        std::memcpy(block, source, size_t(size));
        return true;
      }
      job = new (std::nothrow) MemCpyJob(block, source, size);
    } else if (type == kPackageRecordLz) {
      job = new (std::nothrow) ExpLz8Job(block, source, int32_t(stored), size);
    } else {
      prefix[prefixLength] = '\0';
      job = new (std::nothrow) FileJob(block, package, prefix, entry->name, size);
    }
    if (job == nullptr) return Fail(size_t(record - image), "no memory for the job of \"%s\"", entry->name);
    entry->job = job;
    return true;
  }

  bool Fill(const uint8_t* directory, PackageIndex* header, size_t prefixLength) {
    const uint32_t count = ReadLe32(directory + 8);
    header->count_ = count;
    header->names_ = names;
    header->entries_ = entries;
    names += count;
    entries += count;
    const uint8_t* child = LoadPointer(directory + 16);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t nameLength = ReadLe32(child + 12);
      std::memcpy(pool, child + kPackageRecordSize, nameLength + 1);
      PackageEntry* entry = &header->entries_[i];
      header->names_[i] = pool;
      entry->name = pool;
      pool += nameLength + 1;
      entry->hash = KtStringHash(entry->name);
      entry->memory_category = category;
      if (ReadLe16(child) == kPackageRecordDirectory) {
        entry->kind = kPackageKindDirectory;
        entry->size = int32_t(ReadLe32(child + 8));
        PackageIndex* nested = next_header++;
        entry->data = nested;
        const size_t nestedPrefix = prefixLength + 1 + nameLength;
        prefix[prefixLength] = '_';
        std::memcpy(prefix + prefixLength + 1, entry->name, nameLength + 1);
        const bool filled = Fill(child, nested, nestedPrefix);
        prefix[prefixLength] = '\0';
        if (!filled) return false;
      } else {
        entry->kind = PackageIndex::GetFileKind(entry->name);
        if (!MakeFileEntry(entry, child, prefixLength)) return false;
      }
      child = LoadPointer(child + 24);
    }
    std::sort(header->entries_, header->entries_ + count, EntryLess);
    return true;
  }
};

PackageIndex* PackageIndex::Build(void* image, size_t imageSize, const char* packageName, int32_t category) {
  PackageIndexBuilder builder;
  builder.image = static_cast<uint8_t*>(image);
  builder.size = image != nullptr ? imageSize : 0;
  builder.package = packageName != nullptr ? packageName : "";
  builder.package_length = std::strlen(builder.package);
  builder.category = category;
  if (builder.size < kPackageHeaderSize) {
    builder.Fail(0, "image of %zu bytes is too small for a package", builder.size);
    return nullptr;
  }
  size_t end = 0;
  if (!builder.Walk(kPackageHeaderSize, 0, true, true, &end)) return nullptr;

  const uint64_t headerBytes = (builder.directories + 1) * sizeof(PackageIndex);
  const uint64_t poolBytes = Align16(builder.name_pool);
  const uint64_t nameBytes = builder.records * sizeof(const char*);
  const uint64_t entryBytes = builder.records * sizeof(PackageEntry);
  const uint64_t packageBytes = Align16(builder.package_length + 1);
  const uint64_t total = headerBytes + poolBytes + nameBytes + entryBytes + packageBytes;
  auto* block = static_cast<uint8_t*>(KtHeapAlloc(kKtHeapKernel, total, 16, kKtHeapFront));
  if (block == nullptr) {
    builder.Fail(kPackageHeaderSize, "no memory for an index of %llu bytes", static_cast<unsigned long long>(total));
    return nullptr;
  }
  std::memset(block, 0, total);
  auto* headers = reinterpret_cast<PackageIndex*>(block);
  for (uint64_t i = 0; i <= builder.directories; ++i) new (headers + i) PackageIndex();
  builder.next_header = headers + 1;
  builder.pool = reinterpret_cast<char*>(block + headerBytes);
  builder.names = reinterpret_cast<const char**>(block + headerBytes + poolBytes);
  auto* allEntries = reinterpret_cast<PackageEntry*>(block + headerBytes + poolBytes + nameBytes);
  builder.entries = allEntries;
  std::memcpy(block + headerBytes + poolBytes + nameBytes + entryBytes, builder.package, builder.package_length + 1);

  if (!builder.Fill(builder.image + kPackageHeaderSize, headers, 0)) {
    // Nothing was pushed yet: delete the jobs, free the blocks and the index.
    for (uint64_t i = 0; i < builder.records; ++i) {
      PackageEntry& entry = allEntries[i];
      if (entry.kind == kPackageKindDirectory) continue;
      delete static_cast<PackageJob*>(entry.job);
      KtHeapFree(entry.data);
    }
    KtHeapFree(block);
    return nullptr;
  }
  for (uint64_t i = 0; i < builder.records; ++i) {
    if (allEntries[i].job != nullptr) static_cast<PackageJob*>(allEntries[i].job)->Submit(0);
  }
  return headers;
}

bool PackageIndex::_AreJobsDone(bool resourcesOnly) {
  for (uint32_t i = 0; i < count_; ++i) {
    PackageEntry& entry = entries_[i];
    if (entry.kind == kPackageKindDirectory) {
      if (!static_cast<PackageIndex*>(entry.data)->_AreJobsDone(resourcesOnly)) return false;
      continue;
    }
    if (entry.job == nullptr || (resourcesOnly && entry.kind != kPackageKindResource)) continue;
    if (entry.job->GetState() != 0) return false;
    auto* job = static_cast<PackageJob*>(entry.job);
    if (job->HasFailed()) {
      entry.failed = 1;
      const char* detail = job->GetDetail();
      KtLog(KtLogLevel::kError, "package entry \"%s\": %s failed%s%s", entry.name, job->GetName(),
            detail[0] != '\0' ? " for " : "", detail);
    }
    delete job;
    entry.job = nullptr;
  }
  return true;
}

void PackageIndex::FinishJobs(bool resourcesOnly) {
  for (uint32_t i = 0; i < count_; ++i) {
    PackageEntry& entry = entries_[i];
    if (entry.kind == kPackageKindDirectory) {
      static_cast<PackageIndex*>(entry.data)->FinishJobs(resourcesOnly);
      continue;
    }
    if (entry.job == nullptr || (resourcesOnly && entry.kind != kPackageKindResource)) continue;
    auto* job = static_cast<PackageJob*>(entry.job);
    if (!job->WaitsForFiles()) job->Wait(1);
  }
}

bool PackageIndex::AreCopyJobsDone() { return _AreJobsDone(false); }

bool PackageIndex::AreResourceJobsDone() { return _AreJobsDone(true); }

void PackageIndex::StartResourceJobs() {
  IPackageResourceService& resources = GetPackageResourceService();
  const bool builds = resources.BuildsResources();
  for (uint32_t i = 0; i < count_; ++i) {
    PackageEntry& entry = entries_[i];
    if (entry.kind == kPackageKindDirectory) {
      static_cast<PackageIndex*>(entry.data)->StartResourceJobs();
      continue;
    }
    if (entry.failed) continue;
    if (entry.kind == kPackageKindAnimation) {
      if (builds && entry.animation == nullptr) {
        entry.animation = resources.BuildAnimation(static_cast<uint8_t*>(entry.data), entry.size);
        if (entry.animation == nullptr) entry.failed = 1;
      }
      continue;
    }
    if (entry.kind != kPackageKindResource || !builds) continue;
    if (entry.job != nullptr) {
      // Called before AreCopyJobsDone: reap a finished copy, leave a running
      // one (a separate file may wait for the file server this thread steps).
      if (entry.job->GetState() != 0) {
        KtLog(KtLogLevel::kWarning, "package entry \"%s\": still loading, no resource job", entry.name);
        continue;
      }
      auto* job = static_cast<PackageJob*>(entry.job);
      if (job->HasFailed()) entry.failed = 1;
      delete job;
      entry.job = nullptr;
      if (entry.failed) continue;
    }
    // Companions: the name with its last extension replaced (checked to fit by Build).
    const size_t stem = size_t(std::strrchr(entry.name, '.') - entry.name);
    char srdi[kPackageCompanionCapacity];
    char srdv[kPackageCompanionCapacity];
    std::snprintf(srdi, sizeof(srdi), "%.*s.srdi", int(stem), entry.name);
    std::snprintf(srdv, sizeof(srdv), "%.*s.srdv", int(stem), entry.name);
    const PackageEntry* index = FindEntry(srdi);
    const PackageEntry* vertex = FindEntry(srdv);
    if (index != nullptr && index->kind == kPackageKindDirectory) index = nullptr;
    if (vertex != nullptr && vertex->kind == kPackageKindDirectory) vertex = nullptr;
    auto* job = new (std::nothrow)
        ResourceJob(&entry.resource_file, entry.data, index ? index->data : nullptr, vertex ? vertex->data : nullptr,
                    entry.size, index ? index->size : 0, vertex ? vertex->size : 0);
    if (job == nullptr) {
      entry.failed = 1;
      KtLog(KtLogLevel::kError, "package entry \"%s\": no memory for its resource job", entry.name);
      continue;
    }
    entry.job = job;
    job->Submit(0);
  }
}

void PackageIndex::Release() {
  IPackageResourceService& resources = GetPackageResourceService();
  for (uint32_t i = 0; i < count_; ++i) {
    PackageEntry& entry = entries_[i];
    if (entry.kind == kPackageKindDirectory) {
      static_cast<PackageIndex*>(entry.data)->Release();
      continue;
    }
    if (entry.job != nullptr) {
      auto* job = static_cast<PackageJob*>(entry.job);
      job->Cancel();
      delete job;  // waits until a worker has let go of it
      entry.job = nullptr;
    }
    if (entry.animation != nullptr) resources.ReleaseAnimation(entry.animation);
    entry.animation = nullptr;
    if (entry.resource_file != nullptr) resources.ReleaseResourceFile(entry.resource_file);
    entry.resource_file = nullptr;
    KtDeferredFree(entry.data);
    entry.data = nullptr;
  }
}

const PackageEntry* PackageIndex::FindEntry(const char* name) const {
  if (name == nullptr || count_ == 0) return nullptr;
  const uint32_t hash = KtStringHash(name);
  uint32_t low = 0;
  uint32_t high = count_;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    const PackageEntry& entry = entries_[middle];
    int order = entry.hash < hash ? -1 : (entry.hash > hash ? 1 : std::strcmp(entry.name, name));
    if (order == 0) return &entry;
    if (order < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return nullptr;
}

void* PackageIndex::GetData(const char* name) const {
  const PackageEntry* entry = FindEntry(name);
  return entry != nullptr ? entry->data : nullptr;
}

int32_t PackageIndex::GetSize(const char* name) const {
  const PackageEntry* entry = FindEntry(name);
  return entry != nullptr ? entry->size : 0;
}

Kt2ResourceFile* PackageIndex::GetResourceFile(const char* name) const {
  const PackageEntry* entry = FindEntry(name);
  return entry != nullptr ? entry->resource_file : nullptr;
}

Kt2ModelAnimationData* PackageIndex::GetAnimation(const char* name) const {
  const PackageEntry* entry = FindEntry(name);
  return entry != nullptr ? entry->animation : nullptr;
}

PackageIndex* PackageIndex::GetDirectory(const char* name) const {
  const PackageEntry* entry = FindEntry(name);
  return entry != nullptr && entry->kind == kPackageKindDirectory ? static_cast<PackageIndex*>(entry->data) : nullptr;
}

bool PackageIndex::IsKind(const char* name, int32_t kind) const {
  const PackageEntry* entry = FindEntry(name);
  return entry != nullptr && entry->kind == kind;
}

bool PackageIndex::HasFailedEntries() const {
  for (uint32_t i = 0; i < count_; ++i) {
    const PackageEntry& entry = entries_[i];
    if (entry.failed) return true;
    if (entry.kind == kPackageKindDirectory && static_cast<const PackageIndex*>(entry.data)->HasFailedEntries()) {
      return true;
    }
  }
  return false;
}

bool PackageIndex::HasResourceExtension(const char* name) { return HasExtension(name, ".srd"); }
bool PackageIndex::HasIndexDataExtension(const char* name) { return HasExtension(name, ".srdi"); }
bool PackageIndex::HasVertexDataExtension(const char* name) { return HasExtension(name, ".srdv"); }
bool PackageIndex::HasAnimationExtension(const char* name) { return HasExtension(name, ".san"); }

int32_t PackageIndex::GetFileKind(const char* name) {
  if (HasIndexDataExtension(name)) return kPackageKindIndexData;
  if (HasVertexDataExtension(name)) return kPackageKindVertexData;
  if (HasResourceExtension(name)) return kPackageKindResource;
  if (HasAnimationExtension(name)) return kPackageKindAnimation;
  return kPackageKindRaw;
}
