// The cylinder's explanation of the bullet under the cursor: its title and
// text, the question's guide and scroll box, the picture pages loaded in two
// buffers (the next loads while the current shows), the page indicator and
// list slider, and the skill hint on the debate's right bullet.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"
#include "trial_hud/bullet_cylinder_hud.h"

namespace {

constexpr int32_t kGuideLine = 2, kPadGuideLine = 13;  // of the "Adventure" table; +1 with the question shown
constexpr int32_t kSliderHeight = 800;
constexpr float kPageIconStep = 20.0f;
constexpr int32_t kPageIcons = 6;
constexpr int32_t kFirstOtherId = 200;  // bullets that are no truth bullet's row
constexpr const char* kPicture = "p_kotodama";
// The explanation window's body (where the text goes), the scroll mark and its rail.
constexpr const char* kBody = "p_ktdm_detail";
constexpr const char* kScrollMarkChild = "p_scroll";
constexpr const char* kScrollRail = "i_scroll_base";
constexpr float kScrollMarkHeight = 43.0f;

}  // namespace

void BulletCylinderHud::_Dictionary(int32_t p, const char* key, const char16_t* text) {
  if (players_[p].slot >= 0) flash_->SetDictionaryText(players_[p].slot, KtStringHash(key), text != nullptr ? text : u"");
}

void BulletCylinderHud::_Texts() {
  const int32_t id = _BulletAtCursor();
  if (id < 0) {
    _Dictionary(kDetail, "t_ktdm_detail_title", u"");
    return;
  }
  current_bullet_ = id;
  const bool held = std::any_of(images_, images_ + kImageBuffers, [&](const ImageBuffer& b) { return b.bullet == id; });
  for (ImageBuffer& b : images_) {
    if (held || b.bullet != -1) continue;
    b.bullet = id;
    b.state = 0;
    break;
  }
  char table[24];
  std::snprintf(table, sizeof(table), "KotodamaSetumei%d", id >= kFirstOtherId ? 1 : story_->BulletUpgrade(id) % 10 + 1);
  const char16_t* text = story_->Text(table, id);
  if (debate_flag_ == 0) {
    const int32_t pad = story_->PadHelpType();
    const int32_t guide = (pad == 1 || pad == 2 ? kPadGuideLine : kGuideLine) + (question_shown_ != 0 ? 1 : 0);
    _Dictionary(kGuide, "t_kettei_guide", story_->Text("Adventure", guide));
    _Dictionary(kQuestion, "t_mondai", question_);
    _Dictionary(kDetail, "t_ktdm_detail_title", story_->Text("Kotodama", id));
    explanation_ = text;
    return;
  }
  // The debate's window reveals the text as one paragraph.
  JoinParagraph(text, detail_text_, kDetailCapacity);
  _Dictionary(kDetailDebate, "t_ktdm_detail_title", story_->Text("Kotodama", id));
  _Dictionary(kDetailDebate, "t_ktdm_detail", detail_text_);
  if (players_[kDetailDebate].slot >= 0) flash_->RestartText(players_[kDetailDebate].slot, "p_ktdm_detail");
}

void BulletCylinderHud::_Refresh(const TrialHudInput& input) {
  if (scroll_box_ != nullptr) {
    // The box draws what it held; the new text and colour come with the next refresh.
    scroll_box_->Draw();
    scroll_box_->Input(input.stick_up_held, input.stick_down_held);
    // The text stands in the explanation window's body child, in its colour:
    // both as the window thread last left the child.
    FlashChildState body;
    const int32_t detail = players_[kDetail].slot;
    if (detail >= 0 && flash_->GetChildState(detail, kBody, &body)) {
      scroll_box_->SetText(explanation_, body.position[0], body.position[1], body.position[0] + body.size[0],
                           body.position[1] + body.size[1]);
      scroll_box_->SetColor(body.color[0], body.color[1], body.color[2], detail_alpha_);
      _ScrollMark();
    }
  }
  const int32_t slider = players_[kSlider].slot;
  if (slider >= 0) {
    flash_->SetVisible(slider, bullet_count_ > 9 ? 1 : 0);
    if (bullet_count_ > 9) {
      const int32_t row = (list_top_ + cursor_) % bullet_count_;
      flash_->SetChildPosition(slider, "p_slide", 0.0f, static_cast<float>(row * kSliderHeight / (bullet_count_ - 1)));
    }
  }
  const int32_t pages = players_[kPages].slot;
  if (pages < 0) return;
  if (image_page_count_ < 2) {
    flash_->SetVisible(pages, 0);
    return;
  }
  flash_->SetChildPosition(pages, "p_page_ico_grp", (1 - image_page_count_) * kPageIconStep, 0.0f);
  for (int32_t i = 0; i < kPageIcons; ++i) {
    char frame[32], on[32];
    std::snprintf(frame, sizeof(frame), "p_page_ico_flame_%03d", i);
    std::snprintf(on, sizeof(on), "p_page_ico_on_%03d", i);
    flash_->SetChildVisible(pages, frame, i < image_page_count_ ? 1 : 0);
    flash_->SetChildVisible(pages, on, i == image_page_ ? 1 : 0);
  }
  if (players_[kDetail].slot >= 0) flash_->SetChildVisible(players_[kDetail].slot, "p_t_page", 0);
}

void BulletCylinderHud::_ScrollMark() {
  const int32_t marks = players_[kDetailScroll].slot;
  if (marks < 0) return;
  const int32_t needs = scroll_box_->UpdateNeedsScroll();
  flash_->SetVisible(marks, needs);
  if (needs == 0) return;
  // The mark runs down its rail as the text scrolls (the rail less the mark's own height).
  FlashChildState rail;
  const float height = flash_->GetChildState(marks, kScrollRail, &rail) ? rail.size[1] : 0.0f;
  const float range = scroll_box_->GetScrollRange();
  const float along = range > 0.0f ? -scroll_box_->GetScroll() / range : 0.0f;
  flash_->SetChildPosition(marks, kScrollMarkChild, 0.0f, along * (height - kScrollMarkHeight));
  flash_->SetChildScale(marks, kScrollMarkChild, 1.0f, 0.1f);
}

void BulletCylinderHud::_TurnPage(bool back) {
  if (wheel_ != nullptr && wheel_->IsScrolling()) wheel_->FinishScroll();
  image_page_ = (image_page_ + (back ? image_page_count_ - 1 : 1)) % image_page_count_;
  _Play(kPages, back ? "fl_l1" : "fl_r1");
  story_->PlaySe("Q7_SE_005", 1.0f);
}

void BulletCylinderHud::_Images() {
  const int32_t picture = players_[kDetailImage].slot;
  for (int32_t i = 0; i < kImageBuffers; ++i) {
    ImageBuffer& b = images_[i];
    if (b.bullet < 0) continue;
    if (b.state == 0 && (phase_ < 15 || phase_ > 17)) {
      b.state = 1;
    } else if (b.state == 1 && (phase_ == 3 || phase_ == 19)) {
      if (phase_ == 19) story_->SetDebateMenu(false);
      b.state = 2;
    } else if (b.state == 2) {
      if (b.path[0] != 0) story_->ReleasePackage(b.path);
      // Ids past the truth bullets take the picture of the row numbered as the buffer.
      const int32_t row = b.bullet >= kFirstOtherId ? i : b.bullet;
      if (!story_->BulletImagePackage(row, b.path, static_cast<int32_t>(sizeof(b.path)))) b.path[0] = 0;
      if (b.path[0] != 0) story_->RequestPackage(b.path);
      story_->SetShownBullet(story_->BulletLabel(row));
      b.state = 3;
    } else if (b.state == 3 && (b.path[0] == 0 || story_->IsPackageLoaded(b.path))) {
      image_page_count_ = b.path[0] != 0 ? story_->PackagePictureCount(b.path) : 0;
      if (debate_flag_ == 0 && image_page_count_ < 2 && players_[kPages].slot >= 0)
        flash_->SetVisible(players_[kPages].slot, 0);
      image_page_ = shown_image_page_ = 0;
      if (picture >= 0) {
        flash_->RebindTextures(picture);
        flash_->SetVisible(picture, b.path[0] != 0 ? 1 : 0);
        if (b.path[0] != 0) flash_->SetChildPackageTexture(picture, kPicture, b.path, 0);
      }
      if (phase_ == 19) story_->SetDebateMenu(true);
      ImageBuffer& other = images_[1 - i];
      if (other.path[0] != 0) story_->ReleasePackage(other.path);
      other = ImageBuffer{};
      b.state = 4;
    } else if (b.state == 4 && image_page_ != shown_image_page_ && picture >= 0) {
      flash_->RebindTextures(picture);
      flash_->SetChildPackageTexture(picture, kPicture, b.path, image_page_);
      shown_image_page_ = image_page_;
    }
  }
}

void BulletCylinderHud::_ReleaseImages() {
  const int32_t picture = players_[kDetailImage].slot;
  if (picture >= 0) {
    flash_->RebindTextures(picture);
    flash_->SetVisible(picture, 0);
  }
  for (ImageBuffer& b : images_) {
    if (b.path[0] != 0) story_->ReleasePackage(b.path);
    b = ImageBuffer{};
  }
  story_->SetShownBullet(nullptr);
  story_->SetDebateMenuPage(-1);
  image_page_ = shown_image_page_ = image_page_count_ = 0;
}

void BulletCylinderHud::_Hint() {
  const int32_t right = story_->RightBullet();
  const bool wanted = story_->RetryCount() != 0 && (phase_ == 19 || (phase_ == 15 && _BulletAtCursor() == right));
  const TrialHudElement& hint = players_[kHint];
  const bool loaded = hint.slot >= 0 && hint.state >= kLoaded;
  if (!wanted) {
    if (hint_state_ != 0 && loaded) {
      _Play(kHint, "fl_stop");
      _Active(kHint, 0);
      hint_state_ = 0;
    }
    return;
  }
  if (hint_state_ == 0 && right != -1 && story_->IsSkillEquipped("ABRACADABRA")) hint_state_ = 2;
  if (hint_state_ == 2 && loaded) {
    _Active(kHint, 1);
    _Play(kHint, "fl_in");
    hint_state_ = 3;
  }
  float at[2];
  if (hint_state_ == 3 && wheel_ != nullptr && wheel_->GetHintPosition(right, at)) flash_->SetPosition(hint.slot, at[0], at[1]);
}
