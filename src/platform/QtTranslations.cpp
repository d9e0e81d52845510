/*
 * Loads Qt's German qtbase translation, from the given folder or Qt's own translations path, and
 * installs it on the running application in place of the one an earlier call installed.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <memory>

namespace QtTranslations {

bool install(const QString &folder)
{
    static QPointer<QTranslator> installed;
    auto *app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto translator = std::make_unique<QTranslator>(app);
    if (!translator->load(QStringLiteral("qtbase_de"), from))
        return false;
    // A failed load returns above and leaves the earlier translator installed.
    delete installed.data();
    installed = translator.release();
    return QCoreApplication::installTranslator(installed);
}

} // namespace QtTranslations
