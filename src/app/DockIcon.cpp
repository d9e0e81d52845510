#include "app/App.h"

void App::DrawDockIcon(const QString &, const QString &) {}
