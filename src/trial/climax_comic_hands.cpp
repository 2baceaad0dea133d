// The closing-argument comic under the player's hands: turning the pages,
// the cursor held inside the page, the hit test that finds the slot under
// it, placing a piece and the bullet that carries it, and the shelf.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "trial/climax_comic_game.h"

namespace {

constexpr int32_t kFirstPageSlot = 16;
constexpr int32_t kBubbleSlot = 9, kHintSlot = 10, kCursorSlot = 11, kBulletSlot = 14;
constexpr float kEdgeMargin = 50.0f;
constexpr float kBulletStart[2] = {252.0f, 886.0f};
constexpr int32_t kFlightFrames = 20;

// The page's four edges: a point on each and its inward normal.
constexpr float kEdges[4][4] = {
    {829, 187, 1, 981}, {1810, 186, -663, -48}, {1762, 849, 156, -1053}, {709, 693, 506, 120}};

int32_t SlotOfPage(int32_t page) { return kFirstPageSlot + page % 4; }
int32_t PageSlotIndex(int32_t page) { return page % 4; }

void Bubble(ClimaxComicFlash& flash, const char* base, int32_t bubble) {
  char label[16];
  std::snprintf(label, sizeof(label), "%s%02d", base, bubble);
  flash.Play(kBubbleSlot, label);
}

float Cross(const float* o, const float* a, const float* b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Strict crossing of segments pq and ab.
bool Crosses(const float* p, const float* q, const float* a, const float* b) {
  return Cross(p, q, a) * Cross(p, q, b) < 0.0f && Cross(a, b, p) * Cross(a, b, q) < 0.0f;
}

}  // namespace

void ClimaxComicGame::_TurnPages(const ClimaxComicInput& input) {
  for (int32_t s = kFirstPageSlot; s < kFirstPageSlot + 4; ++s) {
    if (load_[s] != 0 && load_[s] != 4) return;
  }
  const int32_t pages = data_.header.page_count;
  const bool turned = (input.page_prev != 0 && page_ + 1 < pages) || (input.page_next != 0 && page_ - 1 >= 0);
  if (input.page_prev != 0 && page_ + 1 < pages) {
    const int32_t old = page_;
    page_ = old + 1;
    host_.PlaySe("Q7_SE_007");
    flash_.Play(SlotOfPage(old), "fl_c_r");
    flash_.Play(SlotOfPage(page_), "fl_l_c");
    if (page_ + 1 < pages) flash_.Play(SlotOfPage(page_ + 1), "fl_in_l");
    page_priority_[PageSlotIndex(old)] = 1130;
    page_priority_[PageSlotIndex(page_)] = 1120;
    page_priority_[PageSlotIndex(page_ + 1)] = 1110;
    if (page_ > 1 && page_ + 2 < pages) slot_want_[PageSlotIndex(page_ + 2)] = page_ + 2;
    previous_page_ = old;
  } else if (input.page_next != 0 && page_ - 1 >= 0) {
    const int32_t old = page_;
    page_ = old - 1;
    host_.PlaySe("Q7_SE_007");
    flash_.Play(SlotOfPage(page_), "fl_r_c");
    flash_.Play(SlotOfPage(old), "fl_c_l");
    if (page_ + 2 < pages - 1) flash_.Play(SlotOfPage(page_ + 2), "fl_out_l");
    page_priority_[PageSlotIndex(page_)] = 1130;
    page_priority_[PageSlotIndex(old)] = 1120;
    page_priority_[PageSlotIndex(page_ + 2)] = 1110;
    if (page_ - 1 >= 0) slot_want_[PageSlotIndex(page_ - 1)] = page_ - 1;
    previous_page_ = old;
  }
  if (turned) _Report("page %d", page_);
  for (int32_t k = 0; k < 4; ++k) {
    if (load_[kFirstPageSlot + k] == 4) flash_.SetPriority(kFirstPageSlot + k, page_priority_[k]);
  }
}

void ClimaxComicGame::_MoveCursor(const ClimaxComicInput& input) {
  if (load_[kCursorSlot] != 4) return;
  for (int32_t axis = 0; axis < 2; ++axis) cursor_[axis] += std::clamp(input.cursor_move[axis] * 10.0f, -40.0f, 40.0f);
  for (const float* edge : kEdges) {
    const float length = std::sqrt(edge[2] * edge[2] + edge[3] * edge[3]);
    const float n[2] = {edge[2] / length, edge[3] / length};
    const float d = (cursor_[0] - edge[0]) * n[0] + (cursor_[1] - edge[1]) * n[1];
    if (d > 0.0f && d <= kEdgeMargin) {
      cursor_[0] += (kEdgeMargin - d) * n[0];
      cursor_[1] += (kEdgeMargin - d) * n[1];
    }
  }
  flash_.SetPosition(kCursorSlot, cursor_[0], cursor_[1]);
  flash_.SetPartGlyph(kCursorSlot, "p_tri_00", 4);
  flash_.SetPartGlyph(kCursorSlot, "p_tri_01", 4);
  _HitTest(input);
}

void ClimaxComicGame::_HitTest(const ClimaxComicInput& input) {
  if (load_[kCursorSlot] != 4) return;
  const int32_t page_slot = SlotOfPage(page_);
  if (load_[page_slot] != 4) return;
  const float far[2] = {2048.0f, cursor_[1]};
  for (int32_t s = 0; s < data_.header.slot_count; ++s) {
    const ClimaxSlotRecord& slot = data_.slots[s];
    if (slot.page != page_ || filled_[s] != 0) continue;
    float corners[4][2];
    bool projected = true;
    for (int32_t c = 0; c < 4; ++c) projected = projected && flash_.Project(page_slot, slot.corners[c][0], slot.corners[c][1], corners[c]);
    if (!projected) return;
    int32_t crossings = 0;
    for (int32_t c = 0; c < 4; ++c) crossings += Crosses(cursor_, far, corners[c], corners[(c + 1) % 4]) ? 1 : 0;
    if (crossings % 2 == 0) continue;
    bullet_target_[0] = (corners[0][0] + corners[1][0] + corners[2][0] + corners[3][0]) / 4.0f;
    bullet_target_[1] = (corners[0][1] + corners[1][1] + corners[2][1] + corners[3][1]) / 4.0f;
    if (focused_ != s) {
      focused_ = s;
      _Report("slot %d focused", s);
      Bubble(flash_, "fl_in_", slot.bubble);
      flash_.Play(kCursorSlot, "fl_focus_in");
    }
    float anchor[2];
    if (flash_.Project(page_slot, slot.anchor[0], slot.anchor[1], anchor) &&
        (bubble_placed_ == 0 || bubble_page_ != page_)) {
      flash_.SetPosition(kBubbleSlot, anchor[0], anchor[1]);
      bubble_placed_ = 1;
      bubble_page_ = page_;
    }
    _TryPlace(input);
    return;
  }
  bubble_placed_ = 0;
  if (focused_ >= 0) {
    Bubble(flash_, "fl_out_", data_.slots[focused_].bubble);
    flash_.Play(kCursorSlot, "fl_focus_off");
    focused_ = -1;
  }
}

void ClimaxComicGame::_TryPlace(const ClimaxComicInput& input) {
  if (unlock_hold_ != 0 || focused_ < 0 || filled_[focused_] != 0) return;
  if (input.place == 0 || input.enlarge != 0) return;
  const int32_t p = order_[shelf_];
  if (lock_[p] - placed_count_ > 0 || placed_[p] != 0) {
    host_.PlaySe("Q7_SE_004");
    return;
  }
  host_.PlaySe("Q7_SE_001");
  flash_.Play(kHintSlot, "fl_out");
  Bubble(flash_, "fl_out_", data_.slots[focused_].bubble);
  flash_.Play(kCursorSlot, "fl_ok");
  flash_.Play(kBulletSlot, "fl_in");
  bullet_counter_ = 0;
  _FlyBullet();
  judging_ = 1;
}

bool ClimaxComicGame::_FlyBullet() {
  ++bullet_counter_;
  const int32_t t = bullet_counter_;
  if (t <= kFlightFrames) {
    const float f = static_cast<float>(t) / kFlightFrames;
    for (int32_t axis = 0; axis < 2; ++axis)
      bullet_pos_[axis] = kBulletStart[axis] + (bullet_target_[axis] - kBulletStart[axis]) * f;
    const float scale = 1.0f - static_cast<float>(t) / 35.0f;
    flash_.SetPosition(kBulletSlot, bullet_pos_[0], bullet_pos_[1]);
    flash_.SetRotation(kBulletSlot, static_cast<float>(t) / 5.0f);
    flash_.SetScale(kBulletSlot, scale, scale);
    return false;
  }
  if (t == kFlightFrames + 1) {
    const bool right = order_[shelf_] == data_.slots[focused_].correct_piece;
    flash_.Play(kBulletSlot, right ? "fl_out_ok" : "fl_out_ng");
    return false;
  }
  if (flash_.IsPlayEnd(kBulletSlot) == 0) return false;
  flash_.Play(kBulletSlot, "fl_stop");
  return true;
}

void ClimaxComicGame::_MoveShelf(const ClimaxComicInput& input) {
  if (unlock_hold_ != 0 || flash_.IsPlayEnd(8) == 0) return;
  const int32_t n = data_.header.piece_count;
  const int32_t old = shelf_;
  const char* hint = nullptr;
  if (input.shelf_right != 0) {
    shelf_ = shelf_ + 1 == n ? 0 : shelf_ + 1;
    hint = "fl_up";
  } else if (input.shelf_left != 0) {
    shelf_ = shelf_ == 0 ? n - 1 : shelf_ - 1;
    hint = "fl_down";
  } else if (input.shelf_up != 0) {
    shelf_ = shelf_ + 2 >= n ? (shelf_ + 2) % 2 : shelf_ + 2;
    hint = "fl_up";
  } else if (input.shelf_down != 0) {
    // Below 0: the last index with the old index's parity.
    shelf_ = shelf_ - 2 >= 0 ? shelf_ - 2 : ((n - 1) % 2 == old % 2 ? n - 1 : n - 2);
    hint = "fl_down";
  }
  if (hint != nullptr) {
    _Report("piece %d on the shelf", order_[shelf_]);
    host_.PlaySe("Q7_SE_005");
    flash_.Play(kHintSlot, hint);
  }
  if (load_[2] != 4) return;
  if (input.enlarge != 0 && enlarged_ == 0) {
    enlarged_ = 1;
    flash_.Play(2, "fl_s_l");
    flash_.Play(3, "fl_s_l");
    host_.PlaySe("Q7_SE_010");
  } else if (input.enlarge == 0 && enlarged_ != 0) {
    enlarged_ = 0;
    flash_.Play(2, "fl_l_s");
    flash_.Play(3, "fl_l_s");
    host_.PlaySe("Q7_SE_011");
  }
}
