#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringView>

// Builds the lines of one property row in one string. Each piece makes sure of its room and is
// then copied unit by unit, without a call into QString for every piece.
class VCardLines
{
public:
    // Which units a text written with escapes gets a backslash for.
    enum Escapes {
        LineBreaks,              // LF, CR LF or a lone CR as backslash-n
        Separators,              // line breaks, and semicolons and commas after a backslash
        SeparatorsAndBackslashes // all of that, and backslashes doubled
    };

    // room: what the row will likely take, so that it is built without growing.
    explicit VCardLines(qsizetype room = 64)
        : m_room(room)
    {
    }

    // ASCII text, as it is.
    VCardLines &operator<<(QLatin1String word)
    {
        makeRoom(word.size());
        for (const char c : word)
            *m_out++ = char16_t(uchar(c));
        return *this;
    }
    // One ASCII character.
    VCardLines &operator<<(char c)
    {
        makeRoom(1);
        *m_out++ = char16_t(uchar(c));
        return *this;
    }
    VCardLines &operator<<(QStringView text);
    VCardLines &operator<<(const QString &text) { return *this << QStringView(text); }
    // Decimal digits in ASCII, whatever the locale.
    VCardLines &operator<<(qint64 number);
    VCardLines &operator<<(int number) { return *this << qint64(number); }

    void escaped(QStringView text, Escapes escapes);

    // The lines built so far; a null string when nothing was written.
    QString take();

    // Gives a row's string back once its text is written: the next row is built in it, so a
    // long export does not allocate a string per row.
    static void recycle(QString &&lines);
    // Frees the string kept for the next row.
    static void releaseRecycled();

private:
    void makeRoom(qsizetype units)
    {
        if (m_limit - m_out < units)
            grow(units);
    }
    void grow(qsizetype units);

    QString m_text;
    char16_t *m_out = nullptr;
    char16_t *m_limit = nullptr;
    qsizetype m_room;
};
