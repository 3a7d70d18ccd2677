#include "csvtext.h"

namespace {

// The units that make a cell need quotes (tab, line feed, carriage return, quote, comma), one
// bit each; they all lie below 64.
constexpr quint64 kSpecial = (quint64(1) << '\t') | (quint64(1) << '\n') | (quint64(1) << '\r')
    | (quint64(1) << '"') | (quint64(1) << ',');

bool special(char16_t unit)
{
    return unit < 64 && ((kSpecial >> unit) & 1) != 0;
}

} // namespace

void CsvText::appendEncoded(QString &out, QStringView text)
{
    const QChar *units = text.data();
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && !special(units[first].unicode()))
        ++first;
    if (first == size) {
        out.append(units, int(size));
        return;
    }
    out += QLatin1Char('"');
    qsizetype run = 0;
    for (qsizetype i = first; i < size; ++i) {
        if (units[i] != QLatin1Char('"'))
            continue;
        // The run ends with the quote, which then starts the next run: written twice.
        out.append(units + run, int(i + 1 - run));
        run = i;
    }
    out.append(units + run, int(size - run));
    out += QLatin1Char('"');
}
