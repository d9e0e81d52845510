#pragma once

#include <QIcon>
#include <QImage>
#include <QObject>

// The program's 128-pixel tile. Linux has no dock: windows keep the plain icon and the tray
// draws its own form of what the tile shows (app/TrayIconRenderer). DrawDockIcon paints
// onto the tile; restore() gives the plain icon.
class DockTile : public QObject
{
    Q_OBJECT
public:
    static DockTile &instance();

    // The plain program icon (set once at start-up).
    void setPlainImage(const QImage &image);
    QImage plainImage() const { return m_plain; }

    // Shows an image as the tile (overlay drawn onto the plain icon).
    void setImage(const QImage &image);
    // Back to the plain icon.
    void restore();

    QImage currentImage() const { return m_current; }
    QIcon currentIcon() const;

Q_SIGNALS:
    void changed(const QIcon &icon);

private:
    QImage m_plain;
    QImage m_current;
};
