#pragma once

#include <QString>
#include <QStringView>

// Record texts as cells of the tab-separated documents.
class CsvText
{
public:
    // Appends Utils::csvEncode (text), a cell in Dialects::csvCell, to out in one pass: the text
    // as it is, or enclosed in quotes with its quotes doubled when it holds a comma, a quote,
    // a tab or a line break.
    static void appendEncoded(QString &out, QStringView text);
};
