#pragma once

#include <QFont>
#include <QLabel>
#include <QPalette>

// Makes a label one for texts that may come from files or the network: always plain text,
// never markup, black on the window's background, with its own font size.
inline void setUpPlainLabel(QLabel *label, const QString &objectName, Qt::Alignment alignment, const QFont &font)
{
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment);
    label->setWordWrap(false);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
}

// A new such label.
inline QLabel *makePlainLabel(QWidget *parent, const QString &objectName, const QString &text, Qt::Alignment alignment,
                              const QFont &font)
{
    auto *label = new QLabel(text, parent);
    setUpPlainLabel(label, objectName, alignment, font);
    return label;
}
