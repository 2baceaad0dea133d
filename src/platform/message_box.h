#pragma once
// Modal message boxes: a real dialog when a display is there, standard error otherwise.
#include <string>
#include <vector>

namespace platform {

enum class MessageBoxIcon { kNone, kInformation, kWarning, kError };

struct MessageBoxRequest {
  const void* owner_window;  // the window the box belongs to, or null
  std::string text;          // UTF-8
  std::string caption;       // UTF-8
  MessageBoxIcon icon;
};

class MessageBoxBackend {
 public:
  virtual ~MessageBoxBackend() = default;
  // Shows the box and returns once the player has closed it.
  virtual void Show(const MessageBoxRequest& request) = 0;
};

// The box goes to an SDL dialog when a display is available, and to standard
// error when there is none or the dialog cannot be shown.
class SystemMessageBox final : public MessageBoxBackend {
 public:
  void Show(const MessageBoxRequest& request) override;
};

// Writes the box to standard error only (headless runs).
class StderrMessageBox final : public MessageBoxBackend {
 public:
  void Show(const MessageBoxRequest& request) override;
};

// Records the boxes it is asked to show, for tests.
class RecordingMessageBox final : public MessageBoxBackend {
 public:
  std::vector<MessageBoxRequest> shown;
  void Show(const MessageBoxRequest& request) override { shown.push_back(request); }
};

// Null restores the system backend.
void SetMessageBoxBackend(MessageBoxBackend* backend);
// Headless runs and tests: never try to open a dialog.
void SetHeadless(bool headless);
bool IsHeadless();

void ShowMessageBox(const void* owner_window, const char* text, const char* caption, MessageBoxIcon icon);

}  // namespace platform
