#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Splits vCard bytes into logical lines: a leading byte-order mark skipped, folded lines
// (a line break followed by a space or a tab) unfolded, quoted-printable soft line breaks joined.
class VCardLineReader
{
public:
    explicit VCardLineReader(const QByteArray &data);
    // Reads the device a piece at a time, so a file is never held whole.
    explicit VCardLineReader(QIODevice *device);

    // The next logical line, decoded as UTF-8 (bytes that are not, in the CHARSET the line
    // names) and trimmed; false at the end of the data.
    bool next(QString &line);

    enum LineEnd { NoLineEnd, LineFeed, ReturnLineFeed };
    // How the first physical line of the line read last ended.
    LineEnd lastLineEnd() const { return m_lastLineEnd; }

private:
    QByteArray physicalLine();
    bool atContinuation();
    // Where the line at the current position ends, its line feed and the byte after it read
    // in when the data has them; -1 when the data ends first.
    int lineEnd();
    // The line at the position: where it ends (the data's end without a line feed), and in
    // `length` its length without a carriage return before that.
    int currentLine(int &length);
    // Whether a byte stands at the current position, reading more when needed.
    bool hasMore();
    // Drops what has been read and appends at least a piece; false when nothing more came.
    bool fill();
    void noteLineEnd(int end, int length);

    QByteArray m_data;
    int m_position = 0;
    QIODevice *m_device = nullptr;
    char m_break = '\n'; // a carriage return in files that end their lines with it alone
    LineEnd m_lastLineEnd = NoLineEnd;
};
