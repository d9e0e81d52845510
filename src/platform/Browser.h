#pragma once

#include <QList>
#include <QUrl>

// Opens web pages and mail addresses in the user's default programs. Tests switch on the
// test mode: nothing is opened, every address is recorded instead.
namespace Browser {

// Hands the address to the desktop's default browser (or mail program for "mailto:").
// The outcome is not reported: what the browser does is its business.
void open(const QUrl &url);

void setTestMode(bool enabled);
QList<QUrl> opened();
void clearOpened();

} // namespace Browser
