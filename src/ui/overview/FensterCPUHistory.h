#pragma once

#include "ui/common/SingleWindow.h"
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QPainter;

// The drawer of the main window with the graph of this computer's processor usage
// (CPUUsageHistory, one point per 5 minutes) and the length of the recorded period.
// Its opener (the main window's disclosure triangle) hands it the place to open in, below the
// list; without one it is a small window of its own. It knows nothing of the main window.
class FensterCPUHistory : public QWidget, public SingleWindow<FensterCPUHistory>
{
    Q_OBJECT
public:
    // Opens the drawer inside `host` (its layout takes it; nullptr: a window of its own); the
    // open one when there is one.
    static FensterCPUHistory *openIn(QWidget *host);

    ~FensterCPUHistory() override;

    // Repaints the graph (new history points arrived).
    void refreshGraph();

    // Draws the graph of `history` into a canvas of width x height pixels. Returns the
    // recorded period for the time label ("1,08 h"), or an empty text when there are
    // fewer than two points (the label then keeps its text).
    static QString drawGraph(QPainter &g, int width, int height, const QList<qint32> &history);

    QWidget *Canvas_CPU = nullptr;
    QLabel *StaticText_Time = nullptr;
    QLabel *StaticText_CPU100 = nullptr;
    QLabel *StaticText_CPU0 = nullptr;

    static constexpr int DrawerWidth = 518;
    static constexpr int DrawerHeight = 194;

protected:
    explicit FensterCPUHistory(QWidget *parent = nullptr);
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QSize sizeHint() const override;

private:
    void Event_Close();
    bool m_closed = false;
};
