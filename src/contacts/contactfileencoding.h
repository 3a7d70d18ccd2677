#pragma once

#include <QByteArray>
#include <QString>

class QTextCodec;

// How the text of a contact file other programs wrote is encoded, told from its first bytes.
class ContactFileEncoding
{
public:
    enum Kind {
        Utf8,     // with or without a byte-order mark, or plain ASCII
        Utf16LE,  // with a mark, or found by the zero byte after every ASCII character
        Utf16BE,
        NotUtf8,  // bytes that are not valid UTF-8: an 8-bit code page
    };

    static Kind detect(const QByteArray &head);
    // The codec for the kind; an 8-bit file is read as fallback (Windows-1252 for CSV).
    static QTextCodec *codec(Kind kind, const char *fallback = "Windows-1252");
    // Whether the bytes start with a byte-order mark of the kind.
    static int markLength(const QByteArray &head, Kind kind);
    // The first bytes as a message shows them: text up to the first line end, or for binary
    // data its first four bytes, each byte outside printable ASCII as \xNN.
    static QString describeStart(const QByteArray &head);
    // Whether the bytes look like no text at all (control bytes other than line ends and tabs).
    static bool isBinary(const QByteArray &head);
    // One value's bytes as text: UTF-8 when they are valid UTF-8, else in the charset named
    // (when Qt knows it), else Windows-1252, what mail programs and phones that name none write.
    static QString decodeValue(const char *bytes, int size, const QByteArray &charset);
};
