#include "platform/MessageBox.h"
#include "ui/common/MessageBoxWidgets.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The real message box of the program: a quit closes an open box as if its default button had
// been chosen, and no later box is shown until the quit state is lifted.
class TestMessageBoxWidgets : public QObject
{
    Q_OBJECT
    bool m_loopRan = false;

    static MessageBox::Request question()
    {
        MessageBox::Request r;
        r.text = QStringLiteral("Weiter?");
        r.buttons = {MessageBox::Button::Yes, MessageBox::Button::No};
        r.defaultButton = MessageBox::Button::No;
        return r;
    }

private Q_SLOTS:
    void initTestCase() { installWidgetMessageBoxBackend(); }
    void cleanup() { MessageBox::setAnswerAllWithDefault(false); }

    void quitClosesOpenBoxWithItsDefault()
    {
        bool shown = false;
        QTimer::singleShot(0, this, [&shown] {
            for (QWidget *w : QApplication::topLevelWidgets())
                shown = shown || (qobject_cast<QMessageBox *>(w) && w->isVisible());
            MessageBox::setAnswerAllWithDefault(true);
        });
        QCOMPARE(MessageBox::show(question()), MessageBox::Button::No);
        QVERIFY(shown);

        // While quitting, a box is answered at once: no box, no loop of its own.
        m_loopRan = false;
        QTimer::singleShot(0, this, [this] { m_loopRan = true; });
        QCOMPARE(MessageBox::show(question()), MessageBox::Button::No);
        QVERIFY(!m_loopRan);
        QTRY_VERIFY(m_loopRan);
    }

    // A box opened from within another box's loop: both close.
    void nestedBoxesClose()
    {
        MessageBox::Button inner = MessageBox::Button::Yes;
        QTimer::singleShot(0, this, [&inner] {
            QTimer::singleShot(0, [] { MessageBox::setAnswerAllWithDefault(true); });
            inner = MessageBox::show(question());
        });
        QCOMPARE(MessageBox::show(question()), MessageBox::Button::No);
        QCOMPARE(inner, MessageBox::Button::No);
    }
};

QTEST_MAIN(TestMessageBoxWidgets)
#include "tst_messageboxwidgets.moc"
