#pragma once

#include "ui/common/SingleWindow.h"
#include <QWidget>

class QLabel;
class QPlainTextEdit;

// The About window: the program's icon and name, the version, the author with a mail
// link, a link to the program's web site, the credits and the build tool's logo.
class WindowUeber : public QWidget, public SingleWindow<WindowUeber>
{
    Q_OBJECT
public:
    // The open About window, or a new one (opened visible, centred).
    static WindowUeber *instance();

    ~WindowUeber() override;

    // The three lines of the version label.
    static QString versionText();
    // The credits text.
    static QString creditsText();

    QLabel *StaticTextVersion = nullptr;
    QLabel *StaticTextEmail = nullptr;
    QLabel *StaticTextHome = nullptr;
    QPlainTextEdit *EditField1 = nullptr;
    QWidget *Rectangle1 = nullptr;

protected:
    explicit WindowUeber(QWidget *parent = nullptr);
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
