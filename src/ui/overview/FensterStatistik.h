#pragma once

#include "ui/common/SingleWindow.h"
#include "ui/overview/StatisticsTexts.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;

// The network statistics window: the state of this instance's multicast exchange (connection,
// traffic counters, record layouts), refreshed twice a second while it is open, and the button
// that empties the all-clients table and asks every instance to return to the newest layout.
class FensterStatistik : public QWidget, public SingleWindow<FensterStatistik>
{
    Q_OBJECT
public:
    // The open window, or a new one (centred, on the first tab, shown).
    static FensterStatistik *instance();

    ~FensterStatistik() override;

    QTabWidget *TabPanel1 = nullptr;
    QLabel *StaticTextDescriptions = nullptr;
    QLabel *StaticTextSocketStatus = nullptr;
    QLabel *StaticTextConnectionStatus = nullptr;
    QLabel *StaticTextConnection = nullptr;
    QLabel *StaticTextDescriptionProtoDetails = nullptr;
    QLabel *StaticTextProtoDetails = nullptr;
    QTimer *TimerReadStatus = nullptr;
    QPushButton *PushButton1 = nullptr;

    // Fills the value label of the visible tab and redraws the window.
    void PrintInfos();
    void TabPanel1_Change() { PrintInfos(); }
    void TimerReadStatus_Action() { PrintInfos(); }
    // "Alle Clients rücksetzen".
    void PushButton1_Action();
    void Event_EnableMenuItems();
    bool _DateiSchliessen_Action();

    // The counters as they are now: the exchange socket's, the run's and the computer name.
    static StatisticsTexts::Snapshot takeSnapshot();
    // Seam for tests: where the window takes its snapshot from (empty function: the socket).
    static void setSnapshotSourceForTest(std::function<StatisticsTexts::Snapshot()> source);

protected:
    explicit FensterStatistik(QWidget *parent = nullptr);
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateControls();
    void AddMenuHandlers();
    void Event_Open();
    void Event_Close();
    void placeControls();
};
