/*
 * Shows a directory-only Qt file dialog with the caller's prompt, button labels and start folder,
 * and returns the chosen folder's absolute path or an empty string. One shared State switches
 * choose() into test mode, where each request is recorded and answered from a queue that
 * setNextAnswer fills.
 */
#include "ui/common/FolderDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {

struct State
{
    bool testMode = false;
    QList<QString> answers;
    QList<FolderDialog::Request> shown;
};

State &state()
{
    // Built on first use and shared by every function here.
    static State s;
    return s;
}

} // namespace

namespace FolderDialog {

QString choose(QWidget *parent, const Request &request)
{
    State &s = state();
    if (s.testMode) {
        s.shown.append(request);
        // Answers are used in the order they were queued: after queuing "a" and "b", calls return
        // "a", "b", then empty (a cancel).
        return s.answers.isEmpty() ? QString() : s.answers.takeFirst();
    }
    QFileDialog dialog(parent, request.prompt, request.initialFolder);
    dialog.setFileMode(QFileDialog::Directory);
    // Qt's own dialog, so that the button texts are ours on every desktop.
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::Accept, request.acceptLabel);
    dialog.setLabelText(QFileDialog::Reject, request.cancelLabel);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Suchen in:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Verzeichnis:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Dateityp:"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    // The first selected entry is made absolute. An empty selection also yields an empty string.
    return chosen.isEmpty() ? QString() : QFileInfo(chosen.constFirst()).absoluteFilePath();
}

void setTestMode(bool enabled)
{
    // Switching either way drops the queued answers and recorded requests, so each test starts
    // empty.
    state().testMode = enabled;
    state().answers.clear();
    state().shown.clear();
}

void setNextAnswer(const QString &folder)
{
    state().answers.append(folder);
}

QList<Request> shown()
{
    return state().shown;
}

void clearShown()
{
    state().shown.clear();
}

} // namespace FolderDialog
