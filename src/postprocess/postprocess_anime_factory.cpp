// Creation of the animated effects from preset records.
#include <new>

#include "kernel/log.h"
#include "postprocess/postprocess_anime_kinds.h"

namespace {

struct Kind {
  const PostprocessAnimeLayout* layout;
  PostprocessAnime* (*make)(const void* record, float speed);
};

template <class T>
PostprocessAnime* Make(const void* record, float speed) {
  return new (std::nothrow) T(record, speed);
}

template <class T>
constexpr Kind Of() {
  return {&T::kLayout, &Make<T>};
}

const Kind kKinds[] = {
    Of<PostprocessAnimeColorFilter>(), Of<PostprocessAnimeBoxFilter>(),   Of<PostprocessAnimeSquareBlur>(),
    Of<PostprocessAnimeGaussBlur>(),   Of<PostprocessAnimeRadialBlur>(),  Of<PostprocessAnimeBloom>(),
    Of<PostprocessAnimeGlare>(),       Of<PostprocessAnimeLensGodray>(),  Of<PostprocessAnimeHeatShimmer>(),
    Of<PostprocessAnimeZFog>(),        Of<PostprocessAnimeHFog>(),        Of<PostprocessAnimeFog>(),
    Of<PostprocessAnimeDepthEdge>(),   Of<PostprocessAnimeDepthAA>(),     Of<PostprocessAnimeToneMap>(),
    Of<PostprocessAnimePhysicalDOF>(), Of<PostprocessAnimeSeparateDOF>(), Of<PostprocessAnimeGradationYColor>(),
};

constexpr int32_t kKindNumbers[] = {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 96};

const Kind* FindKind(int32_t kind) {
  for (const Kind& entry : kKinds) {
    if (entry.layout->kind == kind) return &entry;
  }
  return nullptr;
}

}  // namespace

std::span<const int32_t> PostprocessAnimeKinds() { return kKindNumbers; }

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
