#pragma once

#include <QObject>

// Sleep and wake of the computer. (Filled in by client monitoring.)
class WakeNotifierClass : public QObject
{
    Q_OBJECT
public:
    explicit WakeNotifierClass(QObject *parent = nullptr) : QObject(parent) {}
    bool Valid() const { return false; }
    void setCallEvents(bool on) { m_callEvents = on; }

private:
    bool m_callEvents = false;
};
