#include "platform/GraphicalSessionGuard.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

struct HeldMessage
{
    QtMsgType type;
    QByteArray file, function, category;
    int line;
    QString text;
};

QMutex g_mutex;
QList<HeldMessage> g_held;
QtMessageHandler g_previous = nullptr;

const char *orNull(const QByteArray &bytes)
{
    return bytes.isNull() ? nullptr : bytes.constData();
}

// Passes on what was held back, in order, to the handler that is installed now.
void replayHeld()
{
    QMutexLocker lock(&g_mutex);
    const QList<HeldMessage> held = std::exchange(g_held, {});
    lock.unlock();
    for (const HeldMessage &m : held)
        qt_message_output(m.type, QMessageLogContext(orNull(m.file), m.line, orNull(m.function), orNull(m.category)),
                          m.text);
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        // Qt's words when no platform plugin could start (no display, X server gone).
        if (text.contains(QLatin1String("platform plugin"))) {
            std::fputs(GraphicalSessionGuard::Message, stderr);
            std::fflush(stderr);
            std::_Exit(GraphicalSessionGuard::ExitCode);
        }
        // Any other fatal error goes its usual way, after what was held back.
        qInstallMessageHandler(g_previous);
        replayHeld();
        qt_message_output(type, context, text);
        return;
    }
    QMutexLocker lock(&g_mutex);
    g_held.append({type, QByteArray(context.file), QByteArray(context.function), QByteArray(context.category),
                   context.line, text});
}

} // namespace

GraphicalSessionGuard::GraphicalSessionGuard()
{
    g_previous = qInstallMessageHandler(handler);
}

GraphicalSessionGuard::~GraphicalSessionGuard()
{
    qInstallMessageHandler(g_previous);
    replayHeld();
}
