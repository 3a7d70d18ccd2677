#pragma once

#include "smswriter.h"
#include "smscolumn.h"

#include <QMap>
#include <QVector>

class TextSink;

// Selected messages of every session as one tab-separated, quoted UTF-16 file, one row each.
class SmsData2CSV : public SmsWriter
{
public:
    SmsData2CSV(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars);
    ~SmsData2CSV();

    // 0 done, -1 the file could not be written, -2 stopped.
    int exportSessions(const QString &path);

    // The row of one message: every cell quoted, cells separated by tabs.
    static QString row(const MsgSession *session, int messageIndex, const QString &attachmentDir);

private:
    // lead goes in front of the row.
    static void writeRow(TextSink &out, QStringView lead, const QVector<SmsCellWriter> &writers,
                         const MsgSession *session, int messageIndex,
                         const QString &attachmentDir);

};
