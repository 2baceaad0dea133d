// Tests never open dialogs: message boxes go to standard error.
#include "platform/message_box.h"

namespace {
struct HeadlessForTests {
  HeadlessForTests() { platform::SetHeadless(true); }
} g_headless_for_tests;
}  // namespace
