#include "ui/common/MessageBoxWidgets.h"
#include "platform/MessageBox.h"

#include <QMessageBox>
#include <QPointer>

namespace {
QMessageBox::StandardButton toQt(MessageBox::Button b)
{
    switch (b) {
    case MessageBox::Button::Ok:
        return QMessageBox::Ok;
    case MessageBox::Button::Cancel:
        return QMessageBox::Cancel;
    case MessageBox::Button::Yes:
        return QMessageBox::Yes;
    case MessageBox::Button::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// The boxes open now (nested when one box's loop lets another open), with their default answers.
struct OpenBox
{
    QPointer<QMessageBox> box;
    QMessageBox::StandardButton defaultAnswer;
};
QList<OpenBox> &openBoxes()
{
    static QList<OpenBox> boxes;
    return boxes;
}

} // namespace

void installWidgetMessageBoxBackend()
{
    MessageBox::setCloseOpenBoxes([] {
        // Innermost first: each box's loop returns as if its default button had been chosen.
        const QList<OpenBox> boxes = openBoxes();
        for (auto it = boxes.crbegin(); it != boxes.crend(); ++it)
            if (it->box)
                it->box->done(it->defaultAnswer);
    });
    MessageBox::setBackend([](const MessageBox::Request &r) {
        QMessageBox box;
        box.setTextFormat(Qt::PlainText);
        // The text can be selected and copied (an address that could not be opened, a path),
        // whichever style draws the box: some make a box's text selectable, others do not.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        box.setText(r.text);
        box.setInformativeText(r.informativeText);
        box.setWindowTitle(r.title.isEmpty() ? QStringLiteral("ProteinSentinel") : r.title);
        switch (r.icon) {
        case MessageBox::Icon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MessageBox::Icon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageBox::Icon::Caution:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageBox::Icon::Stop:
            box.setIcon(QMessageBox::Critical);
            break;
        }
        QMessageBox::StandardButtons buttons;
        for (auto b : r.buttons)
            buttons |= toQt(b);
        box.setStandardButtons(buttons);
        box.setDefaultButton(toQt(r.defaultButton));
        openBoxes().append({&box, toQt(r.defaultButton)});
        const int answer = box.exec();
        openBoxes().removeIf([&box](const OpenBox &open) { return open.box == &box || !open.box; });
        for (auto b : r.buttons)
            if (answer == toQt(b))
                return b;
        return r.defaultButton;
    });
}
