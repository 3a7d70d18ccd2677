/*
 * Escapes text for a page by passing it through one of two compile-time dialects, into a returned
 * string or onto the end of an existing one.
 */
#include "htmltext.h"

#include "textappender.h"

QString HtmlText::attribute(const QString &text)
{
    return TextAppender::escape<Dialects::htmlAttribute>(text);
}

QString HtmlText::encoded(const QString &text)
{
    return TextAppender::escape<Dialects::htmlText>(text);
}

void HtmlText::appendEncoded(QString &out, QStringView text)
{
    TextAppender(out).escaped<Dialects::htmlText>(text);
}

void HtmlText::appendAttribute(QString &out, QStringView text)
{
    TextAppender(out).escaped<Dialects::htmlAttribute>(text);
}
