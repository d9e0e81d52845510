#include "platform/Browser.h"
#include "ui/settings/WindowUeber.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>

// The About window holds everything it shows, one control below the other, the texts at the
// size they need and the "Gebaut mit C++ und Qt" badge clear of the bottom edge: at the
// screen's usual 96 dots per inch, and where the texts are larger while pictures and fields
// keep their pixels (the same test runs as test_aboutwindow_large_fonts on a screen of 144 dots
// per inch that Qt does not scale).
class TestAboutWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Browser::setTestMode(true);
        // The screen this run is meant for (PS_SCREEN_DPI, set by the test's registration).
        const QByteArray dpi = qgetenv("PS_SCREEN_DPI");
        if (!dpi.isEmpty())
            QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()), dpi.toInt());
    }

    void everythingFits()
    {
        WindowUeber *w = WindowUeber::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->width() >= 320);
        QVERIFY(w->height() >= 360);
        const QRect inside = w->rect();
        // Top to bottom; the author's name shares the mail link's line.
        const char *const stacked[] = {"Canvas1",        "StaticTextProgName", "StaticTextVersion", "StaticTextEmail",
                                       "StaticTextHome", "EditField1",         "Rectangle1"};
        int above = -1;
        for (const char *name : stacked) {
            auto *c = w->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY2(c, name);
            const QRect place(c->mapTo(w, QPoint(0, 0)), c->size());
            QVERIFY2(inside.contains(place), name);
            QVERIFY2(place.top() > above, name);
            above = place.bottom();
        }
        for (QLabel *label : w->findChildren<QLabel *>()) {
            const QString name = label->objectName();
            QVERIFY2(inside.contains(QRect(label->mapTo(w, QPoint(0, 0)), label->size())), qPrintable(name));
            if (label->text().isEmpty())
                continue;
            QVERIFY2(label->height() >= label->sizeHint().height(), qPrintable(name));
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(name));
        }
        auto *author = w->findChild<QLabel *>(QStringLiteral("StaticTextCopyRight"));
        QVERIFY(author);
        QCOMPARE(author->y(), w->StaticTextEmail->y());
        QCOMPARE(author->geometry().right() + 1 + 5, w->StaticTextEmail->x());
        // The badge stands clear of the window's edges, its whole frame inside.
        const QRect badge = w->Rectangle1->geometry();
        QCOMPARE(badge.size(), QSize(220, 36));
        QVERIFY(inside.bottom() - badge.bottom() >= 6);
        QVERIFY(badge.left() >= 6 && inside.right() - badge.right() >= 6);
        QCOMPARE(w->EditField1->height(), 90);
        QVERIFY(w->EditField1->width() >= 300);
        w->close();
    }
};

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
