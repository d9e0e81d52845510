#include "platform/MessageBox.h"
#include "platform/QtTranslations.h"
#include "ui/common/FolderDialog.h"
#include "ui/common/MessageBoxWidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// The real message box of the program: a quit closes an open box as if its default button had
// been chosen, and no later box is shown until the quit state is lifted. Qt's dialogs (the
// box's buttons, the folder dialog) speak German as the program starts them.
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

    // Without Qt's translations the start goes on silently, in English; with them (as the
    // set-up installs them) the buttons and the folder dialog's headings are German.
    void qtDialogsSpeakGerman()
    {
        QTemporaryDir empty;
        static QStringList said;
        const QtMessageHandler before =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { said << m; });
        const bool found = QtTranslations::install(empty.path());
        qInstallMessageHandler(before);
        QVERIFY(!found);
        QCOMPARE(said, QStringList());
        QCOMPARE(QCoreApplication::translate("QFileSystemModel", "Size"), QString("Size"));
        QVERIFY2(QtTranslations::install(), "qtbase_de.qm missing: scripts/setup.sh installs qt6-translations-l10n");

        QStringList buttons;
        QTimer::singleShot(0, this, [&buttons] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                    for (QAbstractButton *b : box->buttons())
                        buttons << b->text();
            MessageBox::setAnswerAllWithDefault(true);
        });
        MessageBox::show(question());
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"&Ja", "&Nein"}));

        QStringList headings;
        QString fileType;
        QTimer::singleShot(0, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                const QAbstractItemModel *model = dialog->findChild<QTreeView *>("treeView")->model();
                for (int c = 0; c < model->columnCount(); ++c)
                    headings << model->headerData(c, Qt::Horizontal).toString();
                fileType = dialog->findChild<QComboBox *>("fileTypeCombo")->currentText();
                dialog->reject();
            }
        });
        FolderDialog::choose(nullptr, {"Ordner wählen", "Wählen", "Abbrechen", empty.path()});
        QCOMPARE(headings, (QStringList{"Name", "Größe", "Typ", "Änderungsdatum"}));
        QCOMPARE(fileType, QString("Verzeichnisse"));
    }

    // A box's text can be selected (to copy an address that could not be opened) whichever
    // style draws it, also one that would not allow it by itself; it stays plain text.
    void textCanBeSelected()
    {
        const QString styleBefore = QApplication::style()->name();
        QStyle *plain = QStyleFactory::create(QStringLiteral("Windows"));
        QVERIFY(plain);
        QApplication::setStyle(plain);
        QLabel probe;
        const bool styleSelects = Qt::TextInteractionFlags(QApplication::style()->styleHint(
                                      QStyle::SH_MessageBox_TextInteractionFlags, nullptr, &probe)) &
                                  Qt::TextSelectableByMouse;

        Qt::TextInteractionFlags flags;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                        flags = label->textInteractionFlags();
                        text = label->text();
                        format = label->textFormat();
                    }
            MessageBox::setAnswerAllWithDefault(true);
        });
        const QString message = QStringLiteral("Die Adresse:\n\nhttps://example.org/?u=<b>x</b>\n\nBitte kopieren.");
        MessageBox::showCaution(message);
        QApplication::setStyle(styleBefore);
        QVERIFY(!styleSelects);
        QVERIFY(flags.testFlag(Qt::TextSelectableByMouse));
        QCOMPARE(text, message);
        QCOMPARE(format, Qt::PlainText);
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
