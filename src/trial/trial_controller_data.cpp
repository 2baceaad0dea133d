// The debate data as the controller keeps it: the story's load command runs
// the loader (debate_data_loader.h) over the packages handed in, and the
// checked files fill the kind's area, the effect slots the type file names
// and the cut-in names of the kind.
#include <cstdio>
#include <cstring>

#include "kernel/log.h"
#include "trial/game_trial_font_host.h"
#include "trial/trial_controller.h"

namespace {

const char* LanguageWord(int32_t language) { return debate_data::LanguageWord(language); }

}  // namespace

// Where the loader's checked files go.
class TrialController::AreaSink final : public DebateDataSink {
 public:
  explicit AreaSink(TrialController& trial) : trial_(trial) {}
  void ClearArea(int32_t kind) override { trial_.ClearDebateArea(kind); }
  void TakeStatements(int32_t kind, int32_t lane, const uint8_t* bytes, const DebateFileInfo& info,
                      const uint8_t* type_file) override {
    TrialDebateArea* area = trial_._AreaOf(kind, lane);
    if (area == nullptr) return;
    area->Fill(static_cast<DebateKind>(kind), bytes, info);
    trial_._TakeCutins(kind, lane, bytes, info);
    if (type_file != nullptr) trial_._TakeTypeFile(*area, type_file);
  }
  void TakeScrum(const uint8_t* bytes, const DebateFileInfo& info) override {
    trial_.debates_->scrum.Fill(DebateKind::kScrum, bytes, info);
    trial_._TakeCutins(4, 0, bytes, info);
  }

 private:
  TrialController& trial_;
};

TrialDebateArea* TrialController::_AreaOf(int32_t kind, int32_t lane) {
  switch (kind) {
    case 0:
    case 3:
      return &debates_->nonstop;
    case 1:
      return lane >= 0 && lane < kPanicLanes ? &debates_->panic[lane] : nullptr;
    case 2:
      return &debates_->rebuttal;
    case 4:
      return &debates_->scrum;
    case 6:
      return &debates_->nico;
    default:
      return nullptr;  // the "non" data keeps no area here
  }
}

void TrialController::ClearDebateArea(int32_t kind) {
  _Story().SetLightingId(-1);
  if (kind == 1) {
    for (TrialDebateArea& lane : debates_->panic) lane.Clear();
  } else if (TrialDebateArea* area = _AreaOf(kind, 0)) {
    area->Clear();
  }
  if (kind >= 0 && kind < kCutinKinds) std::memset(&cutin_names_[kind], 0, sizeof cutin_names_[kind]);
}

void TrialController::_TakeCutins(int32_t kind, int32_t lane, const uint8_t* bytes, const DebateFileInfo& info) {
  // The panic's lanes share the first lane's names.
  if (kind < 0 || kind >= kCutinKinds || lane != 0 || !DebateKindHasCutins(static_cast<DebateKind>(kind))) return;
  const uint8_t* record = bytes + DebateCutinOffset(static_cast<DebateKind>(kind), info.statement_count);
  CutinNames& names = cutin_names_[kind];
  for (int32_t v = 0; v < kCutinVariants; ++v) {
    // The reader has checked both names are terminated within their 64 bytes.
    std::snprintf(names.names[v], sizeof names.names[v], "%s", DebateNameField(record, kDebateCutinLayout, "names", v));
    std::snprintf(names.voices[v], sizeof names.voices[v], "%s",
                  DebateNameField(record, kDebateCutinLayout, "voices", v));
  }
}

void TrialController::_TakeTypeFile(const TrialDebateArea& area, const uint8_t* type_file) {
  bool named[TrialEffectSlots::kSlots] = {};
  for (int32_t i = 0; i < area.count; ++i) {
    const int32_t slot = area.statements[i].effect_slot;
    if (slot >= 0 && slot < TrialEffectSlots::kSlots) named[slot] = true;
  }
  for (int32_t slot = 0; slot < TrialEffectSlots::kSlots; ++slot) {
    if (!named[slot]) continue;
    const uint8_t* record = type_file + slot * kDebateSlotLayout.size;
    const char* names[TrialEffectSlots::kPlayers];
    for (int32_t j = 0; j < TrialEffectSlots::kPlayers; ++j)
      names[j] = DebateNameField(record, kDebateSlotLayout, "names", j);
    effect_slots_.RequestLoad(slot, names);
  }
}

int32_t TrialController::LoadDebateData(int32_t kind, int32_t chapter, int32_t number, int32_t extra, int32_t clear) {
  // The data is read on the debates' road only (a runner handed in); else the stand-in.
  if (debate_packages_ == nullptr || runner_ == nullptr) return _LoadDebateStandIn(kind, chapter, number, extra, clear);
  AreaSink sink(*this);
  const DebateDataLoader::Result result = loader_.Load(
      kind, chapter, number, extra, clear, LanguageWord(_Story().GetTextLanguage()), *debate_packages_, sink);
  if (result == DebateDataLoader::kFailed) return kDebateLoadFailed;
  if (result == DebateDataLoader::kWaiting) return 0;
  mode = kind;
  return 1;
}

void TrialController::UseGamePackages(PackageManager& packages) {
  game_debate_packages_ = std::make_unique<GameDebateDataPackages>(packages);
  game_font_host_ = std::make_unique<GameTrialFontHost>(packages);
  SetDebatePackages(*game_debate_packages_);
  SetFontHost(*game_font_host_);
}
