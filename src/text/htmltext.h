#pragma once

#include <QString>
#include <QStringView>

// Record texts placed in a page: element content in Dialects::htmlText (the entities of
// Utils::htmlEncode: & < > "), attribute values in Dialects::htmlAttribute (the apostrophe
// as well, whichever quote encloses them).
class HtmlText
{
public:
    // The document type every page starts with.
    static constexpr const char *documentType =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";

    static QString attribute(const QString &text);
    // Utils::htmlEncode (text); a text with nothing to encode is handed back without a copy.
    static QString encoded(const QString &text);

    // Appends text to out encoded as Utils::htmlEncode encodes it, in one pass.
    static void appendEncoded(QString &out, QStringView text);
    // Appends text to out encoded as attribute encodes it, in one pass.
    static void appendAttribute(QString &out, QStringView text);
};
