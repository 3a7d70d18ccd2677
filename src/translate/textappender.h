#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstring>

// Appends the many short pieces of a row through room made once: one size change before and
// one after, instead of a call and a capacity check per piece. The room given must hold every
// piece put; HtmlText::longestEncoded bounds an encoded text.
class TextAppender
{
public:
    TextAppender(QString &text, qsizetype room);
    // The text ends after the last piece put.
    ~TextAppender();
    TextAppender(const TextAppender &) = delete;
    TextAppender &operator=(const TextAppender &) = delete;

    template <std::size_t N>
    void put(const char (&latin1)[N])
    {
        for (std::size_t i = 0; i + 1 < N; ++i)
            m_at[i] = QLatin1Char(latin1[i]);
        m_at += N - 1;
    }
    void put(QLatin1String latin1)
    {
        for (int i = 0; i < latin1.size(); ++i)
            m_at[i] = QLatin1Char(latin1.data()[i]);
        m_at += latin1.size();
    }
    void put(QStringView text)
    {
        // A null text has no units to copy, not even none.
        if (text.isEmpty())
            return;
        std::memcpy(static_cast<void *>(m_at), text.data(), size_t(text.size()) * sizeof(QChar));
        m_at += text.size();
    }
    // The text encoded as Utils::htmlEncode encodes it.
    void putEncoded(QStringView text);
    // The text encoded as HtmlText::attribute encodes it.
    void putAttribute(QStringView text);

private:
    QString &m_text;
    QChar *m_at = nullptr;
    QChar *m_end = nullptr;
};
