#pragma once
// The index of a loaded package (".ktc"): a tree of named entries, each moved
// out of the package image into a heap block of its own (copied, expanded from
// the entry LZ format or loaded from a separate file) by jobs, with every
// directory's entries sorted by name hash for binary search.
//
// Package image (little-endian, offsets from its start, records on 16-byte
// boundaries): magic 0x5354504B at 0, the buffer alignment word at 12, the
// root directory record at 32. A record is 32 bytes: uint16 type (0 directory,
// 1 stored, 2 LZ, any other: a separate file), uint8 alignment shift, a byte
// not read, uint32 stored size, uint32 size (files: after copying or
// expansion; directories: child count), uint32 name length, two pointer slots
// the index writes; then the zero-terminated name, padded to 16, then a file's
// stored bytes (padded to 16) or a directory's children one after the other.
#include <cstddef>
#include <cstdint>

class KtJob;
class Kt2ResourceFile;
class Kt2ModelAnimationData;

enum PackageEntryKind : int32_t {
  kPackageKindDirectory = 0,
  kPackageKindResource = 1,    // ".srd"
  kPackageKindRaw = 2,         // any other file
  kPackageKindIndexData = 3,   // ".srdi"
  kPackageKindVertexData = 4,  // ".srdv"
  kPackageKindAnimation = 5,   // ".san"
};

enum PackageRecordType : uint16_t {
  kPackageRecordDirectory = 0,
  kPackageRecordStored = 1,
  kPackageRecordLz = 2,
  kPackageRecordSeparateFile = 3,  // the writer's choice; any value above 2 reads the same
};

constexpr uint32_t kPackageMagic = 0x5354504B;
constexpr size_t kPackageHeaderSize = 32;
constexpr size_t kPackageRecordSize = 32;
// Stored entries this large or larger are copied by a job; smaller ones at once.
constexpr int32_t kPackageCopyJobThreshold = 1024;
// Text buffers of the index: the prefix of enclosing directories, a ".srd"
// entry's companion names and a separate file's name (terminators included).
constexpr size_t kPackagePrefixCapacity = 256;
constexpr size_t kPackageCompanionCapacity = 128;
constexpr size_t kPackageExternalNameCapacity = 260;

struct PackageEntry {
  const char* name;  // into the index's name pool
  uint32_t hash;     // KtStringHash(name)
  int32_t kind;      // PackageEntryKind
  void* data;        // the entry's own block (files), the nested directory (directories)
  int32_t size;      // bytes (files), child count (directories)
  KtJob* job;        // copy or resource job in flight
  Kt2ResourceFile* resource_file;
  Kt2ModelAnimationData* animation;
  int32_t memory_category;
  int32_t failed;  // the entry's job could not fill it (its block is zeroed or untouched)
};
static_assert(sizeof(PackageEntry) == 64);

// One directory header; the root's is what Build returns, and the whole index
// (headers, names, entries, the package name) lives in that one block.
class PackageIndex {
 public:
  // Builds the index of the package image of `imageSize` bytes and starts the
  // copy jobs; the image's pointer slots are overwritten. Null, with an error
  // line in the log, when the image is malformed or memory runs out: nothing
  // is then left allocated or running.
  static PackageIndex* Build(void* image, size_t imageSize, const char* packageName, int32_t category);

  // True once every file entry's job has finished; finished jobs are deleted
  // on the way (their failures recorded). False at the first unfinished one.
  bool AreCopyJobsDone();
  // Starts a resource job for each ".srd" entry and builds each ".san" entry's
  // animation, through the resource layer's hooks (package_jobs.h).
  void StartResourceJobs();
  bool AreResourceJobsDone();
  // Waits until every copy job (or, with `resourcesOnly`, every resource job)
  // here and below has ended, but for the jobs that wait for the file server
  // (separate files): the steps above then find them done in the same frame.
  void FinishJobs(bool resourcesOnly);
  // Waits for and deletes any job, hands resource files, animations and data
  // blocks to the deferred release. The caller then frees the index: KtHeapFree.
  void Release();

  // This directory's entries, sorted by hash (unsigned), then name (bytes).
  uint32_t GetCount() const { return count_; }
  const PackageEntry* GetEntry(uint32_t index) const { return index < count_ ? &entries_[index] : nullptr; }
  // Null when absent (or the directory is empty).
  const PackageEntry* FindEntry(const char* name) const;
  void* GetData(const char* name) const;
  int32_t GetSize(const char* name) const;
  Kt2ResourceFile* GetResourceFile(const char* name) const;
  Kt2ModelAnimationData* GetAnimation(const char* name) const;
  // The nested directory of that name, or null.
  PackageIndex* GetDirectory(const char* name) const;
  bool Contains(const char* name) const { return FindEntry(name) != nullptr; }
  bool IsDirectory(const char* name) const { return IsKind(name, kPackageKindDirectory); }
  bool IsResource(const char* name) const { return IsKind(name, kPackageKindResource); }
  bool IsRaw(const char* name) const { return IsKind(name, kPackageKindRaw); }
  bool IsIndexData(const char* name) const { return IsKind(name, kPackageKindIndexData); }
  bool IsVertexData(const char* name) const { return IsKind(name, kPackageKindVertexData); }
  bool IsAnimation(const char* name) const { return IsKind(name, kPackageKindAnimation); }

  // A file entry here or below whose job failed. Failures are learnt when
  // AreCopyJobsDone / AreResourceJobsDone reap the jobs.
  bool HasFailedEntries() const;

  // Extension tests on a bare name, from its last '.' (none: false).
  static bool HasResourceExtension(const char* name);
  static bool HasIndexDataExtension(const char* name);
  static bool HasVertexDataExtension(const char* name);
  static bool HasAnimationExtension(const char* name);
  // The kind a file entry of that name gets.
  static int32_t GetFileKind(const char* name);

 private:
  friend struct PackageIndexBuilder;
  PackageIndex() = default;
  bool IsKind(const char* name, int32_t kind) const;
  bool _AreJobsDone(bool resourcesOnly);

  uint32_t count_ = 0;
  const char** names_ = nullptr;  // in record order
  PackageEntry* entries_ = nullptr;
  uint64_t reserved_ = 0;
};
static_assert(sizeof(PackageIndex) == 32);
