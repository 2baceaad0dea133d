#include "adventure/adv_report.h"

#include "media/media_install.h"

void AdvReport(const char* event) { KtMediaReport(event); }
