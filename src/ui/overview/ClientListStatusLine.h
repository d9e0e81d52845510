#pragma once

#include <QLabel>

// The status line under the main list: one line of plain text, centred, cut at the end
// with "..." when it is wider than the line.
class ClientListStatusLine : public QLabel
{
    Q_OBJECT
public:
    explicit ClientListStatusLine(QWidget *parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The text as last cut, and what it was cut for.
    mutable QString m_shown, m_shownFrom;
    mutable int m_shownWidth = -1;
    mutable QFont m_shownFont;
};
