#include "kernel/debug/debug_window_server.h"

#include "kernel/debug/debug_window.h"

void KtDebugWindowServer::Close(KtDebugWindowBase* window) { delete window; }
