#include "csvtext.h"

#include "unitscan.h"

void CsvText::appendEncoded(QString &out, QStringView text)
{
    const QChar *units = text.data();
    const qsizetype size = text.size();
    // A tab, a line break, a quote or a comma makes the cell quoted.
    if (UnitScan::nextOf<'\t', '\n', '\r', '"', ','>(units, 0, size) == size) {
        out.append(units, int(size));
        return;
    }
    out += QLatin1Char('"');
    // Each run ends with a quote, which then starts the next run: written twice.
    qsizetype run = 0;
    for (qsizetype quote = UnitScan::nextOf<'"'>(units, 0, size); quote < size;
         quote = UnitScan::nextOf<'"'>(units, quote + 1, size)) {
        out.append(units + run, int(quote + 1 - run));
        run = quote;
    }
    out.append(units + run, int(size - run));
    out += QLatin1Char('"');
}
