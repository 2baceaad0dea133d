#pragma once
// Packages made in memory and loaded as the game's package loader loads them:
// models written from descriptions into a package image, indexed, their copy
// and resource jobs run. The tests of stages and characters keep their
// packages here and free them after the models that use them.
// Links q7_files, q7_writers and q7_kernel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/package_index.h"
#include "kernel/heap.h"
#include "platform/thread.h"
#include "support/package_fixture.h"
#include "writers/ktc_writer.h"
#include "writers/model_description.h"

namespace q7test {

class LoadedPackages {
 public:
  LoadedPackages() = default;
  LoadedPackages(const LoadedPackages&) = delete;
  LoadedPackages& operator=(const LoadedPackages&) = delete;
  ~LoadedPackages() { Release(); }

  // NAME.srd, with its .srdv and .srdi when the model has them, built from
  // DESCRIPTION into ROOT.
  static void AddModel(KtcNode* root, const std::string& name, const std::string& description) {
    SrdImages images;
    std::string error;
    ASSERT_TRUE(BuildModelFromDescription(description, "", nullptr, &images, &error)) << name << ": " << error;
    root->children.push_back(KtcFile(name + ".srd", images.srd, KtcStorage::kStored));
    if (!images.srdv.empty()) root->children.push_back(KtcFile(name + ".srdv", images.srdv, KtcStorage::kStored));
    if (!images.srdi.empty()) root->children.push_back(KtcFile(name + ".srdi", images.srdi, KtcStorage::kStored));
  }

  // ROOT written and indexed as PATH ("model/bg/NAME.KTC"), its copy and
  // resource jobs done (up to five seconds each); null when it cannot be indexed.
  PackageIndex* Load(const KtcNode& root, const char* path) {
    std::string error;
    images_.emplace_back();
    EXPECT_TRUE(KtcWrite(root, KtcWriterOptions(), &images_.back(), nullptr, &error)) << error;
    PackageIndex* index = PackageIndex::Build(images_.back().data(), images_.back().size(), path, 0);
    if (index == nullptr) return nullptr;
    indexes_.push_back(index);
    for (int i = 0; i < 5000 && !index->AreCopyJobsDone(); ++i) platform::SleepMilliseconds(1);
    index->StartResourceJobs();
    for (int i = 0; i < 5000 && !index->AreResourceJobsDone(); ++i) platform::SleepMilliseconds(1);
    return index;
  }

  // Frees every package: after the models made of them are gone.
  void Release() {
    for (PackageIndex* index : indexes_) {
      index->Release();
      KtHeapFree(index);
    }
    indexes_.clear();
    images_.clear();
  }

 private:
  std::vector<Bytes> images_;
  std::vector<PackageIndex*> indexes_;
};

}  // namespace q7test
