/*
 * Grows the caller's string by the whole room, lets the puts write through a raw pointer into it,
 * and cuts it to the last unit written on destruction; until then nothing else may resize the
 * string.
 */
#include "textappender.h"

#include "htmltext.h"

#include <limits>

TextAppender::TextAppender(QString &text, qsizetype room)
    : m_text(text)
{
    const int start = text.size();
    // Past what a QString holds, as Qt's own appending does.
    if (room < 0 || room > std::numeric_limits<int>::max() - 1 - start)
        qBadAlloc();
    text.resize(int(start + room));
    m_at = text.data() + start;
    m_end = m_at + room;
}

TextAppender::~TextAppender()
{
    Q_ASSERT(m_at <= m_end);
    m_text.resize(int(m_at - m_text.constData()));
}

void TextAppender::putEncoded(QStringView text)
{
    m_at = HtmlText::encodeInto(m_at, text);
}

void TextAppender::putAttribute(QStringView text)
{
    m_at = HtmlText::attributeInto(m_at, text);
}
