#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The reading side of vCard line syntax: one content line, its parameters and value pieces.

struct VCardParameter {
    QString name;  // upper case; empty for a bare vCard 2.1 word ("TEL;HOME:")
    QString value; // without surrounding double quotes
};

class VCardContentLine
{
public:
    // False for a line without a colon. Names are upper-cased; the value keeps its escapes.
    static bool parse(const QString &line, VCardContentLine &out);

    // The first word of the first TYPE parameter or bare word; "" when there is none.
    QString typeWord() const;
    // Every word of every TYPE parameter and every bare word, in line order, comma lists split.
    QStringList typeWords() const;
    // The value of the first parameter of that name, "" when absent.
    QString parameter(const QString &name) const;
    bool isQuotedPrintable() const;
    // The value split at unescaped semicolons; a quoted-printable value decoded first.
    QStringList valuePieces() const;
    // The same pieces appended to a list.
    void appendValuePieces(QStringList &pieces) const;

    QString group; // "item1" of "item1.TEL", or ""
    QString name;
    QVector<VCardParameter> parameters;
    QString value;
};

// Splits at every separator not preceded by an escaping backslash; escapes stay in the pieces.
QStringList splitUnescaped(const QString &text, QChar separator);
void appendUnescapedPieces(QStringList &pieces, const QString &text, QChar separator);
// \; \, \\ and \n or \N become ; , \ and a line feed, and \: (Apple and Google write it in links)
// a colon; any other backslash stays as it is.
QString vcardUnescape(const QString &text);
// Quoted-printable text (soft line breaks already joined) to the text its bytes spell in charset;
// without a charset Qt knows, UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString decodeQuotedPrintable(const QString &text, const QString &charset);
