#include "csvtext.h"

#include "textappender.h"

void CsvText::appendEncoded(QString &out, QStringView text)
{
    // Most cells are written as they are: one scan and one copy, no appender around them.
    if (!DialectScan::changes<Dialects::csvCell>(reinterpret_cast<const char16_t *>(text.data()),
                                                 text.size())) {
        out.append(text.data(), int(text.size()));
        return;
    }
    TextAppender(out).escaped<Dialects::csvCell>(text);
}
