#pragma once

#include <QString>
#include <QStringView>

// Record texts placed inside a page's attribute values, whichever quote encloses them.
class HtmlText
{
public:
    static QString attribute(const QString &text);

    // Appends text to out encoded as Utils::htmlEncode encodes it, in one pass.
    static void appendEncoded(QString &out, QStringView text);
};
