#include "ui/common/MessageBoxWidgets.h"
#include "platform/MessageBox.h"

#include <QMessageBox>

namespace {
QMessageBox::StandardButton toQt(MessageBox::Button b)
{
    switch (b) {
    case MessageBox::Button::Ok: return QMessageBox::Ok;
    case MessageBox::Button::Cancel: return QMessageBox::Cancel;
    case MessageBox::Button::Yes: return QMessageBox::Yes;
    case MessageBox::Button::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}
} // namespace

void installWidgetMessageBoxBackend()
{
    MessageBox::setBackend([](const MessageBox::Request &r) {
        QMessageBox box;
        box.setTextFormat(Qt::PlainText);
        box.setText(r.text);
        box.setInformativeText(r.informativeText);
        box.setWindowTitle(r.title.isEmpty() ? QStringLiteral("ProteinSentinel") : r.title);
        switch (r.icon) {
        case MessageBox::Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MessageBox::Icon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageBox::Icon::Caution: box.setIcon(QMessageBox::Warning); break;
        case MessageBox::Icon::Stop: box.setIcon(QMessageBox::Critical); break;
        }
        QMessageBox::StandardButtons buttons;
        for (auto b : r.buttons)
            buttons |= toQt(b);
        box.setStandardButtons(buttons);
        box.setDefaultButton(toQt(r.defaultButton));
        const int answer = box.exec();
        for (auto b : r.buttons)
            if (answer == toQt(b))
                return b;
        return r.defaultButton;
    });
}
