#pragma once

#include <QString>
#include <QStringView>

// Record texts placed in a page: the entities of Utils::htmlEncode (& < > "), and for
// attribute values, whichever quote encloses them, the apostrophe as well.
class HtmlText
{
public:
    static QString attribute(const QString &text);
    // Utils::htmlEncode (text); a text with nothing to encode is handed back without a copy.
    static QString encoded(const QString &text);

    // Appends text to out encoded as Utils::htmlEncode encodes it, in one pass.
    static void appendEncoded(QString &out, QStringView text);
    // Appends text to out encoded as attribute encodes it, in one pass.
    static void appendAttribute(QString &out, QStringView text);

    // The most units a text of `size` units becomes: six ("&quot;") for each.
    static constexpr qsizetype longestEncoded(qsizetype size) { return size * 6; }
    // Write the text encoded as appendEncoded and appendAttribute append it, from out on, into
    // room for longestEncoded units; they return the end of what they wrote.
    static QChar *encodeInto(QChar *out, QStringView text);
    static QChar *attributeInto(QChar *out, QStringView text);
};
