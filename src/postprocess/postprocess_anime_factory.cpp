// Creation of the animated effects from preset records.
#include <array>
#include <iterator>
#include <new>

#include "kernel/log.h"
#include "postprocess/postprocess_anime_kinds.h"

// Builds a kind, then fills it from the record once the engine effect and
// the kind's overrides exist.
struct PostprocessAnimeFactory {
  template <class T>
  static PostprocessAnime* Make(const void* record, float speed) {
    T* anime = new (std::nothrow) T(speed);
    if (anime != nullptr) static_cast<PostprocessAnime*>(anime)->Construct(record);
    return anime;
  }
};

namespace {

struct Kind {
  const PostprocessAnimeLayout* layout;
  PostprocessAnime* (*make)(const void* record, float speed);
};

template <class T>
constexpr Kind Of() {
  return {&T::kLayout, &PostprocessAnimeFactory::Make<T>};
}

const Kind kKinds[] = {
    Of<PostprocessAnimeColorFilter>(), Of<PostprocessAnimeBoxFilter>(),   Of<PostprocessAnimeSquareBlur>(),
    Of<PostprocessAnimeGaussBlur>(),   Of<PostprocessAnimeRadialBlur>(),  Of<PostprocessAnimeBloom>(),
    Of<PostprocessAnimeGlare>(),       Of<PostprocessAnimeLensGodray>(),  Of<PostprocessAnimeHeatShimmer>(),
    Of<PostprocessAnimeZFog>(),        Of<PostprocessAnimeHFog>(),        Of<PostprocessAnimeFog>(),
    Of<PostprocessAnimeDepthEdge>(),   Of<PostprocessAnimeDepthAA>(),     Of<PostprocessAnimeToneMap>(),
    Of<PostprocessAnimePhysicalDOF>(), Of<PostprocessAnimeSeparateDOF>(), Of<PostprocessAnimeGradationYColor>(),
};

const Kind* FindKind(int32_t kind) {
  for (const Kind& entry : kKinds) {
    if (entry.layout->kind == kind) return &entry;
  }
  return nullptr;
}

}  // namespace

std::span<const int32_t> PostprocessAnimeKinds() {
  static const auto numbers = [] {
    std::array<int32_t, std::size(kKinds)> kinds{};
    for (size_t i = 0; i < kinds.size(); ++i) kinds[i] = kKinds[i].layout->kind;
    return kinds;
  }();
  return numbers;
}

const PostprocessAnimeLayout* FindPostprocessAnimeLayout(int32_t kind) {
  const Kind* entry = FindKind(kind);
  return entry != nullptr ? entry->layout : nullptr;
}

std::unique_ptr<PostprocessAnime> CreatePostprocessAnime(int32_t kind, const void* data, size_t size, float speed,
                                                         PostprocessAnimeError* error) {
  PostprocessAnimeError status = PostprocessAnimeError::kNone;
  PostprocessAnime* anime = nullptr;
  const Kind* entry = FindKind(kind);
  if (entry == nullptr) {
    status = PostprocessAnimeError::kUnknownKind;
    KtLog(KtLogLevel::kError, "PostprocessAnime: record kind %d makes no animated effect", kind);
  } else {
    if (size == 0) data = nullptr;
    if (data != nullptr && size < entry->layout->record_size) {
      status = PostprocessAnimeError::kShortRecord;
      KtLog(KtLogLevel::kError, "PostprocessAnime: the record of kind %d holds %zu bytes, %u needed", kind, size,
            entry->layout->record_size);
    } else {
      anime = entry->make(data, speed);
      if (anime == nullptr) {
        status = PostprocessAnimeError::kNoMemory;
        KtLog(KtLogLevel::kError, "PostprocessAnime: no memory for an effect of kind %d", kind);
      }
    }
  }
  if (error != nullptr) *error = status;
  return std::unique_ptr<PostprocessAnime>(anime);
}
