/*
 * Escapes the text into a pre-wrapped HTML paragraph; empty text stays empty, without markup.
 */
#include "screen/PlainText.h"

namespace PlainText {

QString toolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace PlainText
