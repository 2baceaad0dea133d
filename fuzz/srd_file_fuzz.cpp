// Loads a resource container with its companions from arbitrary bytes, once in
// one call and once step by step with a budget of one block. Input: uint32
// ".srdi" size, uint32 ".srdv" size (little-endian), then the container, the
// ".srdi" and the ".srdv" (companion sizes are cut to what is there). A load
// either fails with nothing kept, or gives tables in which every item is found
// again and every name, attribute and data location lies inside the images;
// both loads agree, and deleting the files gives back every Kernel-heap block.
// A container the loader takes unpacks with its layout and packs back to the
// same three files (an empty companion counts as none, as for the loads).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "resource/resource_name_table.h"
#include "kernel/heap.h"
#include "kernel/log.h"
#include "kernel/resource_block.h"
#include "writers/srd_layout.h"
#include "fuzz_layout_folder.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

struct Images {
  std::vector<uint8_t> srd, srdi, srdv;
};

bool Inside(const void* p, size_t size, const std::vector<uint8_t>& image) {
  const auto* q = static_cast<const uint8_t*>(p);
  return !image.empty() && q >= image.data() && size <= image.size() && size_t(q - image.data()) <= image.size() - size;
}

void CheckAttributes(const Kt2ResourceAttribute* a, const std::vector<uint8_t>& image, int32_t* budget) {
  for (; a != nullptr; a = a->next) {
    Check(--*budget >= 0);  // no cycles: never more records than the table holds
    Check(Inside(a->name, std::strlen(a->name) + 1, image));
    Check(Inside(a->value, a->value_size, image));
    CheckAttributes(a->first_child, image, budget);
  }
}

void CheckItem(const Kt2ResourceFile& file, const Kt2ResourceItem* item, int32_t type, const Images& images) {
  Check(item != nullptr && item->GetTypeId() == type && item->GetOwner() == &file);
  Check(Inside(item->GetName(), std::strlen(item->GetName()) + 1, images.srd));
  const Kt2ResourceItem* found = file.FindItemByHash(type, item->GetNameHash());
  Check(found != nullptr && found->GetNameHash() == item->GetNameHash());
  Check(Inside(item->GetInfoData(), item->GetInfoDataSize(), images.srd));
  int32_t budget = 0x10000;
  CheckAttributes(item->GetAttribute(0), images.srd, &budget);
  const int32_t locations = Kt2ResourceBlock::GetDataLocationCount(item->GetInfoData(), item->GetInfoDataSize());
  for (int32_t i = 0; i < locations; ++i) {
    uint32_t size = 0;
    const uint8_t* data = item->ResolveDataLocation(i, file.GetBases(), &size);
    if (data == nullptr) continue;
    Check(Inside(data, size, images.srd) || Inside(data, size, images.srdi) || Inside(data, size, images.srdv));
  }
}

void CheckFile(const Kt2ResourceFile& file, const Images& images) {
  Check(file.IsLoaded() && file.GetTypeCount() <= 32);
  int32_t previous = -1, total = 0;
  for (uint32_t t = 0; t < file.GetTypeCount(); ++t) {
    const int32_t type = file.GetTypeIdAt(t);
    Check(type > previous && type < 32);
    previous = type;
    const Kt2ResourceNameTable* table = file.GetNameTableAt(t);
    const int32_t count = file.GetItemListCount(type);
    Check(count > 0 && table->GetCount() > 0 && table->GetCount() <= count);
    for (int32_t i = 1; i < table->GetCount(); ++i) Check(table->GetKey(i - 1) < table->GetKey(i));
    for (int32_t i = 0; i < count; ++i) CheckItem(file, file.GetItem(type, i), type, images);
    Check(file.GetItem(type, count) == nullptr);
    total += count;
  }
  Check(total == file.GetTotalItemCount());
}

uint8_t* DataOf(std::vector<uint8_t>& bytes) { return bytes.empty() ? nullptr : bytes.data(); }

void CheckRoundTrip(const Images& images) {
  SrdLayoutImages given{images.srd, images.srdi, images.srdv, !images.srdi.empty(), !images.srdv.empty()};
  std::vector<SrdLayoutFile> files;
  std::string layout;
  std::string error;
  if (!SrdUnpackWithLayout(given, &files, &layout, &error)) return;
  const FuzzLayoutFolder folder(files);
  const SpanFileReader read = folder.Reader();
  SrdLayoutImages again;
  Check(SrdPackWithLayout(layout, read, &again, &error));
  Check(again.srd == given.srd && again.srdi == given.srdi && again.srdv == given.srdv);
  Check(again.has_srdi == given.has_srdi && again.has_srdv == given.has_srdv);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    KtLogSetLevel(KtLogLevel::kError);
    // Statics made on first use (the factory) are not counted as leaks.
    Kt2ResourceFactory::GetInstance();
    return true;
  }();
  (void)quiet;
  Images images;
  uint32_t srdi_size = 0, srdv_size = 0;
  if (size >= 8) {
    std::memcpy(&srdi_size, data, 4);
    std::memcpy(&srdv_size, data + 4, 4);
    data += 8;
    size -= 8;
  }
  srdv_size = uint32_t(std::min<size_t>(srdv_size, size));
  srdi_size = uint32_t(std::min<size_t>(srdi_size, size - srdv_size));
  const size_t srd_size = size - srdi_size - srdv_size;
  images.srd.assign(data, data + srd_size);
  images.srdi.assign(data + srd_size, data + srd_size + srdi_size);
  images.srdv.assign(data + srd_size + srdi_size, data + size);
  Images stepped = images;  // items relocate inside the image they read: each load gets its own
  const Images original = images;

  const int32_t kernel_blocks = KtHeapUsedBlockCount(kKtHeapKernel);
  {
    Kt2ResourceFile whole;
    const bool loaded =
        Kt2ResourceFile::Load(&whole, DataOf(images.srd), images.srd.size(), DataOf(images.srdi), images.srdi.size(),
                              DataOf(images.srdv), images.srdv.size(), Kt2ResourceFactory::GetInstance());
    Check(loaded == whole.IsLoaded());
    if (loaded) CheckFile(whole, images);

    Kt2ResourceFile step;
    Kt2ResourceLoadState state;
    int32_t result = -1;
    if (Kt2ResourceFile::BeginLoad(&state, DataOf(stepped.srd), stepped.srd.size(), DataOf(stepped.srdi),
                                   stepped.srdi.size(), DataOf(stepped.srdv), stepped.srdv.size(),
                                   Kt2ResourceFactory::GetInstance())) {
      while ((result = Kt2ResourceFile::LoadStep(&step, &state, 1)) == 0) {
      }
    }
    Check(loaded == (result == 1));
    if (loaded) {
      CheckFile(step, stepped);
      Check(step.GetTypeCount() == whole.GetTypeCount() && step.GetTotalItemCount() == whole.GetTotalItemCount());
      for (uint32_t t = 0; t < whole.GetTypeCount(); ++t) {
        const int32_t type = whole.GetTypeIdAt(t);
        Check(step.GetTypeIdAt(t) == type && step.GetItemCount(type) == whole.GetItemCount(type));
      }
    }
  }
  Check(KtHeapUsedBlockCount(kKtHeapKernel) == kernel_blocks);
  CheckRoundTrip(original);
  return 0;
}
