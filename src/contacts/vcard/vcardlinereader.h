#pragma once

#include <QByteArray>
#include <QString>

// Splits vCard bytes into logical lines: a leading byte-order mark skipped, folded lines
// (a line break followed by a space or a tab) unfolded, quoted-printable soft line breaks joined.
class VCardLineReader
{
public:
    explicit VCardLineReader(const QByteArray &data);

    // The next logical line, decoded as UTF-8 and trimmed; false at the end of the data.
    bool next(QString &line);

private:
    QByteArray physicalLine();
    bool atContinuation() const;

    const QByteArray m_data;
    int m_position = 0;
};
