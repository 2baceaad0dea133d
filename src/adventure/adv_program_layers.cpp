#include "adventure/adv_program_layers.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "adventure/adv_picture_layers.h"
#include "adventure/adv_pictures.h"
#include "flash/flash_slots.h"
#include "kernel/log.h"

namespace {

constexpr int32_t kPinPriority = 1000;
constexpr float kBusyFrames = 8.0f;

bool Is(const char* text, const char* word) { return text != nullptr && std::strcmp(text, word) == 0; }

bool CopyBounded(char* out, size_t capacity, const char* text) {
  const size_t length = std::strlen(text);
  if (length >= capacity) return false;
  std::memcpy(out, text, length + 1);
  return true;
}

bool IsPanel(int32_t k) { return k >= 0 && k < AdvProgramLayers::kPanels; }

bool IsCharaEffect(const char* path) {
  return Is(path, "flash/event/chara_ef_shuchu.ktc") || Is(path, "flash/event/chara_ef_tate.ktc") ||
         Is(path, "flash/event/chara_ef_yoko.ktc");
}

}  // namespace

AdvProgramLayers::AdvProgramLayers(FlashSlots& flash, AdvProgramStory& story)
    : AdvProgramLayers(flash, story, NoAdvPictures()) {}

AdvProgramLayers::AdvProgramLayers(FlashSlots& flash, AdvProgramStory& story, AdvPictures& pictures)
    : flash_(flash), story_(story), pictures_(std::make_unique<AdvPictureLayers>(flash, pictures, story)) {}

AdvProgramLayers::~AdvProgramLayers() { ReleaseAll(); }

bool AdvProgramLayers::IsLayerShowing(int32_t slot) const {
  if (pictures_->IsLayerShowing(slot)) return true;
  const int32_t i = FindLayer(slot);
  return i >= 0 && events_[i].state >= kFirstFrame && events_[i].state != kFailed;
}

int32_t AdvProgramLayers::PinnedPanel(const EventLayer& e) {
  const int32_t k = e.priority - kPinPriority;
  return e.state != kNone && e.layer == -1 && IsPanel(k) ? k : -1;
}

AdvProgramLayers::EventLayer* AdvProgramLayers::_Find(int32_t slot) {
  const int32_t i = FindLayer(slot);
  return i >= 0 ? &events_[i] : nullptr;
}

int32_t AdvProgramLayers::FindLayer(int32_t slot) const {
  if (slot < 0) return -1;
  for (int32_t i = 0; i < kEventLayers; ++i)
    if (events_[i].state != kNone && events_[i].slot == slot) return i;
  return -1;
}

void AdvProgramLayers::_Pin(EventLayer& e, int32_t panel) {
  e.layer = -1;
  e.priority = kPinPriority + panel;
  story_.GetCutInPanelPosition(panel, &e.offset[0], &e.offset[1]);
}

int32_t AdvProgramLayers::LoadEventFlash(const char* path, const char* label, int32_t priority, int32_t camera) {
  if (path == nullptr || label == nullptr) return -1;
  for (EventLayer& e : events_) {
    if (e.state != kNone) continue;
    EventLayer fresh;
    if (!CopyBounded(fresh.path, sizeof(fresh.path), path) || !CopyBounded(fresh.label, sizeof(fresh.label), label)) {
      KtLog(KtLogLevel::kWarning, "event flash: path or label too long: %.100s", path);
      return -1;
    }
    fresh.slot = flash_.Load(path, 5, -1);
    if (fresh.slot < 0) {
      KtLog(KtLogLevel::kWarning, "event flash: %s refused", path);
      return -1;
    }
    fresh.state = kLoading;
    fresh.priority = priority;
    if (camera == -1 || priority != kPinPriority) {
      fresh.layer = camera;
    } else {
      if (!IsPanel(camera)) {
        // Only three panels exist: the first stands in for a number beyond them.
        KtLog(KtLogLevel::kWarning, "event flash: %s pinned to panel %d, none of 0-2; panel 0", path, camera);
        camera = 0;
      }
      _Pin(fresh, camera);
    }
    fresh.chara_effect = IsCharaEffect(path);
    if (fresh.chara_effect && IsPanel(camera)) story_.RefreshCutInView(camera);
    e = fresh;
    story_.SetWait(8);
    return e.slot;
  }
  KtLog(KtLogLevel::kDebug, "event flash: all %d layers in use, %s not loaded", kEventLayers, path);
  return -1;
}

void AdvProgramLayers::PlayLabel(int32_t slot, const char* label) {
  EventLayer* e = _Find(slot);
  if (e == nullptr || label == nullptr) return;
  if (!CopyBounded(e->label, sizeof(e->label), label)) {
    KtLog(KtLogLevel::kWarning, "event flash: label too long: %.100s", label);
    return;
  }
  e->busy = kBusyFrames;
  flash_.GotoLabelName(slot, label, 1);
  flash_.SetVisible(slot, 1);
}

void AdvProgramLayers::ReleaseLayer(int32_t slot) {
  EventLayer* e = _Find(slot);
  if (e == nullptr) return;
  flash_.Release(e->slot);
  *e = EventLayer{};
}

void AdvProgramLayers::ReleaseAll() {
  pictures_->ReleaseAll();
  for (EventLayer& e : events_) {
    if (e.state != kNone) flash_.Release(e.slot);
    e = EventLayer{};
  }
}

void AdvProgramLayers::SetEventMode(int32_t slot, const char* mode, float x, float fa, float fb) {
  EventLayer* e = _Find(slot);
  if (e == nullptr || mode == nullptr) return;
  const int32_t ix = static_cast<int32_t>(x);
  const int32_t a = static_cast<int32_t>(fa);
  const int32_t pinned = PinnedPanel(*e);
  if (Is(mode, "flmodePos")) {
    e->pos[0] = x;
    e->pos[1] = fa;
  } else if (Is(mode, "flmodeZoom")) {
    e->zoom[0] = x;
    e->zoom[1] = fa;
  } else if (Is(mode, "flmodeAlpha")) {
    e->alpha = x;
  } else if (Is(mode, "flmodeColor")) {
    e->color[0] = x;
    e->color[1] = fa;
    e->color[2] = fb;
  } else if (Is(mode, "flmodeRot")) {
    e->rotation = x;
  } else if (Is(mode, "flmodeVib")) {
    e->shake = ix;
    e->shake_frames = ix == 0 ? 0 : a == 0 ? -1 : a;
    e->shake_offset[0] = e->shake_offset[1] = 0.0f;
  } else if (Is(mode, "flcamea")) {
    if (pinned < 0) {
      e->layer = ix;
    } else if (!IsPanel(ix)) {
      KtLog(KtLogLevel::kWarning, "event flash: flcamea panel %d is none of 0-2", ix);
    } else if (ix != pinned) {
      _Pin(*e, ix);
    }
  } else if (Is(mode, "flpriority")) {
    if (pinned >= 0) {
      if (ix != kPinPriority) _Pin(*e, 0);
    } else {
      e->priority = ix;
      if (e->layer != -1 && ix == kPinPriority) {
        if (IsPanel(e->layer)) {
          _Pin(*e, e->layer);
        } else {
          KtLog(KtLogLevel::kWarning, "event flash: flpriority pins to panel %d, none of 0-2", e->layer);
        }
      }
    }
  } else if (Is(mode, "flcameapriority")) {
    if (ix != -1 && a == kPinPriority) {
      if (IsPanel(ix)) {
        _Pin(*e, ix);
      } else {
        KtLog(KtLogLevel::kWarning, "event flash: flcameapriority panel %d is none of 0-2", ix);
      }
    } else {
      e->layer = ix;
      e->priority = a;
      e->offset[0] = e->offset[1] = 0.0f;
    }
  }
}

void AdvProgramLayers::_Place(EventLayer& e) {
  flash_.SetPosition(e.slot, e.pos[0] + e.offset[0] + e.shake_offset[0], e.pos[1] + e.offset[1] + e.shake_offset[1]);
  // A zoom never set (0) leaves the flash at its own size.
  flash_.SetScale(e.slot, e.zoom[0] != 0.0f ? e.zoom[0] : 1.0f, e.zoom[1] != 0.0f ? e.zoom[1] : 1.0f);
}

void AdvProgramLayers::Update() {
  pictures_->Update();
  for (int32_t i = 0; i < kEventLayers; ++i) _StepEvent(i);
}

void AdvProgramLayers::_StepEvent(int32_t i) {
  EventLayer& e = events_[i];
  switch (e.state) {
    case kLoading:
      if (flash_.IsFailed(e.slot)) {
        KtLog(KtLogLevel::kWarning, "event flash: %s cannot be loaded", e.path);
        e.state = kFailed;
      } else if (flash_.IsLoaded(e.slot)) {
        flash_.SetPriority(e.slot, e.priority);
        if (Is(e.label, "fl_load")) {
          flash_.SetVisible(e.slot, 0);
        } else {
          flash_.SetVisible(e.slot, 1);
        }
        flash_.SetActive(e.slot, 0);
        flash_.SetPlaySpeed(e.slot, 1.0f);
        e.state = kFirstFrame;
      }
      return;
    case kFirstFrame: {
      flash_.SetActive(e.slot, 1);
      flash_.SetLayer(e.slot, e.layer);
      if (e.alpha != 0.0f) flash_.SetAlpha(e.slot, e.alpha);
      if (e.color[0] != 0.0f) flash_.SetColor(e.slot, e.color[0], e.color[1], e.color[2], 1.0f);
      if (e.rotation != 0.0f) flash_.SetRotation(e.slot, e.rotation);
      char label[kLabelCapacity];
      std::memcpy(label, e.label, sizeof(label));
      PlayLabel(e.slot, label);
      if (e.chara_effect) {
        static constexpr float kPosition[4] = {0.0f, 0.0f, 3.0f, 1.0f};
        static constexpr float kScale[4] = {0.1f, 0.1f, 1.0f, 1.0f};
        flash_.SetDraw3D(e.slot, 1);
        flash_.SetDepthTest(e.slot, 1);
        flash_.SetNo3DRotation(e.slot, 1);
        flash_.Set3DPosition(e.slot, kPosition);
        flash_.Set3DScale(e.slot, kScale);
      } else {
        _Place(e);
      }
      e.state = kShown;
      return;
    }
    case kShown: {
      flash_.SetLayer(e.slot, e.layer);
      const int32_t panel = PinnedPanel(e);
      if (panel >= 0) story_.GetCutInPanelPosition(panel, &e.offset[0], &e.offset[1]);
      if (story_.ScriptMode() == 4 && std::strstr(e.path, "p_chara_ef_") != nullptr)
        flash_.SetActive(e.slot, story_.IsUiHidden() ? 0 : 1);
      if (e.shake_frames != 0 && e.shake_frames != -1) --e.shake_frames;
      if (e.shake_frames != 0) {
        const float range = 8.0f * static_cast<float>(e.shake);
        e.shake_offset[0] = story_.RandomFloat(range);
        e.shake_offset[1] = story_.RandomFloat(range);
      } else {
        e.shake_offset[0] = e.shake_offset[1] = 0.0f;
      }
      if (!e.chara_effect) _Place(e);
      const float speed =
          std::strstr(e.path, "cutin") != nullptr || story_.IsUiWait() ? 1.0f : story_.SpeedFactor();
      if (speed != e.speed) {
        e.speed = speed;
        flash_.SetPlaySpeed(e.slot, speed);
      }
      e.busy = e.busy > speed ? e.busy - speed : 0.0f;
      if (Is(e.label, "fl_out") && flash_.IsPlayEnd(e.slot)) {
        story_.OnEventFlashGone(i);
        flash_.Release(e.slot);
        e = EventLayer{};
      }
      return;
    }
    default:
      return;
  }
}

bool AdvProgramLayers::AreEventFlashesDone() const {
  for (const EventLayer& e : events_) {
    if (e.state == kNone) continue;
    if (e.state != kShown) return false;
    if (e.busy > 0.0f && !flash_.IsPlayEnd(e.slot)) return false;
  }
  return true;
}

bool AdvProgramLayers::AreEventFlashesShown() const {
  for (const EventLayer& e : events_)
    if (e.state != kNone && e.state != kShown) return false;
  return true;
}

bool AdvProgramLayers::AreEventAnimationsEnded() const {
  for (const EventLayer& e : events_) {
    if (e.state == kNone) continue;
    if (e.state == kLoading || e.state == kFailed || !flash_.IsPlayEnd(e.slot)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- package names

namespace {

constexpr const char* kLanguageBackgrounds[] = {"bg_101_03", "bg_113", "bg_121", "bg_128", "bg_154",
                                                "bg_188",    "bg_245", "bg_246", "bg_247", "bg_254",
                                                "bg_255",    "bg_270", "bg_270_00", "bg_278", "bg_280"};
constexpr const char* kLanguageCutIns[] = {"1_04", "1_12", "1_17", "1_18", "1_20", "1_22", "2_00",
                                           "2_16", "2_17", "3_00", "3_16", "4_10", "4_12", "5_00",
                                           "5_01", "5_02", "5_14", "5_18", "5_19", "5_20", "5_21",
                                           "6_04", "6_05", "6_07", "6_24", "6_27", "9_01"};

bool Written(int written, size_t capacity) { return written >= 0 && static_cast<size_t>(written) < capacity; }

bool MakeName(const char* folder, const char* name, const char* word, bool language, char* out, size_t capacity) {
  if (name == nullptr || word == nullptr || out == nullptr || capacity == 0) return false;
  char text[256];
  const int written = language ? std::snprintf(text, sizeof(text), "%s%s_%s.ktc", folder, name, word)
                               : std::snprintf(text, sizeof(text), "%s%s.ktc", folder, name);
  if (!Written(written, sizeof(text)) || !Written(written, capacity)) return false;
  std::memcpy(out, text, static_cast<size_t>(written) + 1);
  return true;
}

}  // namespace

bool AdvProgramLayers::BackgroundPackage(const char* name, const char* word, char* out, size_t capacity) {
  bool language = false;
  for (const char* listed : kLanguageBackgrounds) language = language || Is(name, listed);
  return MakeName("flash/common/program/bg_data/", name, word, language, out, capacity);
}

bool AdvProgramLayers::CutInPackage(const char* name, const char* word, char* out, size_t capacity) {
  bool language = false;
  for (const char* key : kLanguageCutIns) language = language || (name != nullptr && std::strstr(name, key) != nullptr);
  return MakeName("flash/common/program/cutin/", name, word, language, out, capacity);
}

bool AdvProgramLayers::KotodamaPackage(const char* column0, const char* word, char* out, size_t capacity) {
  if (column0 == nullptr || word == nullptr || out == nullptr || capacity == 0) return false;
  // The table's text names the package; only its one "%s" takes the
  // language word, any other '%' is taken as a broken row, never as a format.
  std::string_view rest(column0);
  char text[256];
  size_t n = 0;
  bool had_word = false;
  const auto put = [&](std::string_view part) {
    if (n + part.size() >= sizeof(text)) return false;
    std::memcpy(text + n, part.data(), part.size());
    n += part.size();
    return true;
  };
  if (!put("flash/common/program/kotodama/")) return false;
  for (size_t at = rest.find('%'); at != std::string_view::npos; at = rest.find('%')) {
    if (had_word || rest.substr(at, 2) != "%s") {
      KtLog(KtLogLevel::kWarning, "truth bullet: package name \"%.80s\" is no name with one %%s", column0);
      return false;
    }
    had_word = true;
    if (!put(rest.substr(0, at)) || !put(word)) return false;
    rest.remove_prefix(at + 2);
  }
  if (!put(rest) || !put(".ktc") || n >= capacity) return false;
  text[n] = '\0';
  std::memcpy(out, text, n + 1);
  return true;
}
