#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <algorithm>

// Controls the settings pages place at fixed positions, as their layouts give them.
namespace PlacedControls {

// A plain-text label at its place.
inline QLabel *label(QWidget *parent, const char *name, const QString &text, const QRect &geometry,
                     Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromUtf8(name));
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(alignment);
    l->setGeometry(geometry);
    return l;
}

// A push button at its place; a style that needs more height keeps the button's vertical
// centre. Return and Enter press it while it has the keys, as in a dialog (its auto-default,
// which a button outside a dialog does not have by itself).
inline QPushButton *button(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(true);
    const int h = std::max(geometry.height(), b->sizeHint().height());
    b->setGeometry(geometry.x(), geometry.y() - (h - geometry.height()) / 2, geometry.width(), h);
    return b;
}

} // namespace PlacedControls
