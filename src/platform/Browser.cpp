#include "platform/Browser.h"

#include "platform/MessageBox.h"

#include <QDesktopServices>

namespace {
bool g_testMode = false;
bool g_testFailure = false;
QList<QUrl> g_opened;

bool isMail(const QUrl &url)
{
    return url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0;
}
} // namespace

namespace Browser {

bool open(const QUrl &url)
{
    bool taken = false;
    if (g_testMode) {
        g_opened.append(url);
        taken = !g_testFailure;
    } else {
        // False where no browser (or mail program) could be found, and for an invalid address.
        taken = QDesktopServices::openUrl(url);
    }
    if (!taken)
        MessageBox::showCaution(unopenedMessage(url));
    return taken;
}

QString unopenedMessage(const QUrl &url)
{
    // The box shows its text as plain text: an address holding markup stays as written.
    if (isMail(url))
        return QStringLiteral("Die folgende E-Mail-Adresse konnte nicht im E-Mail-Programm geöffnet werden:\n\n%1\n\n"
                              "Sie können die Adresse hier markieren, kopieren und in Ihrem E-Mail-Programm verwenden.")
            .arg(url.path(QUrl::FullyDecoded));
    return QStringLiteral("Die folgende Adresse konnte nicht im Browser geöffnet werden:\n\n%1\n\n"
                          "Sie können die Adresse hier markieren, kopieren und selbst in einem Browser öffnen.")
        .arg(url.toString(QUrl::FullyEncoded));
}

void setTestMode(bool enabled)
{
    g_testMode = enabled;
    g_testFailure = false;
    g_opened.clear();
}

void setTestFailure(bool fails)
{
    g_testFailure = fails;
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
