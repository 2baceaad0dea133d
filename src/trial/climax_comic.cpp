#include "trial/climax_comic.h"

#include <cstdio>

void ClimaxComic::Open(const char* chapter_label, const char* const* labels, const char16_t* const* texts) {
  game_.SetTexts(labels, texts);
  std::snprintf(label_, sizeof(label_), "%s", chapter_label != nullptr ? chapter_label : "");
  state_ = 1;
}

void ClimaxComic::Update(const ClimaxComicInput& input) {
  switch (state_) {
    case 0:
      state_ = 1;
      break;
    case 1:
      game_.Start();
      state_ = 2;
      break;
    case 2:
      if (!game_.Update(input)) state_ = 3;
      break;
    case 3:
      state_ = 4;
      break;
    default:
      state_ = 0;
      break;
  }
}
