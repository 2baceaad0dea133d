#include "menus/menu_text_panel.h"

#include <cstring>

#include "kernel/task.h"
#include "kernel/text_encoding.h"
#include "shell/front_text_layer.h"
#include "shell/render_command_queue.h"
#include "text/text_print.h"

namespace {

KtTask* (*g_task_root)() = nullptr;

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kYellow = 0xff40e0ffu;  // ABGR
constexpr uint32_t kGrey = 0xffb0b0b0u;
constexpr float kHeadingSize = kMenuTextHeadingHeight;
constexpr float kRowSize = kMenuTextRowHeight;
constexpr float kFooterY = 980.0f;
constexpr float kFooterSize = 30.0f;

void CopyWide(char16_t* out, int32_t size, const char16_t* text) {
  int32_t n = 0;
  if (text != nullptr)
    for (; n + 1 < size && text[n] != 0; ++n) out[n] = text[n];
  out[n] = 0;
}

void CopyUtf8(char16_t* out, int32_t size, const char* text) {
  out[0] = 0;
  if (text != nullptr) Utf8ToUtf16(out, size * static_cast<int32_t>(sizeof(char16_t)), text, -1);
  out[size - 1] = 0;
}

void CopyAscii(char16_t* out, int32_t size, const char* text) {
  int32_t n = 0;
  if (text != nullptr)
    for (; n + 1 < size && text[n] != 0; ++n) out[n] = static_cast<unsigned char>(text[n]);
  out[n] = 0;
}

class MenuTextPanelTask final : public KtTask {
 public:
  MenuTextPanelTask(KtTask* parent, const char* name, MenuTextPanel::Link* link) : KtTask(parent, name), link_(link) {}
  // A task the tree takes down first (a game's tear-down) tells its link, so
  // the panel's later kill finds no task rather than a freed one.
  ~MenuTextPanelTask() override;
  void Apply(const MenuTextPanelState& state) { state_ = state; }
  void ForgetLink() { link_ = nullptr; }

  void PrePhase3() override {
    if (state_.visible == 0) return;
    FrontTextLayer layer;
    if (!layer.Begin()) return;
    if (state_.heading[0] != 0) {
      KtTextSetColor(kWhite);
      KtTextSetCharHeight(kHeadingSize);
      KtTextPrint(960.0f, state_.top, state_.heading);
    }
    KtTextSetCharHeight(kRowSize);
    for (int32_t row = 0; row < state_.row_count && row < MenuTextPanelState::kMaxRows; ++row) {
      KtTextSetColor(MenuTextPanelRowColor(state_, row));
      KtTextPrint(960.0f, MenuTextPanelRowY(state_, row), state_.rows[row]);
    }
    if (state_.footer[0] != 0) {
      KtTextSetColor(kGrey);
      KtTextSetCharHeight(kFooterSize);
      KtTextPrint(960.0f, kFooterY, state_.footer);
    }
    layer.End();
  }

 private:
  MenuTextPanelState state_;
  MenuTextPanel::Link* link_;  // window thread only
};

}  // namespace

// The window thread's end of a panel: its task, made and killed by posted commands.
struct MenuTextPanel::Link {
  const char* name = nullptr;
  MenuTextPanelTask* task = nullptr;  // window thread only
};

namespace {

MenuTextPanelTask::~MenuTextPanelTask() {
  if (link_ != nullptr) link_->task = nullptr;
}

void CreatePanelTask(void* payload) {
  auto* link = *static_cast<MenuTextPanel::Link**>(payload);
  KtTask* root = g_task_root != nullptr ? g_task_root() : nullptr;
  if (root != nullptr) link->task = new MenuTextPanelTask(root, link->name, link);
}

struct PanelUpdate {
  MenuTextPanel::Link* link;
  MenuTextPanelState state;
};

void ApplyPanelUpdate(void* payload) {
  const auto* update = static_cast<const PanelUpdate*>(payload);
  if (update->link->task != nullptr) update->link->task->Apply(update->state);
}

void KillPanelTask(void* payload) {
  auto* link = *static_cast<MenuTextPanel::Link**>(payload);
  if (link->task != nullptr) {
    link->task->ForgetLink();
    link->task->Kill();
  }
  delete link;
}

}  // namespace

void MenuTextPanel::SetTaskRoot(KtTask* (*task_root)()) { g_task_root = task_root; }

MenuTextPanel::MenuTextPanel(const char* task_name) {
  if (g_task_root == nullptr) return;
  link_ = new Link;
  link_->name = task_name;
  if (!RenderCommandQueue::Instance().Post(&CreatePanelTask, &link_, sizeof(link_))) {
    delete link_;
    link_ = nullptr;
  }
}

MenuTextPanel::~MenuTextPanel() {
  if (link_ == nullptr) return;
  // A post refused at shutdown leaves the link to the process's end.
  RenderCommandQueue::Instance().Post(&KillPanelTask, &link_, sizeof(link_));
}

void MenuTextPanel::SetHeading(const char16_t* text) {
  CopyWide(state_.heading, MenuTextPanelState::kLineSize, text);
}
void MenuTextPanel::SetHeadingAscii(const char* text) {
  CopyAscii(state_.heading, MenuTextPanelState::kLineSize, text);
}
void MenuTextPanel::SetFooterAscii(const char* text) {
  CopyAscii(state_.footer, MenuTextPanelState::kLineSize, text);
}
void MenuTextPanel::SetFooterUtf8(const char* text) {
  CopyUtf8(state_.footer, MenuTextPanelState::kLineSize, text);
}
void MenuTextPanel::ClearRows() { state_.row_count = 0; }

void MenuTextPanel::AddRow(const char16_t* text) {
  if (state_.row_count >= MenuTextPanelState::kMaxRows) return;
  CopyWide(state_.rows[state_.row_count++], MenuTextPanelState::kRowSize, text);
}
void MenuTextPanel::AddRowAscii(const char* text) {
  if (state_.row_count >= MenuTextPanelState::kMaxRows) return;
  CopyAscii(state_.rows[state_.row_count++], MenuTextPanelState::kRowSize, text);
}

void MenuTextPanel::AddRowUtf8(const char* text) {
  if (state_.row_count >= MenuTextPanelState::kMaxRows) return;
  CopyUtf8(state_.rows[state_.row_count++], MenuTextPanelState::kRowSize, text);
}

void MenuTextPanel::Post() {
  if (link_ == nullptr) return;
  PanelUpdate update{link_, state_};
  RenderCommandQueue::Instance().Post(&ApplyPanelUpdate, &update, sizeof(update));
}

uint32_t MenuTextPanelRowColor(const MenuTextPanelState& state, int32_t row) {
  return row == state.cursor ? kYellow : kWhite;
}
