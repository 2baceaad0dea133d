#include "adventure/adv_name_plate.h"

#include <cstdio>
#include <cstring>

#include "adventure/adv_flash_screen.h"
#include "adventure/adv_message_story.h"
#include "files/package_index.h"
#include "flash/game_flash_manager.h"
#include "kernel/log.h"
#include "kernel/timer.h"
#include "resource/resource_file.h"

namespace {

constexpr int32_t kPackageCategory = 5;

// Rows by (new plate named, previous plate named, previous speaker the hero);
// the hero's table first, then everyone else's.
constexpr AdvNamePlate::Labels kChanges[2][2][3] = {
    // hero speaking
    {{{nullptr, nullptr}, {"fl_nomal_base_out", "fl_out"}, {"fl_hero_base_out", "fl_hero_out_1"}},
     {{"fl_hero_base_in", "fl_hero_in_2"}, {"fl_nomal_hero", "fl_hero_in_2"}, {"fl_hero_wait", "fl_hero_wait"}}},
    // someone else speaking
    {{{nullptr, nullptr}, {"fl_nomal_base_out", "fl_out"}, {"fl_hero_base_out", "fl_hero_out_1"}},
     {{"fl_nomal_base_in", "fl_in"}, {"fl_nomal_wait", "fl_change"}, {"fl_hero_nomal", "fl_hero_out_2"}}},
};

bool PicturesWanted() { return GameFlashManager::GetInstance() != nullptr; }

}  // namespace

AdvNamePlate::Labels AdvNamePlate::ChangeLabels(bool hero_speaking, int32_t plate, int32_t previous_plate,
                                                bool previous_hero) {
  const int32_t before = IsName(previous_plate) ? (previous_hero ? 2 : 1) : 0;
  return kChanges[hero_speaking ? 0 : 1][plate != kNobody ? 1 : 0][before];
}

bool AdvNamePlate::_LoadPictures(const Scene& scene) {
  if (pictures_state_ == 2) return true;
  PackageManager* packages = PackageManager::GetInstance();
  if (pictures_state_ == 0) {
    std::snprintf(pictures_, sizeof(pictures_), "flash/adv/ktcpack/chara_name_%s.ktc", scene.language);
    const bool asked = packages != nullptr && packages->Request(pictures_, kPackageCategory);
    pictures_state_ = asked ? 1 : 3;
    if (!asked) KtLog(KtLogLevel::kWarning, "name plate: \"%s\" cannot be loaded; the plate shows no names", pictures_);
  }
  if (pictures_state_ == 1 && packages->IsLoaded(pictures_)) pictures_state_ = 2;
  if (pictures_state_ == 1 && packages->IsFailed(pictures_)) {
    KtLog(KtLogLevel::kWarning, "name plate: \"%s\" cannot be loaded; the plate shows no names", pictures_);
    pictures_state_ = 3;
  }
  if (pictures_state_ == 1 && _WaitedTooLong(pictures_)) pictures_state_ = 3;
  return pictures_state_ == 2;
}

bool AdvNamePlate::_WaitedTooLong(const char* what) {
  if (waited_frames_ < kLoadSeconds * GetFrameRate()) return false;
  KtLog(KtLogLevel::kWarning, "name plate: \"%s\" has not loaded in %d seconds; the plate goes on without it", what,
        kLoadSeconds);
  waited_frames_ = 0;
  return true;
}

// False while the language's pictures load. A picture that can never come
// shows none, so the plate does not hold the line for ever.
bool AdvNamePlate::_StartLoad(Buffer& buffer, const Scene& scene) {
  if (!PicturesWanted()) {
    buffer.state = 3;
    ++loads_;
    return true;
  }
  if (!_LoadPictures(scene) && pictures_state_ != 3) return false;
  char entry[32];
  std::snprintf(entry, sizeof(entry), "chara_name_%03d.ktc", buffer.id);
  PackageManager* packages = PackageManager::GetInstance();
  PackageIndex* index = pictures_state_ == 2 ? packages->Find(pictures_) : nullptr;
  void* image = index != nullptr ? index->GetData(entry) : nullptr;
  const int32_t size = index != nullptr ? index->GetSize(entry) : 0;
  if (image == nullptr || size <= 0) {
    // Without its package (told once) every picture is missing.
    if (pictures_state_ == 2) {
      KtLog(KtLogLevel::kWarning, "name plate: the name picture \"%s\" of \"%s\" is missing; the plate shows none",
            entry, pictures_);
    }
    buffer.state = 3;  // applied as none: the previous name does not stay up
    return true;
  }
  MakeMemoryPackageName(buffer.package, image);
  packages->RegisterMemoryImage(image, static_cast<size_t>(size));
  buffer.image = image;
  packages->Request(buffer.package, kPackageCategory);
  buffer.state = 2;
  ++loads_;
  return true;
}

void AdvNamePlate::_Free(Buffer& buffer) {
  PackageManager* packages = PackageManager::GetInstance();
  if (buffer.package[0] != '\0' && packages != nullptr) {
    if (packages->IsRequested(buffer.package)) packages->Release(buffer.package);
    packages->UnregisterMemoryImage(buffer.image);
  }
  buffer.package[0] = '\0';
  buffer.image = nullptr;
  buffer.id = -1;
  buffer.state = 0;
}

bool AdvNamePlate::_Step(const Scene& scene, bool frame) {
  bool busy = false;
  PackageManager* packages = PicturesWanted() ? PackageManager::GetInstance() : nullptr;
  if (frame) {
    if (_IsLoading()) {
      ++waited_frames_;
    } else {
      waited_frames_ = 0;
    }
  }
  for (int32_t i = 0; i < kBuffers; ++i) {
    Buffer& b = buffers_[i];
    if (b.id == -1) continue;
    switch (b.state) {
      case 1:
        if (b.package[0] != '\0') {  // the old picture goes first
          const int32_t id = b.id;
          _Free(b);
          b.id = id;
          b.state = 1;
        }
        busy = true;
        if (scene.story != nullptr) scene.story->SetMessageProgress(1);
        _StartLoad(b, scene);
        break;
      case 2:
        busy = true;
        if (scene.story != nullptr) scene.story->SetMessageProgress(1);
        if (packages == nullptr || packages->IsLoaded(b.package) || packages->IsFailed(b.package) ||
            _WaitedTooLong(b.package)) {
          b.state = 3;
        }
        break;
      case 3:
        if (i != current_) break;
        busy = true;
        _Apply(scene);
        b.state = 4;
        break;
      case 5:
        _Free(b);
        break;
      default:
        break;
    }
  }
  return busy;
}

void AdvNamePlate::_SetPicture(const Scene& scene, int32_t slot, const Buffer& buffer) {
  PackageManager* packages = PicturesWanted() ? PackageManager::GetInstance() : nullptr;
  PackageIndex* index = packages != nullptr && buffer.package[0] != '\0' ? packages->Find(buffer.package) : nullptr;
  Kt2ResourceFile* file = index != nullptr ? index->GetResourceFile("texture.srd") : nullptr;
  if (scene.plate == nullptr) return;
  if (file != nullptr && file->GetTextureCount() > 0) {
    scene.plate->SetTexture(slot, file->GetTexture(0));
  } else {
    scene.plate->ClearTexture(slot);  // a picture that did not come shows none
  }
}

void AdvNamePlate::_Apply(const Scene& scene) {
  Buffer& front = buffers_[current_];
  Buffer& other = buffers_[current_ ^ 1];
  _SetPicture(scene, 0, front);
  const bool hero = speaker_ == scene.hero;
  AdvFlashScreen* window = scene.window;
  AdvFlashScreen* plate = scene.plate;
  if (scene.restoring && scene.conversation && !scene.plain && buffers_[1].id != kNobody) {
    const bool restored_hero = buffers_[1].id == scene.hero;
    window->PlayLabel(restored_hero ? "fl_hero_in" : "fl_nomal_in");
    plate->PlayLabel(restored_hero ? "fl_hero_wait" : "fl_in");
    previous_plate_ = buffers_[1].id;
  }
  if (other.id == -1 || !scene.window_shown) return;
  _SetPicture(scene, 1, other);
  if (scene.skipping) {
    if (scene.conversation) {
      if (hero) {
        window->PlayLabel(plate_ == kNobody ? "fl_hero_base_out" : "fl_hero_wait");
        plate->PlayLabel("fl_hero_wait");
      } else {
        window->PlayLabel(plate_ == kNobody ? "fl_wait" : "fl_nomal_wait");
        plate->PlayLabel(plate_ == kNobody ? "fl_stop" : "fl_wait");
      }
      _SetPicture(scene, 0, front);
    } else {
      window->PlayLabel("fl_wait");
    }
    MarkShown();
    _Free(other);
    swap_pending_ = false;
    return;
  }
  if (scene.conversation) {
    const Labels labels = ChangeLabels(hero, plate_, previous_plate_, previous_speaker_ == scene.hero);
    if (labels.window != nullptr) window->PlayLabel(labels.window);
    if (labels.plate != nullptr) plate->PlayLabel(labels.plate);
  } else {
    window->PlayLabel(scene.plain ? "fl_wait" : "fl_change");
  }
  MarkShown();
  swap_pending_ = true;
}

int32_t AdvNamePlate::SetSpeaker(int32_t plate, int32_t speaker, int32_t third, const Scene& scene) {
  if (_Step(scene, false) || swap_pending_) return 1;
  speaker_ = plate == kNeverHero && !scene.plain ? 1 : speaker;
  if (plate == -1) plate = kNobody;
  plate_ = plate;
  third_ = third;
  if (buffers_[current_].id == plate) return 0;
  current_ ^= 1;
  Buffer& front = buffers_[current_];
  if (front.id == plate) {
    front.state = 3;
  } else {
    if (front.id != -1) _Free(front);
    front.id = plate;
    front.state = 1;
  }
  if (scene.story != nullptr) scene.story->SetMessageProgress(1);
  // Without pictures to wait for, the plate is in place at once: the story
  // never waits on it in tests and tools.
  if (!PicturesWanted()) {
    _Step(scene, false);
    _Step(scene, false);
  }
  return 0;
}

void AdvNamePlate::Rebind(const Scene& scene) {
  if (buffers_[current_].state == 4) _SetPicture(scene, 0, buffers_[current_]);
  if (swap_pending_) _SetPicture(scene, 1, buffers_[current_ ^ 1]);
}

void AdvNamePlate::FinishSwap(const Scene& scene) {
  if (!swap_pending_ || scene.plate == nullptr || !scene.plate->IsLabelDone()) return;
  // Texture 0 is set again rather than the textures rebound first: a rebind
  // reaches the player apart from the texture posts and may land after them.
  _SetPicture(scene, 0, buffers_[current_]);
  _Free(buffers_[current_ ^ 1]);
  swap_pending_ = false;
}

void AdvNamePlate::Close(const Scene& scene) {
  if (scene.plate != nullptr) scene.plate->RebindTextures();
  for (Buffer& b : buffers_) _Free(b);
  speaker_ = previous_speaker_ = plate_ = previous_plate_ = -1;
  current_ = 0;
  swap_pending_ = false;
}

void AdvNamePlate::Release() {
  for (Buffer& b : buffers_) _Free(b);
  PackageManager* packages = pictures_state_ != 0 ? PackageManager::GetInstance() : nullptr;
  if (packages != nullptr && packages->IsRequested(pictures_)) packages->Release(pictures_);
  pictures_state_ = 0;
}
