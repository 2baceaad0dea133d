#pragma once
// The music gallery's marks in the save: a cue PlayBgm plays is unlocked in
// the sound gallery when the gallery's table has a row for it (a cue without
// one changes nothing).
#include "media/bgm_gallery_marks.h"
#include "save/save_galleries.h"

class SaveBgmGalleryMarks final : public BgmGalleryMarks {
 public:
  void MarkHeard(const char* cue) override { SaveGalleries::UnlockSoundGallery(cue); }
};
