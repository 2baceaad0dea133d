#pragma once
// Connects the file layer to the kernel: its file service (the game server's
// file-system settings, the file server's creation and passes, the middleware
// server step). Call once at start-up.
void KtFilesInstall();
