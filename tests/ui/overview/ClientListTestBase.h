#pragma once

#include "app/App.h"
#include "platform/Clock.h"
#include "state/Eigenschaften.h"
#include "ui/common/ClientListRules.h"
#include "ui/overview/ClientListController.h"
#include "ui/overview/ClientListModel.h"

#include <QAbstractItemModelTester>
#include <QObject>
#include <QTest>
#include <QWidget>
#include <memory>

// What the tests of the main list share: the program with fresh settings, a fixed clock, and a
// list in a host window whose model is checked against the model rules on every change it
// announces.
class ClientListTestBase : public QObject
{
public:
    // The fixed clock's time, in seconds of the date epoch.
    static constexpr qint64 Now = 3'900'000'000;

protected:
    std::unique_ptr<App> m_app;
    std::unique_ptr<QWidget> m_host;
    ClientListController *m_list = nullptr;

    void startProgram()
    {
        resetEigenschaften();
        m_app = std::make_unique<App>();
        Clock::setFixedNow(Now);
    }
    void stopProgram()
    {
        m_host.reset();
        m_list = nullptr;
        m_app.reset();
        Clock::setFixedNow(std::nullopt);
    }

    void makeList(int width = 520, int height = 260)
    {
        m_host = std::make_unique<QWidget>();
        m_host->resize(width, height);
        m_list = new ClientListController(m_host.get());
        new QAbstractItemModelTester(m_list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     m_list->model());
        m_list->rebuildHeader();
        m_list->rebuild();
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

    // The computer names of the list's rows, top to bottom.
    static QStringList shownNames(const ClientListModel *m)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->rows()[size_t(r)][ClientListRules::DcComputerName];
        return out;
    }
};
