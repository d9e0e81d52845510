#include "platform/Browser.h"
#include "state/WebAddresses.h"
#include "ui/settings/WindowUeber.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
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

    // What the mouse reaches the keys reach: Tab comes to the mail link, the web link, the credits
    // and the badge; Return, Enter or Space on a link opens its address as a click does.
    void linksByKeys_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("key");
        QTest::addColumn<QUrl>("address");
        QTest::newRow("mail, Return") << "StaticTextEmail" << int(Qt::Key_Return) << WebAddresses::authorMail();
        QTest::newRow("mail, Space") << "StaticTextEmail" << int(Qt::Key_Space) << WebAddresses::authorMail();
        QTest::newRow("web, Return") << "StaticTextHome" << int(Qt::Key_Return) << WebAddresses::homePage();
        QTest::newRow("web, Enter") << "StaticTextHome" << int(Qt::Key_Enter) << WebAddresses::homePage();
        QTest::newRow("badge, Space") << "Rectangle1" << int(Qt::Key_Space) << WebAddresses::toolVendorPage();
    }
    void linksByKeys()
    {
        QFETCH(QString, link);
        QFETCH(int, key);
        QFETCH(QUrl, address);
        Browser::clearOpened();
        WindowUeber *w = WindowUeber::instance();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *target = w->findChild<QWidget *>(link);
        QVERIFY(target);
        QList<QWidget *> reached;
        for (int i = 0; i < 8; ++i) {
            QVERIFY(QApplication::focusWidget());
            reached << QApplication::focusWidget();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget *control : {static_cast<QWidget *>(w->StaticTextEmail), static_cast<QWidget *>(w->StaticTextHome),
                                 static_cast<QWidget *>(w->EditField1), w->Rectangle1})
            QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
        for (int i = 0; i < 8 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), target);

        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(Browser::opened(), QList<QUrl>{address});
        QVERIFY(w->isVisible());
        w->close();
    }

    // The credits scroll with the arrow and page keys once Tab has reached them, and show that
    // they have the keys: the frame in the highlight colour surrounds them, as it surrounds a list.
    void creditsScrollByKeys()
    {
        WindowUeber *w = WindowUeber::instance();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QScrollBar *bar = w->EditField1->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const QRgb highlight = w->EditField1->palette().color(QPalette::Active, QPalette::Highlight).rgb();
        auto around = [w] {
            const QImage image = w->grab().toImage();
            const QRect r = w->EditField1->geometry();
            return QList<QRgb>{image.pixel(r.left() - 1, r.center().y()), image.pixel(r.right() + 1, r.center().y()),
                               image.pixel(r.center().x(), r.top() - 1), image.pixel(r.center().x(), r.bottom() + 1)};
        };
        QVERIFY(!around().contains(highlight));
        for (int i = 0; i < 8 && QApplication::focusWidget() != w->EditField1; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->EditField1);
        QTRY_COMPARE(around(), QList<QRgb>(4, highlight));
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(w->EditField1, Qt::Key_Down);
        QVERIFY(bar->value() > 0);
        QTest::keyClick(w->EditField1, Qt::Key_Up);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(w->EditField1, Qt::Key_PageDown);
        QVERIFY(bar->value() > 0);
        QTest::keyClick(w->EditField1, Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(w->EditField1, Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        w->close();
    }
};

QTEST_MAIN(TestAboutWindow)
#include "tst_aboutwindow.moc"
