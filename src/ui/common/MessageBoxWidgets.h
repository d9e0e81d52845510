#pragma once

// Installs the backend that shows real QMessageBox dialogs.
void installWidgetMessageBoxBackend();
