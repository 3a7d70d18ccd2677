#include "textappender.h"

#include "textsink.h"

#include <cstring>
#include <limits>

namespace {

// A text kept for the next appender of its own on the same thread.
thread_local QString t_recycled;
// Larger texts (a photo) are freed rather than kept.
constexpr int kMaxRecycled = 1 << 14;

} // namespace

TextAppender::TextAppender(qsizetype room)
    : m_text(m_own)
    , m_room(room)
{
}

TextAppender::TextAppender(QString &text, qsizetype room)
    : m_text(text)
    , m_start(text.size())
    , m_room(room)
{
}

TextAppender::~TextAppender()
{
    if (&m_text != &m_own && m_out)
        m_text.resize(int(m_out - reinterpret_cast<const char16_t *>(m_text.constData())));
}

TextAppender &TextAppender::operator<<(QStringView text)
{
    // A null text has no units to copy, not even none.
    if (text.isEmpty())
        return *this;
    std::memcpy(room(text.size()), text.data(), size_t(text.size()) * sizeof(char16_t));
    m_out += text.size();
    return *this;
}

TextAppender &TextAppender::operator<<(qint64 number)
{
    DecimalDigits digits;
    return *this << spellDecimal(number, digits);
}

QString TextAppender::take()
{
    if (!m_out)
        return QString();
    m_text.resize(int(m_out - reinterpret_cast<const char16_t *>(m_text.constData())));
    m_out = m_limit = nullptr;
    return std::move(m_text);
}

void TextAppender::recycle(QString &&text)
{
    if (text.isDetached() && text.capacity() <= kMaxRecycled)
        t_recycled.swap(text);
}

void TextAppender::releaseRecycled()
{
    t_recycled = QString();
}

void TextAppender::grow(qsizetype units)
{
    const bool own = &m_text == &m_own;
    if (own && !m_out && !t_recycled.isNull())
        m_text.swap(t_recycled);
    const qsizetype used = m_out ? m_out - reinterpret_cast<const char16_t *>(m_text.constData())
                                 : (own ? 0 : m_start);
    // Past what a QString holds, as Qt's own appending does.
    if (units > std::numeric_limits<int>::max() - 1 - used)
        qBadAlloc();
    // A text that grows takes twice its room; a first piece takes all a recycled string has.
    const qsizetype grown = m_out ? 2 * qsizetype(m_text.size())
                                  : qMax(qsizetype(m_text.capacity()), used + m_room);
    const qsizetype size =
        qMin(qMax(used + units, grown), qsizetype(std::numeric_limits<int>::max() - 1));
    m_text.resize(int(size));
    auto *start = reinterpret_cast<char16_t *>(m_text.data());
    m_out = start + used;
    m_limit = start + size;
}
