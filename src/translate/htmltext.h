#pragma once

#include <QString>

// Record texts placed inside a page's attribute values, whichever quote encloses them.
class HtmlText
{
public:
    static QString attribute(const QString &text);
};
