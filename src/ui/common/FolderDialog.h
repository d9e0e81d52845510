#pragma once

#include <QList>
#include <QString>

class QWidget;

// The modal folder selection dialog goes through this seam. Tests switch on the test mode:
// nothing is shown, each request is recorded and answered with the next queued folder (an
// empty text, or no queued answer, is a cancel).
namespace FolderDialog {

struct Request
{
    QString prompt;
    QString acceptLabel;
    QString cancelLabel;
    QString initialFolder;
};

// The chosen folder's absolute path, or an empty text when the user cancelled.
QString choose(QWidget *parent, const Request &request);

void setTestMode(bool enabled);
void setNextAnswer(const QString &folder);
QList<Request> shown();
void clearShown();

} // namespace FolderDialog
