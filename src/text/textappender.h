#pragma once

#include "dialect.h"

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <cstddef>

// Builds text from many short pieces in one string: each piece makes sure of its room, the
// string growing as needed, and is then copied unit by unit without a call into QString.
// Nothing is ever written past the string's end, whatever room was guessed.
class TextAppender
{
public:
    // Builds a text of its own, handed over by take(); room is what it will likely take.
    explicit TextAppender(qsizetype room = 64);
    // Appends to `text`, which ends after the last piece once the appender is gone.
    explicit TextAppender(QString &text, qsizetype room = 0);
    ~TextAppender();
    TextAppender(const TextAppender &) = delete;
    TextAppender &operator=(const TextAppender &) = delete;

    // ASCII text, as it is.
    template <std::size_t N>
    TextAppender &operator<<(const char (&latin1)[N])
    {
        return *this << QLatin1String(latin1, int(N - 1));
    }
    TextAppender &operator<<(QLatin1String latin1)
    {
        char16_t *out = room(latin1.size());
        for (const char c : latin1)
            *out++ = char16_t(uchar(c));
        m_out = out;
        return *this;
    }
    // One ASCII character.
    TextAppender &operator<<(char c)
    {
        *room(1) = char16_t(uchar(c));
        ++m_out;
        return *this;
    }
    TextAppender &operator<<(QStringView text);
    TextAppender &operator<<(const QString &text) { return *this << QStringView(text); }
    // Decimal digits in ASCII, whatever the locale.
    TextAppender &operator<<(qint64 number);
    TextAppender &operator<<(int number) { return *this << qint64(number); }

    // The text written in dialect D.
    template <const Dialect &D>
    TextAppender &escaped(QStringView text)
    {
        if (!text.isEmpty() || D.quoting == Dialect::Quoted)
            m_out = DialectScan::into<D>(room(D.room(text.size())),
                                         reinterpret_cast<const char16_t *>(text.data()),
                                         text.size());
        return *this;
    }
    // The text in dialect D; a text D leaves as it is comes back shared, without a copy.
    template <const Dialect &D>
    static QString escape(const QString &text)
    {
        // Most cells of a wide layout are empty: only an always-quoted dialect changes those.
        if (text.isEmpty() && D.quoting != Dialect::Quoted)
            return text;
        if (!DialectScan::changes<D>(reinterpret_cast<const char16_t *>(text.constData()),
                                     text.size()))
            return text;
        // Built in a string of its own: the string kept for the next row stays for that row.
        QString escaped;
        TextAppender(escaped, D.room(text.size())).escaped<D>(text);
        return escaped;
    }

    // What was built so far; a null string when nothing was. Only for an appender of its own.
    QString take();

    // Gives a text built by an appender of its own back once it is written: the next one is
    // built in it, so a long export does not allocate a string per row.
    static void recycle(QString &&text);
    // Frees the string kept for the next text.
    static void releaseRecycled();

private:
    // Room for `units` more at the end, the string growing when it has less.
    char16_t *room(qsizetype units)
    {
        if (m_limit - m_out < units)
            grow(units);
        return m_out;
    }
    void grow(qsizetype units);

    QString m_own;
    QString &m_text;
    // Where the pieces begin: the end of the text an appender was given.
    qsizetype m_start = 0;
    char16_t *m_out = nullptr;
    char16_t *m_limit = nullptr;
    qsizetype m_room;
};
