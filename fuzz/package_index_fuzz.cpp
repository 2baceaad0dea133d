// Builds a package index from arbitrary bytes. A build either fails or gives
// an index whose directories are sorted and whose every entry is found again
// by its name; its jobs finish (there are no workers and no file server here:
// copies and expansions run at once, separate files fail), and releasing it
// gives back every block it took. A package the game takes (the index builds
// and the file starts with the package's word) unpacks with its layout and
// packs back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "files/package_index.h"
#include "kernel/heap.h"
#include "writers/ktc_layout.h"
#include "fuzz_layout_folder.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckDirectory(const PackageIndex* directory, int depth) {
  Check(depth < 256);
  for (uint32_t i = 0; i < directory->GetCount(); ++i) {
    const PackageEntry* entry = directory->GetEntry(i);
    Check(entry != nullptr && entry->name != nullptr);
    if (i > 0) {
      const PackageEntry* previous = directory->GetEntry(i - 1);
      Check(previous->hash < entry->hash ||
            (previous->hash == entry->hash && std::strcmp(previous->name, entry->name) <= 0));
    }
    const PackageEntry* found = directory->FindEntry(entry->name);
    Check(found != nullptr && std::strcmp(found->name, entry->name) == 0);
    Check(entry->job == nullptr);
    if (entry->kind == kPackageKindDirectory) {
      CheckDirectory(static_cast<const PackageIndex*>(entry->data), depth + 1);
    } else if (entry->size > 0 && entry->data != nullptr) {
      // Every byte of a block is readable (zeros where an entry failed).
      volatile uint8_t sum = 0;
      const auto* bytes = static_cast<const uint8_t*>(entry->data);
      for (int32_t b = 0; b < entry->size && b < 4096; ++b) sum = uint8_t(sum + bytes[b]);
    }
  }
}

void CheckRoundTrip(const uint8_t* data, size_t size) {
  std::vector<KtcLayoutFile> files;
  std::string layout;
  std::string error;
  Check(KtcUnpackWithLayout(data, size, &files, &layout, &error));
  const FuzzLayoutFolder folder(files);
  const SpanFileReader read = folder.Reader();
  std::vector<uint8_t> again;
  Check(KtcPackWithLayout(layout, read, &again, &error));
  Check(again.size() == size && std::memcmp(again.data(), data, size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The index writes into the image's pointer slots: work on a copy.
  std::vector<uint8_t> image(data, data + size);
  const int32_t mainBlocks = KtHeapUsedBlockCount(kKtHeapMain);
  PackageIndex* index = PackageIndex::Build(image.data(), image.size(), "fuzz.ktc", 0);
  if (index == nullptr) {
    Check(KtHeapUsedBlockCount(kKtHeapMain) == mainBlocks);
    return 0;
  }
  Check(index->AreCopyJobsDone());
  CheckDirectory(index, 0);
  index->HasFailedEntries();
  index->StartResourceJobs();
  Check(index->AreResourceJobsDone());
  index->Release();
  KtHeapFree(index);
  Check(KtHeapUsedBlockCount(kKtHeapMain) == mainBlocks);
  // The game builds an index only of a file that starts with the package's
  // word (the file layer tells packages by it): those round-trip.
  if (size >= 4 && std::memcmp(data, "KPTS", 4) == 0) CheckRoundTrip(data, size);
  return 0;
}
