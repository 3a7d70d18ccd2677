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

void HtmlText::appendEncoded(QString &out, QStringView text)
{
    const QChar *units = text.data();
    const qsizetype size = text.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < size; ++i) {
        QLatin1String entity;
        switch (units[i].unicode()) {
        case '&': entity = QLatin1String("&amp;"); break;
        case '<': entity = QLatin1String("&lt;"); break;
        case '>': entity = QLatin1String("&gt;"); break;
        case '"': entity = QLatin1String("&quot;"); break;
        default: continue;
        }
        out.append(units + run, int(i - run));
        out += entity;
        run = i + 1;
    }
    out.append(units + run, int(size - run));
}
