#include "trial/nonstop_debate_court.h"

#include "trial/bullet_shot.h"

std::unique_ptr<BulletShot> NonstopDebateCourt::MakeBulletShot() { return nullptr; }

NonstopDebateCourt& NoNonstopDebateCourt() {
  static NonstopDebateCourt court;
  return court;
}
