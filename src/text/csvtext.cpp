#include "csvtext.h"

#include "textappender.h"

void CsvText::appendEncoded(QString &out, QStringView text)
{
    TextAppender(out).escaped<Dialects::csvCell>(text);
}
