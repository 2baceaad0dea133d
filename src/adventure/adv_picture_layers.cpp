// The story's picture layers: what the commands set, the package and layer
// machines stepped each frame, and the release of what a layer showed.
#include "adventure/adv_picture_layers.h"

#include <cstdio>
#include <cstring>

#include "adventure/adv_pictures.h"
#include "adventure/adv_program_layers.h"
#include "flash/flash_slots.h"
#include "kernel/log.h"

namespace {

constexpr int32_t kLoadGroup = 5;
constexpr float kBackgroundY = -4.0f;

bool Is(const char* text, const char* word) { return text != nullptr && std::strcmp(text, word) == 0; }

bool IsOut(const char* label) { return Is(label, "fl_out") || Is(label, "fl_out_r") || Is(label, "fl_out_up"); }

void CopyLabel(char (&out)[AdvPictureLayers::kLabelCapacity], const char* label) {
  std::snprintf(out, sizeof(out), "%s", label != nullptr ? label : "");
}

constexpr int32_t kPriorities[AdvPictureLayers::kLayerCount] = {400, 400, 3500, 3500, 3500, 400, 400};

}  // namespace

AdvPictureLayers::AdvPictureLayers(FlashSlots& flash, AdvPictures& pictures, AdvProgramStory& story)
    : flash_(flash), pictures_(pictures), story_(story) {
  for (int32_t i = 0; i < kLayerCount; ++i) layers_[i].priority = kPriorities[i];
}

AdvPictureLayers::Picture* AdvPictureLayers::_PictureOf(int32_t layer) {
  switch (layer) {
    case kBackground0:
    case kBackground1:
      return &backgrounds_[layer];
    case kCutIn0:
    case kCutIn1:
      return &cutins_[layer - kCutIn0];
    case kKotodama:
      return &kotodama_;
    case kAlbum:
      return &album_[album_buffer_];
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------- commands

void AdvPictureLayers::_Start(int32_t i, const char* label) {
  LayerData& l = layers_[i];
  CopyLabel(l.label, label);
  // A layer whose flash is still there shows its new picture on it.
  l.state = l.slot >= 0 && flash_.IsLoaded(l.slot) ? kReady : kLoad;
}

bool AdvPictureLayers::_PlayOut(int32_t i, const char* label) {
  LayerData& l = layers_[i];
  if (l.state < kReady || l.state == kFailed) return false;
  if (l.state != kOut) {
    CopyLabel(l.label, label);
    flash_.GotoLabelName(l.slot, label, 1);
    l.state = kOut;
  }
  return true;
}

void AdvPictureLayers::SetBackground(int32_t index, const char* label, int32_t id, int32_t priority, int32_t layer) {
  if (index < 0 || index > 1) return;
  LayerData& l = layers_[index];
  Picture& p = backgrounds_[index];
  if (Is(label, "fl_out")) {
    if (!_PlayOut(index, label)) {
      // Not in yet: gone at once.
      _ReleaseFlash(index);
      _Drop(p);
    }
    return;
  }
  _Drop(p);
  p.id = id;
  p.state = id == kCaptureBackground ? kPackageCapture : id == kEmptyBackground ? kPackageEmpty : kPackageRequest;
  l.priority = priority;
  l.layer = layer;
  _Start(index, label);
}

int32_t AdvPictureLayers::SetCutIn(int32_t index, int32_t id, const char* label) {
  if (index < 0 || index > 1) return 1;
  if (Is(label, "fl_destroy") || Is(label, "fl_load")) return 1;
  const int32_t i = kCutIn0 + index;
  Picture& p = cutins_[index];
  if (p.id == id && p.id != -1) {
    if (!IsOut(label)) return 1;  // already in: nothing to do
    return _PlayOut(i, label) ? 1 : 0;
  }
  if (IsOut(label)) return 1;  // nothing of that id to take out
  _Drop(p);
  p.id = id;
  p.state = kPackageRequest;
  p.entry = Is(label, "fl_in_r") ? 1 : Is(label, "fl_in_up") ? 2 : 0;
  _Start(i, label);
  return 1;
}

int32_t AdvPictureLayers::SetKotodama(int32_t id, const char* label) {
  if (Is(label, "fl_destroy") || Is(label, "fl_load")) return 1;
  if (kotodama_.id == id && id != -1) {
    if (!Is(label, "fl_out")) return 1;
    return _PlayOut(kKotodama, label) ? 1 : 0;
  }
  if (IsOut(label)) return 1;
  _Drop(kotodama_);
  kotodama_.id = id;
  kotodama_.state = kPackageRequest;
  _Start(kKotodama, label);
  return 1;
}

void AdvPictureLayers::SetChangeEffect(int32_t mode) {
  LayerData& l = layers_[kChange];
  const bool loaded = l.state >= kIn && l.state != kFailed;
  if (mode == 0 && l.state == kNone) {
    CopyLabel(l.label, "fl_load");
    l.state = kLoad;
  } else if (mode == 1 && loaded) {
    flash_.SetActive(l.slot, 1);
    flash_.SetVisible(l.slot, 1);
    flash_.SetPriority(l.slot, 0);
    flash_.GotoLabelName(l.slot, "fl_in", 1);
    story_.PlaySe("Q7_SE_855", 1.0f);
  } else if (mode == 2 && loaded) {
    _PlayOut(kChange, "fl_out");
  }
}

// ---------------------------------------------------------------- frame

void AdvPictureLayers::Update() {
  for (int32_t b = 0; b < 2; ++b) _StepPicture(backgrounds_[b], AdvProgramStory::kBackgroundName);
  for (int32_t c = 0; c < 2; ++c) _StepPicture(cutins_[c], AdvProgramStory::kCutInName);
  _StepPicture(kotodama_, AdvProgramStory::kKotodamaName);
  for (Picture& a : album_) _StepPicture(a, -1);
  for (int32_t i = 0; i < kLayerCount; ++i) _StepLayer(i);
  _StepAlbum();
}

void AdvPictureLayers::_StepPicture(Picture& p, int32_t kind) {
  switch (p.state) {
    case kPackageRequest: {
      const char* word = story_.LanguageWord();
      bool named = true;
      if (kind >= 0) {
        const char* name = story_.PictureName(kind, p.id);
        if (name == nullptr) {
          // A picture the story's tables do not name: nothing to show.
          KtLog(KtLogLevel::kWarning, "picture layers: no label row for %s %d; nothing shown",
                kind == AdvProgramStory::kBackgroundName ? "background"
                : kind == AdvProgramStory::kCutInName    ? "cut-in"
                                                         : "truth bullet",
                p.id);
          for (int32_t i = 0; i < kLayerCount; ++i) {
            if (_PictureOf(i) != &p) continue;
            _ReleaseFlash(i);
          }
          p = Picture{};
          return;
        }
        named = kind == AdvProgramStory::kBackgroundName
                    ? AdvProgramLayers::BackgroundPackage(name, word, p.path, sizeof(p.path))
                : kind == AdvProgramStory::kCutInName
                    ? AdvProgramLayers::CutInPackage(name, word, p.path, sizeof(p.path))
                    : AdvProgramLayers::KotodamaPackage(name, word, p.path, sizeof(p.path));
      } else {
        const int written = std::snprintf(p.path, sizeof(p.path), "flash/adv/program/adv_hurro_al/date_%02d.ktc", p.id);
        named = written > 0 && static_cast<size_t>(written) < sizeof(p.path);
      }
      p.handle = named ? pictures_.Request(p.path) : -1;
      if (p.handle < 0) {
        KtLog(KtLogLevel::kWarning, "picture layers: picture %d (%s) cannot be loaded", p.id, p.path);
        p.state = kPackageFailed;
        return;
      }
      p.state = kPackageLoading;
      return;
    }
    case kPackageLoading: {
      const int32_t state = pictures_.GetState(p.handle);
      if (state == AdvPictures::kLoaded) p.state = kPackageLoaded;
      if (state == AdvPictures::kMissing) {
        KtLog(KtLogLevel::kWarning, "picture layers: %s cannot be loaded", p.path);
        p.state = kPackageFailed;
      }
      return;
    }
    case kPackageRelease:
      _Drop(p);
      return;
    case kPackageCapture:
      if (story_.HasViewCapture()) p.state = kPackageLoaded;
      return;
    case kPackageEmpty:
      p.state = kPackageLoaded;
      return;
    default:
      return;
  }
}

void AdvPictureLayers::_StepLayer(int32_t i) {
  LayerData& l = layers_[i];
  switch (l.state) {
    case kLoad: {
      if (i == kCutIn1) {
        l.state = kCopy;
        return;
      }
      char path[kPathCapacity];
      static constexpr const char* kPackages[kLayerCount] = {"flash/common/common_bg.ktc",
                                                             "flash/common/common_bg.ktc",
                                                             "flash/adv/adv_cutin.ktc",
                                                             "",
                                                             "flash/adv/adv_kotodama_%s.ktc",
                                                             "flash/adv/adv_hurro_al_fla.ktc",
                                                             "flash/event/t_emberlis_ef_change.ktc"};
      std::snprintf(path, sizeof(path), kPackages[i], story_.LanguageWord());
      l.slot = flash_.Load(path, kLoadGroup, -1);
      if (l.slot < 0) KtLog(KtLogLevel::kWarning, "picture layers: layer %d's flash %s refused", i, path);
      l.state = l.slot < 0 ? kFailed : kLoading;
      return;
    }
    case kLoading:
    case kCopyLoading:
      if (flash_.IsFailed(l.slot)) {
        KtLog(KtLogLevel::kWarning, "picture layers: layer %d's flash cannot be loaded", i);
        l.state = kFailed;
        return;
      }
      if (!flash_.IsLoaded(l.slot)) return;
      flash_.SetPriority(l.slot, l.priority);
      if (i == kAlbum) {
        flash_.SetLayer(l.slot, l.layer);
        flash_.ReserveSpriteLabels(l.slot, 2);
      } else if (i == kChange) {
        flash_.SetVisible(l.slot, Is(l.label, "fl_load") ? 0 : 1);
        if (!Is(l.label, "fl_load")) flash_.GotoLabelName(l.slot, l.label, 1);
        flash_.SetActive(l.slot, 0);
      }
      flash_.SetPlaySpeed(l.slot, 1.0f);
      l.state = i == kChange ? kIn : kReady;
      return;
    case kCopy: {
      // The second cut-in is an instance of the first one's flash.
      LayerData& first = layers_[kCutIn0];
      if (first.slot < 0) {
        first.slot = flash_.Load("flash/adv/adv_cutin.ktc", kLoadGroup, -1);
        if (first.slot < 0) l.state = kFailed;
        return;
      }
      if (flash_.IsFailed(first.slot)) {
        l.state = kFailed;
        return;
      }
      if (!flash_.IsLoaded(first.slot)) return;
      l.slot = flash_.CreateInstance(first.slot, "CUTIN_1_COPY", -1);
      l.state = l.slot < 0 ? kFailed : kCopyLoading;
      return;
    }
    case kReady:
      _StepReady(i);
      return;
    case kIn:
      if (i <= kKotodama && flash_.IsPlayEnd(l.slot)) l.state = kShown;
      return;
    case kShown:
      if (i == kAlbum) {
        flash_.RebindTextures(l.slot);
        pictures_.ShowOnChild(album_[album_buffer_].handle, nullptr, l.slot, "p_chara_00");
      }
      return;
    case kChanging:
      if (!flash_.IsPlayEnd(l.slot)) return;
      flash_.RebindTextures(l.slot);
      pictures_.ShowOnChild(album_[album_buffer_ ^ 1].handle, nullptr, l.slot, "p_chara_00");
      album_change_ = false;
      album_[album_buffer_].state = kPackageRelease;
      album_buffer_ ^= 1;
      l.state = kShown;
      return;
    case kOut:
      if (flash_.IsPlayEnd(l.slot)) _StepOut(i);
      return;
    default:
      return;
  }
}

void AdvPictureLayers::_StepReady(int32_t i) {
  LayerData& l = layers_[i];
  if (i == kAlbum) {
    Picture& current = album_[album_buffer_];
    Picture& other = album_[album_buffer_ ^ 1];
    if (album_change_) {
      if (other.state != kPackageLoaded) return;
      flash_.GotoLabelName(l.slot, "fl_change", 1);
      pictures_.ShowOnChild(other.handle, nullptr, l.slot, "p_chara_00");
      pictures_.ShowOnChild(current.handle, nullptr, l.slot, "p_chara_01");
      l.state = kChanging;
    } else if (current.state == kPackageLoaded) {
      flash_.SetActive(l.slot, 1);
      flash_.GotoLabelName(l.slot, "fl_in", 1);
      pictures_.ShowOnChild(current.handle, nullptr, l.slot, "p_chara_00");
      l.state = kShown;
    }
    return;
  }
  Picture* p = _PictureOf(i);
  if (p == nullptr) return;
  if (p->state != kPackageLoaded) {
    if (i <= kBackground1) flash_.SetPosition(l.slot, 0.0f, kBackgroundY);
    return;
  }
  const char* in = "fl_in";
  if (i <= kBackground1) {
    if (p->id == kCaptureBackground) {
      flash_.SetTextureRemap(l.slot, 0, 4, -1);  // view 0's capture
    } else if (p->id == kEmptyBackground) {
      flash_.SetTextureRemap(l.slot, 0, 1, 0);
    } else {
      pictures_.ShowAsTexture(p->handle, l.slot, 0);
      flash_.SetLayer(l.slot, l.layer);
    }
    flash_.SetPriority(l.slot, l.priority);
    flash_.SetPosition(l.slot, 0.0f, kBackgroundY);
  } else if (i <= kCutIn1) {
    pictures_.ShowAsTexture(p->handle, l.slot, 0);
    in = p->entry == 1 ? "fl_in_r" : p->entry == 2 ? "fl_in_up" : "fl_in";
  } else {
    pictures_.ShowAsTexture(p->handle, l.slot, 3);
  }
  flash_.SetActive(l.slot, 1);
  flash_.SetVisible(l.slot, 1);
  flash_.GotoLabelName(l.slot, in, 1);
  l.state = kIn;
}

void AdvPictureLayers::_StepOut(int32_t i) {
  LayerData& l = layers_[i];
  l.state = kNone;
  if (i == kAlbum) {
    flash_.RebindTextures(l.slot);
    _ReleaseFlash(i);
    for (Picture& a : album_) a.state = a.state != kPackageNone ? kPackageRelease : kPackageNone;
    return;
  }
  if (i == kCutIn0) {
    // The second cut-in draws on this flash: it stays while that one is in.
    cutins_[0].state = kPackageRelease;
    if (cutins_[1].state != kPackageLoaded) _ReleaseFlash(i);
    return;
  }
  if (i == kCutIn1) {
    _ReleaseFlash(i);
    cutins_[1].state = kPackageRelease;
    if (cutins_[0].state != kPackageLoaded && layers_[kCutIn0].state == kNone) _ReleaseFlash(kCutIn0);
    return;
  }
  _ReleaseFlash(i);
  if (Picture* p = _PictureOf(i)) p->state = kPackageRelease;
}

void AdvPictureLayers::_StepAlbum() {
  LayerData& l = layers_[kAlbum];
  const int32_t number = story_.AlbumPicture();
  if (l.state != kNone && number == -1) {
    if (l.state == kShown) {
      _PlayOut(kAlbum, "fl_out");
    } else if (l.state != kOut) {
      _ReleaseFlash(kAlbum);
      for (Picture& a : album_) _Drop(a);
      album_change_ = false;
    }
    return;
  }
  if (number == -1) return;
  if (l.state == kShown) {
    Picture& current = album_[album_buffer_];
    if (current.id == -1) {
      _FillAlbum(album_buffer_, number);
      l.state = kReady;
    } else if (current.id != number && !album_change_) {
      _FillAlbum(album_buffer_ ^ 1, number);
      album_change_ = true;
      l.state = kReady;
    }
  } else if (l.state == kNone) {
    album_buffer_ = 0;
    album_change_ = false;
    _FillAlbum(0, number);
    l.layer = story_.AlbumLayer();
    l.state = kLoad;
  }
}

void AdvPictureLayers::_FillAlbum(int32_t buffer, int32_t number) {
  _Drop(album_[buffer]);
  album_[buffer].id = number;
  album_[buffer].state = kPackageRequest;
}

// ---------------------------------------------------------------- release

void AdvPictureLayers::_Drop(Picture& p) {
  if (p.handle >= 0) pictures_.Release(p.handle);
  p = Picture{};
}

void AdvPictureLayers::_ReleaseFlash(int32_t i) {
  LayerData& l = layers_[i];
  if (l.slot >= 0) {
    // An instance goes before the flash it draws on.
    if (i == kCutIn0 && layers_[kCutIn1].slot >= 0) _ReleaseFlash(kCutIn1);
    flash_.Release(l.slot);
  }
  l.slot = -1;
  l.state = kNone;
  l.label[0] = '\0';
}

void AdvPictureLayers::ReleaseAll() {
  for (int32_t i = kLayerCount - 1; i >= 0; --i) _ReleaseFlash(i);
  for (Picture* p : {&backgrounds_[0], &backgrounds_[1], &cutins_[0], &cutins_[1], &kotodama_, &album_[0], &album_[1]})
    _Drop(*p);
  album_buffer_ = 0;
  album_change_ = false;
}

// ---------------------------------------------------------------- queries

bool AdvPictureLayers::AreBackgroundsDone() const {
  for (int32_t i = kBackground0; i <= kBackground1; ++i) {
    if (backgrounds_[i].id == -1) continue;
    if (layers_[i].state != kShown || !flash_.IsPlayEnd(layers_[i].slot)) return false;
  }
  return true;
}

bool AdvPictureLayers::IsIdle() const {
  for (int32_t i = kBackground0; i <= kKotodama; ++i) {
    const int32_t s = layers_[i].state;
    if ((s >= kLoad && s <= kIn) || s == kFailed) return false;
  }
  return true;
}

bool AdvPictureLayers::IsLayerShowing(int32_t slot) const {
  if (slot < 0) return false;
  for (const LayerData& l : layers_)
    if (l.slot == slot && l.state > kReady && l.state != kFailed) return true;
  return false;
}

const char* AdvPictureLayers::GetFailed() const {
  static constexpr const char* kWhat[kLayerCount] = {"background",   "background",    "cut-in",       "cut-in",
                                                     "truth bullet", "album picture", "change effect"};
  const Picture* pictures[kLayerCount] = {&backgrounds_[0], &backgrounds_[1],       &cutins_[0], &cutins_[1],
                                          &kotodama_,       &album_[album_buffer_], nullptr};
  for (int32_t i = 0; i < kLayerCount; ++i) {
    const Picture* p = pictures[i];
    const bool failed = layers_[i].state == kFailed || (p != nullptr && p->state == kPackageFailed);
    if (!failed) continue;
    if (p != nullptr) {
      std::snprintf(failed_text_, sizeof(failed_text_), "%s %d", kWhat[i], p->id);
    } else {
      std::snprintf(failed_text_, sizeof(failed_text_), "%s", kWhat[i]);
    }
    return failed_text_;
  }
  return nullptr;
}
