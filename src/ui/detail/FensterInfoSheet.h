#pragma once

#include <QWidget>

// The information sheet of one client. (Its fields and buttons come with the detail
// windows; this shell keeps the single instance and the window flag.)
class FensterInfoSheet : public QWidget
{
    Q_OBJECT
public:
    // The open sheet, or a new one (opened visible).
    static FensterInfoSheet *instance();
    // The open sheet, or nullptr; never creates one.
    static FensterInfoSheet *ifOpen();

    // The FoldingClientArray row the sheet shows.
    int ArrayLine = -1;

    // Fills the fields again from row ArrayLine.
    void Update_InfoFields();

protected:
    explicit FensterInfoSheet(QWidget *parent = nullptr);
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
};
