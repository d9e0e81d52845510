#pragma once

#include <QWidget>

// The processor-usage graph of this computer, attached to the main window.
class FensterCPUHistory : public QWidget
{
    Q_OBJECT
public:
    static FensterCPUHistory *instance();
    static FensterCPUHistory *ifOpen();
    // Repaints the graph (new history points arrived).
    void refreshGraph();

protected:
    explicit FensterCPUHistory(QWidget *parent = nullptr);
};
