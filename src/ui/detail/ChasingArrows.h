#pragma once

#include <QTimer>
#include <QWidget>

// A small busy indicator: spokes that turn while the indicator is shown. Its timer runs
// only while it is visible, so a hidden indicator costs nothing.
class ChasingArrows : public QWidget
{
    Q_OBJECT
public:
    explicit ChasingArrows(QWidget *parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }
    // True while the spokes turn.
    bool isTurning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_step = 0;
};
