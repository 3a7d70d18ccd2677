#include "htmltext.h"

#include "frame/host/utils.h"

QString HtmlText::attribute(const QString &text)
{
    // htmlEncode covers the double quote; single-quoted attributes need the apostrophe too.
    QString encoded = Utils::htmlEncode(text);
    if (encoded.contains(QLatin1Char('\'')))
        encoded.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return encoded;
}
