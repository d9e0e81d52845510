#include "app/App.h"
#include "app/DockIconRenderer.h"
#include "app/TrayIconRenderer.h"
#include "platform/DockTile.h"
#include "state/Eigenschaften.h"

#include <QGuiApplication>

// Called after every status read of a local client (machine ID and progress text): one pass
// over the progress column. A read pass that merged layout-"1.1" records draws from the
// figures kept as rows change (App::onRecordsMerged), without a pass over the table.
void App::DrawDockIcon(const QString &machineID, const QString &progressText)
{
    m_progressTally.recount(Eigenschaften.FoldingClientArray);
    drawDockIcon(machineID, progressText, m_progressTally.progress());
}

// The tile is only redrawn when the text it would show differs from the one it shows.
void App::drawDockIcon(const QString &machineID, const QString &progressText,
                       const DockIconRenderer::Progress &progress)
{
    using namespace DockIconRenderer;

    State state{Eigenschaften.DockIconLastString, Eigenschaften.DockIconClear};
    const Decision decision = decide(Eigenschaften.PrefDockMode, machineID, progressText, progress, state);
    Eigenschaften.DockIconLastString = state.lastString;
    Eigenschaften.DockIconClear = state.clear;

    DockTile &tile = DockTile::instance();
    switch (decision.action) {
    case Action::None:
        // Mode 2: the figures are the same, but other clients may hold them now (two swapped
        // their progress): the tooltip names their computers.
        if (Eigenschaften.PrefDockMode == 2 && progress.count > 0) {
            QStringList names = trayFigureNames();
            if (names != m_trayNames) {
                m_trayNames = std::move(names);
                setTrayBadge(
                    {progress.max1, TrayIconRenderer::allClientsLines(m_trayNames, allClientsOverlay(progress).texts)});
            }
        }
        break;
    case Action::Restore:
        tile.restore();
        setTrayBadge({});
        m_trayNames.clear();
        break;
    case Action::Draw:
        // Text needs the GUI; without it (a console-only run) the tile stays as it is.
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            tile.setImage(renderTile(tile.plainImage(), decision.overlay));
        // The tray shows the same progress: the tile's one value in mode 1, the highest in
        // mode 2, as whole percents; the tooltip names the client or the computers.
        if (Eigenschaften.PrefDockMode == 1) {
            setTrayBadge(TrayIconRenderer::localClientBadge(machineID, progressValue(progressText)));
        } else {
            m_trayNames = trayFigureNames();
            setTrayBadge({progress.max1, TrayIconRenderer::allClientsLines(m_trayNames, decision.overlay.texts)});
        }
        break;
    }
}

QStringList App::trayFigureNames() const
{
    QStringList names;
    for (const int row : m_progressTally.topRows())
        names.append(Eigenschaften.FoldingClientArray.cell(row, FcaComputerName));
    return names;
}
