#include "kernel/debug/debug_window.h"

#include <atomic>

namespace {

std::atomic<int32_t> g_text_window_count{0};
KtDebugTextWindow* g_print_window = nullptr;

}  // namespace

KtDebugTextWindow::KtDebugTextWindow() { g_text_window_count.fetch_add(1, std::memory_order_relaxed); }

KtDebugTextWindow::KtDebugTextWindow(const char* title) : KtDebugWindowBase(title, 1, "") {
  g_text_window_count.fetch_add(1, std::memory_order_relaxed);
}

KtDebugTextWindow::~KtDebugTextWindow() { g_text_window_count.fetch_sub(1, std::memory_order_relaxed); }

int32_t KtDebugTextWindow::live_count() { return g_text_window_count.load(std::memory_order_relaxed); }

KtDebugTextWindow* KtGetDebugPrintWindow() { return g_print_window; }

KtDebugTextWindow* KtRecreateDebugPrintWindow() {
  delete g_print_window;
  g_print_window = new KtDebugTextWindow("KtLibPrint");
  return g_print_window;
}

void KtDeleteDebugPrintWindow() {
  delete g_print_window;
  g_print_window = nullptr;
}
