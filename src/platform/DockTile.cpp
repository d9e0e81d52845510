/*
 * Keeps one shared tile image beside the plain icon and emits changed whenever the shown image is
 * set.
 */
#include "platform/DockTile.h"

#include <QPixmap>

DockTile &DockTile::instance()
{
    static DockTile tile;
    return tile;
}

void DockTile::setPlainImage(const QImage &image)
{
    // Compared before the replacement: only a tile still showing the plain icon follows the new
    // one.
    const bool showingPlain = m_current == m_plain;
    m_plain = image;
    if (showingPlain)
        setImage(image);
}

void DockTile::setImage(const QImage &image)
{
    m_current = image;
    Q_EMIT changed(currentIcon());
}

void DockTile::restore()
{
    setImage(m_plain);
}

QIcon DockTile::currentIcon() const
{
    if (m_current.isNull())
        return {};
    return QIcon(QPixmap::fromImage(m_current));
}
