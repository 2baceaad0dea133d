#pragma once
// A sample package for the tests of package loading: nested directories,
// stored entries below and above the copy-job threshold, an LZ entry, resource
// containers with their companions, an animation and an empty entry; written
// by our package writer and, when asked, wrapped in the compressed container.
// Links q7_files and q7_writers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "files/file.h"
#include "files/package_index.h"
#include "writers/ktc_writer.h"
#include "support/cmp_fixture.h"
#include "support/sample_data.h"

namespace q7test {

struct SamplePackage {
  Bytes image;
  // "dir/name" paths of every file entry with its bytes.
  std::vector<std::pair<std::string, Bytes>> files;
};

// Package tree builders: a file entry, and a directory of entries.
inline KtcNode KtcFile(const std::string& name, Bytes data, KtcStorage storage = KtcStorage::kAuto, uint8_t shift = 4) {
  KtcNode node;
  node.name = name;
  node.data = std::move(data);
  node.storage = storage;
  node.align_shift = shift;
  return node;
}

inline KtcNode KtcDir(const std::string& name, std::vector<KtcNode> children) {
  KtcNode node;
  node.name = name;
  node.directory = true;
  node.children = std::move(children);
  return node;
}

inline SamplePackage MakeSamplePackage(uint32_t seed) {
  const KtcNode root =
      KtcDir("", {KtcFile("script.bin", RandomData(5000, seed)), KtcFile("small.txt", TextData(100, seed + 1)),
                  KtcFile("texts.txt", TextData(200000, seed + 2), KtcStorage::kLz), KtcFile("empty.bin", Bytes()),
                  KtcFile("stage.srd", RandomData(3000, seed + 3)), KtcFile("stage.srdi", RunData(4000, seed + 4)),
                  KtcFile("stage.srdv", RandomData(70000, seed + 5)),
                  KtcDir("model", {KtcFile("walk.san", RunData(1024, seed + 6), KtcStorage::kLz),
                                   KtcFile("body.srd", RandomData(1023, seed + 7)),
                                   KtcDir("lod", {KtcFile("body.srd", TextData(9000, seed + 8))})})});

  SamplePackage package;
  KtcWriterOptions options;
  options.buffer_alignment = 64;
  std::string error;
  EXPECT_TRUE(KtcWrite(root, options, &package.image, nullptr, &error)) << error;
  // The expected bytes of every file, by path.
  struct Walk {
    static void Visit(const KtcNode& node, const std::string& prefix, SamplePackage* out) {
      for (const KtcNode& child : node.children) {
        if (child.directory) {
          Visit(child, prefix + child.name + "/", out);
        } else {
          out->files.emplace_back(prefix + child.name, child.data);
        }
      }
    }
  };
  Walk::Visit(root, "", &package);
  return package;
}

// The image as a compressed container behind the 16-byte compressed-package prefix.
inline Bytes WrapInCompressedContainer(const Bytes& image, int32_t blockKB = 16, int32_t codec = 8) {
  return CompressedFile(image, blockKB, codec, true);
}

// Every file of the package is found through the index and equals its source.
inline testing::AssertionResult PackageMatches(const PackageIndex* index, const SamplePackage& package) {
  if (index == nullptr) return testing::AssertionFailure() << "no index";
  for (const auto& [path, bytes] : package.files) {
    const PackageIndex* directory = index;
    std::string rest = path;
    for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest = rest.substr(slash + 1)) {
      directory = directory->GetDirectory(rest.substr(0, slash).c_str());
      if (directory == nullptr) return testing::AssertionFailure() << "no directory on the way to " << path;
    }
    const PackageEntry* entry = directory->FindEntry(rest.c_str());
    if (entry == nullptr) return testing::AssertionFailure() << path << " not found";
    if (entry->size != static_cast<int32_t>(bytes.size()))
      return testing::AssertionFailure() << path << " has " << entry->size << " bytes, not " << bytes.size();
    if (!bytes.empty() && std::memcmp(entry->data, bytes.data(), bytes.size()) != 0)
      return testing::AssertionFailure() << path << " differs from its source";
  }
  return testing::AssertionSuccess();
}

}  // namespace q7test
