#pragma once

#include <QString>

// Tooltips of the program's own explanatory texts. A plain-text tooltip is shown on one
// line however long it is; the wrapped form is the same text, escaped, as a paragraph that
// the tooltip breaks into lines of a readable width.
namespace ToolTipText {

QString wrapped(const QString &plainText);

} // namespace ToolTipText
