#include "platform/Browser.h"

#include <QDesktopServices>

namespace {
bool g_testMode = false;
QList<QUrl> g_opened;
} // namespace

namespace Browser {

void open(const QUrl &url)
{
    if (g_testMode) {
        g_opened.append(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void setTestMode(bool enabled)
{
    g_testMode = enabled;
    g_opened.clear();
}

QList<QUrl> opened()
{
    return g_opened;
}

void clearOpened()
{
    g_opened.clear();
}

} // namespace Browser
