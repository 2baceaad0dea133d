#include "trial/statement_board.h"

#include <algorithm>

DebateStatementSprites& NoDebateStatementSprites() {
  static DebateStatementSprites none;
  return none;
}

StatementBoard::StatementBoard(DebateStatementSprites& sprites, DebateBoardHost& host)
    : sprites_(sprites), host_(host) {}

StatementBoard::~StatementBoard() {
  DeleteAll();
  // Only a board that asked for the plates gives them back: the packages are shared by name.
  const bool asked = plates.state != 0 || std::any_of(std::begin(plates.packages), std::end(plates.packages),
                                                       [](const PackageIndex* p) { return p != nullptr; });
  if (asked) ReleasePlates();
}

int32_t StatementBoard::_TakeSlot() {
  for (int32_t i = 0; i < kSlots; ++i) {
    if (slots[i] == nullptr) {
      slots[i] = std::make_unique<DebateStatement>(*this, i);
      return i;
    }
  }
  return -1;
}

int32_t StatementBoard::Add(int32_t kind, const DebateStatementText* text, const DebateStatementRecord* record) {
  const int32_t slot = _TakeSlot();
  if (slot < 0) return -1;
  if (!slots[slot]->Start(kind, text, record)) {
    slots[slot].reset();
    return -1;
  }
  ++started;
  return slot;
}

int32_t StatementBoard::AddScrum(int32_t kind, const DebateStatementText* text, const DebateScrumRecord* record,
                                 int32_t highlight) {
  const int32_t slot = _TakeSlot();
  if (slot < 0) return -1;
  if (!slots[slot]->StartScrum(kind, text, record, highlight)) {
    slots[slot].reset();
    return -1;
  }
  ++started;
  return slot;
}

void StatementBoard::Update() {
  _StepPlates();
  endSum = 0;
  for (auto& statement : slots) {
    if (statement != nullptr) statement->Update();
  }
  for (auto& statement : slots) {
    if (statement != nullptr && statement->finished != 0) statement.reset();
  }
}

void StatementBoard::SetSpeed(float speed) {
  for (auto& statement : slots) {
    if (statement != nullptr) statement->speed = speed;
  }
}

DebateStatement* StatementBoard::Get(int32_t slot) const {
  return slot >= 0 && slot < kSlots ? slots[slot].get() : nullptr;
}

bool StatementBoard::AllFinished() const {
  return std::none_of(std::begin(slots), std::end(slots),
                      [](const auto& s) { return s != nullptr && s->finished == 0; });
}

bool StatementBoard::NoneExiting() const {
  return std::none_of(std::begin(slots), std::end(slots), [](const auto& s) {
    return s != nullptr && s->state >= DebateStatement::kExitShatterSpotsSecond &&
           s->state <= DebateStatement::kExitShatterCentre;
  });
}

bool StatementBoard::HasCopy(int32_t slot) const {
  const DebateStatement* self = Get(slot);
  if (self == nullptr) return false;
  for (const auto& other : slots) {
    if (other != nullptr && other.get() != self && _SameStatement(*other, *self)) return true;
  }
  return false;
}

bool StatementBoard::HasLiveCopy(const DebateStatement& self) const {
  for (const auto& other : slots) {
    if (other != nullptr && other.get() != &self && other->finished == 0 && _SameStatement(*other, self)) return true;
  }
  return false;
}

bool StatementBoard::HasWeakSpotTag(int32_t slot) const {
  const DebateStatement* s = Get(slot);
  return s != nullptr && s->HasTag(kDebateTagWeak);
}

int32_t StatementBoard::ShoutCamera() const {
  for (const auto& s : slots) {
    if (s != nullptr && s->HasTag(kDebateTagShout)) return s->camera;
  }
  return -1;
}

DebateStatement* StatementBoard::ShatterOldest() {
  DebateStatement* oldest = nullptr;
  for (auto& s : slots) {
    if (s == nullptr || s->kind != 1 || !s->IsHittable()) continue;
    if (oldest == nullptr || s->elapsed > oldest->elapsed) oldest = s.get();
  }
  if (oldest != nullptr) {
    const float centre[2] = {DebateStatement::kCentreX, DebateStatement::kCentreY};
    oldest->ExitShatter(centre);
  }
  return oldest;
}

void StatementBoard::StopAll() {
  for (auto& s : slots) {
    if (s != nullptr && s->state >= DebateStatement::kEnded && s->state <= DebateStatement::kExitShatterSpots) {
      s->StopAnimation();
    }
  }
}

void StatementBoard::ReleaseAll() {
  for (auto& s : slots) {
    if (s != nullptr) s->ReleaseNow();
  }
}

void StatementBoard::DeleteAll() {
  for (auto& s : slots) s.reset();
}

// ------------------------------------------------------------------- copies

template <typename Action>
void StatementBoard::_ForEachCopy(int32_t slot, Action action) {
  const DebateStatement* self = Get(slot);
  if (self == nullptr) return;
  const int32_t id = self->statementId, camera = self->camera;
  for (auto& s : slots) {
    if (s != nullptr && s->statementId == id && s->camera == camera) action(*s);
  }
}

int32_t StatementBoard::DamageShout(int32_t slot, const float* point, int32_t amount) {
  int32_t broke = 0;
  _ForEachCopy(slot, [&](DebateStatement& s) {
    const bool was_active = s.state == DebateStatement::kActive;
    s.DamageShout(point, amount);
    if (was_active && s.breakProgress >= s.breakLength) broke = 1;
  });
  return broke;
}

void StatementBoard::Flash(int32_t slot) {
  _ForEachCopy(slot, [](DebateStatement& s) { s.Flash(); });
}

void StatementBoard::ExitRed(int32_t slot) {
  _ForEachCopy(slot, [](DebateStatement& s) { s.ExitRed(); });
}

void StatementBoard::ExitShatterSpots(int32_t slot, const float* point) {
  _ForEachCopy(slot, [&](DebateStatement& s) { s.ExitShatterSpots(point, 0); });
}

void StatementBoard::ExitShatterSpotsSecond(int32_t slot, const float* point) {
  _ForEachCopy(slot, [&](DebateStatement& s) { s.ExitShatterSpots(point, 1); });
}

void StatementBoard::ExitFade(int32_t slot) {
  _ForEachCopy(slot, [](DebateStatement& s) { s.ExitFade(); });
}

int32_t StatementBoard::CrumbleScrum(int32_t slot, const float* point, int32_t amount) {
  int32_t copies = 0, broken = 0;
  _ForEachCopy(slot, [&](DebateStatement& s) {
    ++copies;
    broken += s.CrumbleScrum(point, amount);
  });
  return copies > 0 && broken == copies ? 1 : 0;
}

void StatementBoard::ExitShatter(int32_t slot, const float* point) {
  if (DebateStatement* s = Get(slot)) s->ExitShatter(point);
}

void StatementBoard::Crumble(int32_t slot, const float* point, int32_t amount) {
  if (DebateStatement* s = Get(slot)) s->Crumble(point, amount);
}

// ------------------------------------------------------------------- plates

const PackageIndex* StatementBoard::GetPlate(int32_t i) const {
  return i >= 0 && i < StatementPlates::kCount ? plates.packages[i] : nullptr;
}

void StatementBoard::RequestPlates() {
  if (plates.state != 2) plates.state = 1;
}

void StatementBoard::ReleasePlates() {
  for (int32_t i = 0; i < StatementPlates::kCount; ++i) {
    if (host_.IsPackageRequested(StatementPlates::kFiles[i])) host_.ReleasePackage(StatementPlates::kFiles[i]);
    plates.packages[i] = nullptr;
  }
  plates.state = 0;
}

void StatementBoard::_StepPlates() {
  if (plates.state == 1) {
    for (int32_t i = 0; i < StatementPlates::kCount; ++i) {
      if (!host_.IsPackageRequested(StatementPlates::kFiles[i])) host_.RequestPackage(StatementPlates::kFiles[i]);
      plates.packages[i] = nullptr;
    }
    plates.state = 2;
  } else if (plates.state == 2) {
    for (const char* file : StatementPlates::kFiles) {
      if (!host_.IsPackageLoaded(file)) return;
    }
    for (int32_t i = 0; i < StatementPlates::kCount; ++i) plates.packages[i] = host_.FindPackage(StatementPlates::kFiles[i]);
    plates.state = 0;
  }
}
