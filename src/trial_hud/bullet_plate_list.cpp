// The rebuttal's sword list: entries, animations and the swords' sprites.
#include "trial_hud/bullet_plate_list.h"

#include <initializer_list>

namespace {

constexpr float kMarkedColor[4] = {248.0f / 255.0f, 43.0f / 255.0f, 76.0f / 255.0f, 1.0f};
constexpr float kBlinkStep = 1.0f / 14.0f;

void ClearPlate(BulletPlateList::Plate& plate) {
  plate = BulletPlateList::Plate{};
  for (int32_t& sprite : plate.sprites) sprite = -1;
}

}  // namespace

BulletPlateList::BulletPlateList(BulletPlateHost& host) : host_(&host) {
  for (Plate& plate : entries_) ClearPlate(plate);
}

void BulletPlateList::SetCount(int32_t n) {
  count_ = n < 0 ? 0 : n > kEntries ? kEntries : n;
  base_x_ = base_y_ = 0.0f;
  if (count_ > 8) return;
  base_y_ = 100.0f * static_cast<float>((9 - count_) / 2) + (count_ % 2 == 0 ? 50.0f : 0.0f);
}

void BulletPlateList::SetEntry(int32_t index, int32_t bullet_id, int32_t position) {
  if (!_In(index)) return;
  Plate& plate = entries_[index];
  if (plate.text >= 0 && plate.bullet_id == bullet_id) return;
  if (position == -1 || position == kHiddenBelow) {
    const bool above = position == -1;
    plate.from = above ? kHiddenAbove : kHiddenBelow;
    plate.to = above ? 0 : kHiddenBelow - 1;
    for (int32_t i = 0; i < kEntries; ++i) {
      if (i == index) continue;
      entries_[i].to = static_cast<uint8_t>(entries_[i].from + (above ? 1 : -1));
    }
    moving_ = 1;
    state = above ? 5 : 6;
  } else {
    plate.from = plate.to = static_cast<uint8_t>(position < 0 ? 0 : position > 8 ? 8 : position);
  }
  ReleaseEntry(index);
  for (int32_t k = 0; k < kSprites; ++k) plate.sprites[k] = host_->CreateSprite(k);
  const char16_t* name = host_->BulletName(bullet_id);
  float text_width = 0.0f;
  plate.text = host_->CreateNameSprite(name != nullptr ? name : u"", &text_width);
  plate.bullet_id = bullet_id;
  plate.text_width = text_width;
  plate.target_width = plate.width = text_width * 0.85f - 68.0f < 17.0f ? 17.0f : text_width * 0.85f - 68.0f;
  plate.angle = rotation_;
  for (int32_t l = 0; l < 6; ++l) {
    plate.layer_alpha[l] = 1.0f;
    for (float& c : plate.layer_color[l]) c = 1.0f;
  }
  plate.shown = 0;
}

void BulletPlateList::SetHighlight(int32_t position) {
  highlight_ = position;
  host_->SetDebateMenuPage(position);
  for (Plate& plate : entries_) plate.lit = position == -1 || plate.to == position ? 1 : 0;
}

bool BulletPlateList::FindBullet(int32_t bullet_id, float* x, float* y) {
  marked_bullet_ = bullet_id;
  bool found = false;
  for (int32_t i = 0; i < count_; ++i) {
    Plate& plate = entries_[i];
    plate.marked = plate.bullet_id == bullet_id && bullet_id >= 0 ? 1 : 0;
    if (plate.marked != 0) {
      *x = plate.x + 300.0f;
      *y = plate.y;
      found = true;
    }
  }
  return found;
}

bool BulletPlateList::GetEntryPoint(int32_t index, float* x, float* y, float* angle) const {
  if (!_In(index) || !_InUse(index)) return false;
  const Plate& plate = entries_[index];
  *x = plate.x + plate.kick * plate.dir_x;
  *y = plate.y + plate.kick * plate.dir_y;
  *angle = plate.angle;
  return true;
}

bool BulletPlateList::GetEntryPoint(int32_t index, float* x, float* y, float* angle, int32_t* counter) const {
  if (!_In(index) || !_InUse(index)) return false;
  *counter = entries_[index].arrival_counter;
  if (*counter <= 0) return false;
  return GetEntryPoint(index, x, y, angle);
}

void BulletPlateList::ReleaseEntry(int32_t index) {
  if (!_In(index)) return;
  Plate& plate = entries_[index];
  for (int32_t& sprite : plate.sprites) {
    if (sprite >= 0) host_->ReleaseSprite(sprite);
    sprite = -1;
  }
  if (plate.text >= 0) host_->ReleaseNameSprite(plate.text);
  plate.text = -1;
  plate.bullet_id = -1;
}

void BulletPlateList::ReleaseEntries() {
  for (int32_t i = 0; i < kEntries; ++i) ReleaseEntry(i);
  count_ = 0;
}

void BulletPlateList::Release() {
  ReleaseEntries();
  if (host_->IsPackageRequested(kPackage)) host_->ReleasePackage(kPackage);
  state = 0;
}

void BulletPlateList::_Place(int32_t i, float x, float y) {
  entries_[i].x = x;
  entries_[i].y = y;
  entries_[i].angle = rotation_;
  entries_[i].shown = 1;
}

void BulletPlateList::Update() {
  switch (state) {
    case 0:
      if (!host_->IsPackageRequested(kPackage)) host_->RequestPackage(kPackage);
      state = 1;
      break;
    case 1:
      if (host_->IsPackageLoaded(kPackage)) state = 2;
      break;
    case 8:
      rotation_ = 0.0f;
      for (int32_t i = 0; i < kEntries; ++i) {
        if (!_InUse(i)) continue;
        entries_[i].x = 70.0f;
        entries_[i].y = 955.0f;
        entries_[i].angle = 0.0f;
        entries_[i].slide = 0.0f;
        entries_[i].shown = i == highlight_ ? 1 : 0;
      }
      sliding_ = 0;
      break;
    case 12:
      moving_ = 1;
      sliding_ = 1;
      slide_time_ = 0.0f;
      if (copy_state_ != 0) copy_state_ = 3;
      state = 13;
      break;
    case 13:
      if (sliding_ == 0) {
        moving_ = 0;
        state = 15;
        for (Plate& plate : entries_) plate.shown = 0;
      }
      break;
    case 14:
      state = 15;
      for (Plate& plate : entries_) plate.shown = 0;
      break;
    case 16:
      rotation_ = 2.0f;
      for (int32_t i = 0; i < kEntries; ++i)
        if (_InUse(i)) _Place(i, 55.0f + base_x_, 100.0f * entries_[i].from + 162.0f + base_y_);
      state = 17;
      break;
    case 19:
      rotation_ = 0.0f;
      for (int32_t i = 0; i < kEntries; ++i) {
        if (!_InUse(i)) continue;
        _Place(i, 55.0f + base_x_, 100.0f * entries_[i].from + 162.0f + base_y_);
        entries_[i].arrival_counter = -14 - 20 * i;
        entries_[i].kick = -2010.0f - 2000.0f * static_cast<float>(i);
      }
      state = 20;
      break;
    default: break;
  }
  for (int32_t i = 0; i < kEntries; ++i) _Draw(i);
  if (state != 5 && state != 6) {
    blink_alpha_ += blink_rising_ != 0 ? kBlinkStep : -kBlinkStep;
    if (blink_alpha_ >= 1.0f) {
      blink_alpha_ = 1.0f;
      blink_rising_ = 0;
    } else if (blink_alpha_ < 0.0f) {
      blink_alpha_ = 0.0f;
      blink_rising_ = 1;
    }
  }
  Plate& copy = entries_[kEntries - 1];
  switch (copy_state_) {
    case 1:
      for (const Plate& plate : entries_)
        if (&plate != &copy && highlight_ >= 0 && plate.to == highlight_) {
          copy.x = plate.x;
          copy.y = plate.y;
        }
      copy.shown = 1;
      copy.lit = 1;
      copy.angle = -5.0f;
      copy_state_ = 2;
      break;
    case 2:
      if (copy.angle < 20.0f) copy.angle += 4.0f;
      break;
    case 3:
      copy.y += 10.0f;
      copy.angle += 4.0f;
      break;
    case 4:
      copy.shown = 0;
      copy_state_ = 0;
      break;
    default: break;
  }
}

void BulletPlateList::_Draw(int32_t i) {
  Plate& plate = entries_[i];
  if (plate.text < 0) return;
  const bool from_hidden = plate.from == kHiddenAbove || plate.from == kHiddenBelow;
  const bool to_hidden = plate.to == kHiddenAbove || plate.to == kHiddenBelow;
  if (from_hidden && move_progress_ <= 0.1f) return;
  plate.dir_x = 1.0f;
  plate.dir_y = 0.0f;
  plate.angle = 0.0f;
  const bool lit = plate.lit != 0, marked = plate.marked != 0;
  for (int32_t l : {2, 5}) {
    plate.layer_alpha[l] = lit || marked ? blink_alpha_ : 0.0f;
    for (int32_t c = 0; c < 4; ++c) plate.layer_color[l][c] = marked ? kMarkedColor[c] : 1.0f;
  }
  plate.width = plate.target_width;
  if (lit && length_percent_ != 100)
    plate.width = (plate.target_width + 128.0f) * static_cast<float>(length_percent_) / 100.0f - 128.0f;
  if (state < 19 && lit && sliding_ != 0) {
    // A speed of 0 would never end the slide the owner waits on.
    plate.slide += slide_speed > 0.0f ? slide_speed : 2000.0f;
    slide_time_ += 0.1f;
    if (plate.slide >= 2000.0f) {
      sliding_ = 0;
      length_percent_ = 0;
    }
  }
  if (state >= 19 && state <= 21) {
    if (plate.kick < 0.0f) {
      plate.kick += 100.0f;
      if (++plate.arrival_counter == 0) host_->PlaySe("Q7_SE_377");
      if (plate.kick >= 0.0f) plate.kick = 6.0f;
    } else if (plate.kick > 1.0f) {
      plate.kick -= 1.0f;
      if (plate.kick <= 1.0f) plate.arrived = 1;
    }
  }
  const float ox = plate.x + plate.kick, oy = plate.y;
  const float width = plate.width;
  for (int32_t k = 0; k < kSprites; ++k) {
    if (plate.sprites[k] < 0) continue;
    const int32_t layer = k / 3, piece = k % 3;
    BulletPlateSprite look;
    look.y = oy;
    look.width = layer >= 3 && piece == 2 ? 512.0f : 128.0f;
    if (piece == 0) {
      look.x = ox;
    } else if (piece == 1) {
      look.x = width < 0.0f ? ox + width * 0.5f + 128.0f : ox + 128.0f;
      look.scale_x = width < 0.0f ? (width * 0.5f + 64.0f) / 128.0f : (width + 64.0f) / 128.0f;
    } else {
      look.x = ox + width + 192.0f;
    }
    if (layer >= 3) look.x += plate.slide;
    look.priority = 4000 - k;
    for (int32_t c = 0; c < 3; ++c) look.color[c] = plate.layer_color[layer][c];
    look.color[3] = plate.layer_alpha[layer];
    look.visible = plate.shown != 0 && !(layer == 0 && !lit) && !(layer == 1 && lit);
    host_->DrawSprite(plate.sprites[k], look);
  }
  BulletPlateName name;
  name.visible = plate.shown != 0 && width > 0.0f;
  name.style = lit ? 34 : 35;
  name.x = plate.x + 80.0f + plate.kick;
  name.y = plate.y + 3.0f;
  name.alpha = from_hidden ? move_progress_ : to_hidden ? 1.0f - move_progress_ : 1.0f;
  if (width != plate.target_width && plate.target_width > 0.0f)
    name.clip_width = plate.text_width * width / plate.target_width;
  host_->DrawName(plate.text, name);
}
