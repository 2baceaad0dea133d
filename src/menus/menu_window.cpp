#include "menus/menu_window.h"

#include <new>
#include <string>

#include "kernel/log.h"
#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "menus/menu_pad_input.h"
#include "menus/menu_text_panel.h"
#include "shell/logic_frame_services.h"

namespace {

MenuWindow* g_menu_window = nullptr;

// The question's rows, yes first as the game lists them.
constexpr int32_t kRowYes = 0, kRowNo = 1;
constexpr float kPanelTop = 420.0f;

void ReportEvent(const char* event) {
  KtMediaReport(event);
}

std::string Utf8(const char16_t* text) {
  std::string out;
  for (; text != nullptr && *text != 0; ++text) {
    const uint32_t c = *text;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xc0 | (c >> 6));
      out += char(0x80 | (c & 0x3f));
    } else {
      out += char(0xe0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3f));
      out += char(0x80 | (c & 0x3f));
    }
  }
  return out;
}

}  // namespace

MenuWindow::MenuWindow() = default;
MenuWindow::~MenuWindow() = default;

MenuWindow* MenuWindow::Create() {
  if (g_menu_window == nullptr) {
    g_menu_window = new (std::nothrow) MenuWindow;
    if (g_menu_window == nullptr) KtLog(KtLogLevel::kError, "MenuWindow: no memory");
  }
  return g_menu_window;
}

MenuWindow* MenuWindow::GetInstance() { return g_menu_window; }

LogicFrameService& MenuWindow::FrameService() {
  struct Service final : LogicFrameService {
    void StepLogicFrame() override {
      if (MenuWindow* object = GetInstance()) object->Update();
    }
  };
  static Service service;
  return service;
}

void MenuWindow::Destroy() {
  delete g_menu_window;
  g_menu_window = nullptr;
}

void MenuWindow::ResetToIdle() {
  state_ = kIdle;
  panel_.reset();
}

void MenuWindow::OpenMessage(int32_t /*kind*/, int32_t /*buttons*/, const char16_t* text, int32_t /*number*/,
                             int32_t /*flag*/) {
  if (state_ != kIdle) return;
  int32_t n = 0;
  for (; text != nullptr && text[n] != 0 && n < kTextCapacity - 1; ++n) text_[n] = text[n];
  text_[n] = 0;
  cursor_ = kNo;
  state_ = kMessage;
  ReportEvent(("menu window: " + Utf8(text_)).c_str());
  _Show();
}

void MenuWindow::Update() {
  if (state_ == kIdle) return;
  const PadInputManager* pad = PadInputManager::GetInstance();
  MenuWindowInput input;
  if (pad != nullptr) {
    input.up = pad->IsUpTrigger(1) != 0;
    input.down = pad->IsDownTrigger(1) != 0;
    input.left = pad->IsLeftTrigger(0) != 0;
    input.right = pad->IsRightTrigger(0) != 0;
    input.decide = pad->IsDecideTrigger(1) != 0;
    // The mouse's right button goes back, as in the other menus.
    input.cancel = pad->IsCancelTrigger() != 0 || pad->IsMousePressed(kGameMouseRight) != 0;
    if (pad->IsMouseMovedNow()) {
      input.pointed = true;
      input.point_x = pad->GetCursorScreenX();
      input.point_y = pad->GetCursorScreenY();
    }
  }
  Update(input);
}

void MenuWindow::Update(const MenuWindowInput& input) {
  if (state_ != kMessage) return;
  if (input.pointed && panel_ != nullptr) {
    const int32_t row = MenuTextPanelRowAt(panel_->state(), input.point_x, input.point_y);
    const int32_t answer = row == kRowYes ? kYes : row == kRowNo ? kNo : cursor_;
    if (answer != cursor_) {
      cursor_ = answer;
      _Show();
    }
  }
  if (input.decide) return _Close(cursor_);
  if (input.cancel) return _Close(kNo);
  // Two answers: every move goes to the other one.
  if (input.up || input.down || input.left || input.right) {
    cursor_ = cursor_ == kYes ? kNo : kYes;
    _Show();
  }
}

void MenuWindow::_Close(int32_t answer) {
  result_ = answer;
  state_ = kIdle;
  ReportEvent(answer == kYes ? "menu window: yes" : "menu window: no");
  panel_.reset();
}

void MenuWindow::_Show() {
  if (panel_ == nullptr) panel_.reset(new (std::nothrow) MenuTextPanel("MenuWindowMessage"));
  if (panel_ == nullptr) return;
  panel_->SetHeading(text_);
  panel_->ClearRows();
  panel_->AddRowAscii("Yes");
  panel_->AddRowAscii("No");
  panel_->SetCursor(cursor_ == kYes ? kRowYes : kRowNo);
  panel_->SetTop(kPanelTop);
  panel_->SetVisible(true);
  panel_->Post();
}
