/*
 * Joins the rules in table order inside one style element; beforeClose follows them as it is,
 * unescaped, before the closing tag.
 */
#include "stylesheet.h"

QString StyleSheet::build(const Rule *rules, std::size_t count, const QString &beforeClose)
{
    QString style = QStringLiteral("<style type=\"text/css\">");
    for (std::size_t i = 0; i < count; ++i) {
        style += QLatin1String(rules[i].selector) + QLatin1Char('{')
            + QLatin1String(rules[i].declarations) + QLatin1Char('}');
    }
    return style + beforeClose + QStringLiteral("</style>");
}
