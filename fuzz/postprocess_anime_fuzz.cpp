// Feeds arbitrary bytes to the animated postprocess effects: as a parameter
// block whose records are walked and made into effects, and as one bare record
// of every animated kind. Every record is either refused or makes an effect
// that keeps a copy of it and runs a few updates; every parameter it lists
// reads back. The block's two leading bytes pick the speed and the frames per
// update.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "postprocess/postprocess_anime.h"
#include "postprocess/postprocess_record_walker.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr float kSpeeds[] = {1.0f, 2.0f, 0.5f, -1.0f, 0.0f, 300.0f, 1.0e30f, -1.0e30f,
                             std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};

void Run(int32_t kind, const uint8_t* data, size_t size, float speed, int32_t frames) {
  PostprocessAnimeError error = PostprocessAnimeError::kNone;
  auto anime = CreatePostprocessAnime(kind, data, size, speed, &error);
  const PostprocessAnimeLayout* layout = FindPostprocessAnimeLayout(kind);
  if (layout == nullptr) {
    Check(anime == nullptr && error == PostprocessAnimeError::kUnknownKind);
    return;
  }
  if (data != nullptr && size != 0 && size < layout->record_size) {
    Check(anime == nullptr && error == PostprocessAnimeError::kShortRecord);
    return;
  }
  Check(anime != nullptr && anime->kind() == kind);
  // The heat shimmer scales a few start values of its copy by the speed.
  if (data != nullptr && size != 0 && kind != 40) {
    Check(std::memcmp(anime->record().data(), data, layout->record_size) == 0);
  }
  for (int i = 0; i < 4; ++i) {
    anime->Update(frames);
    double values[9];
    for (const KtPostprocessParameter& parameter : anime->effect().Parameters()) {
      Check(anime->effect().ReadParameter(parameter.label, values, 9) == parameter.count);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const float speed = size > 0 ? kSpeeds[data[0] % std::size(kSpeeds)] : 1.0f;
  const int32_t frames = size > 1 ? data[1] % 8 : 1;
  KtPostprocessRecordWalker walker(data, size);
  KtPostprocessRecord record;
  int32_t records = 0;
  while (walker.Next(&record) && records < 64) {
    Check(record.data == nullptr || (record.data >= data && record.data + record.size <= data + size));
    Run(record.type, record.data, record.size, speed, frames);
    ++records;
  }
  if (size > 2) {
    for (int32_t kind : PostprocessAnimeKinds()) Run(kind, data + 2, size - 2, speed, frames);
  }
  return 0;
}
