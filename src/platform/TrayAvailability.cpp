#include "platform/TrayAvailability.h"

#include <QGuiApplication>
#include <QObject>
#include <QPointer>

namespace TrayAvailability {
namespace {

std::function<bool()> &probe()
{
    static std::function<bool()> p;
    return p;
}

std::optional<bool> &fixed()
{
    static std::optional<bool> f;
    return f;
}

// Says when the tray may have changed: relays the X11 platform's signal for its tray
// manager window (a platform without it, such as offscreen or Wayland, never says so).
class Notifier : public QObject
{
    Q_OBJECT
public:
    explicit Notifier(QObject *parent) : QObject(parent)
    {
        // The platform's native interface is a QObject (its class, QPlatformNativeInterface,
        // derives from QObject alone, but is not in Qt's public headers).
        auto *native = reinterpret_cast<QObject *>(QGuiApplication::platformNativeInterface());
        if (native && native->metaObject()->indexOfSignal("systemTrayWindowChanged(QScreen*)") >= 0)
            connect(native, SIGNAL(systemTrayWindowChanged(QScreen *)), this, SIGNAL(changed()));
    }

Q_SIGNALS:
    void changed();
};

QPointer<Notifier> &notifier()
{
    static QPointer<Notifier> n;
    return n;
}

} // namespace

bool isAvailable()
{
    if (fixed())
        return *fixed();
    return probe() && probe()();
}

void setProbe(std::function<bool()> p)
{
    probe() = std::move(p);
}

void watch(QObject *context, std::function<void()> onChange)
{
    if (!qGuiApp)
        return;
    if (!notifier())
        notifier() = new Notifier(qGuiApp);
    QObject::connect(notifier(), &Notifier::changed, context, std::move(onChange));
}

void setForTest(std::optional<bool> available)
{
    fixed() = available;
    if (notifier())
        Q_EMIT notifier()->changed();
}

} // namespace TrayAvailability

#include "TrayAvailability.moc"
