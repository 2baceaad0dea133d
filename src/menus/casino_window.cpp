#include "menus/casino_window.h"

#include <new>

namespace {
CasinoWindow* g_window = nullptr;
}

CasinoWindow* CasinoWindow::GetInstance() { return g_window; }

CasinoWindow* CasinoWindow::Prepare() {
  if (g_window == nullptr) g_window = new (std::nothrow) CasinoWindow();
  return g_window;
}

void CasinoWindow::Destroy() {
  delete g_window;
  g_window = nullptr;
}
