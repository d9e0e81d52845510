/*
 * The statistics window, reached through instance() or ifOpen(); its constructor is protected.
 */
#pragma once

#include <QWidget>

// The network statistics window.
class FensterStatistik : public QWidget
{
    Q_OBJECT
public:
    static FensterStatistik *instance();
    static FensterStatistik *ifOpen();

protected:
    explicit FensterStatistik(QWidget *parent = nullptr);
};
