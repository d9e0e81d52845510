/*
 * Turns plain text into one HTML-escaped paragraph; empty text stays empty.
 */
#include "platform/ToolTipText.h"

namespace ToolTipText {

QString wrapped(const QString &plainText)
{
    if (plainText.isEmpty())
        return {};
    return QStringLiteral("<p>") + plainText.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace ToolTipText
