#pragma once

#include "smswriter.h"
#include "smscolumn.h"

#include <QMap>
#include <QVector>

class TextSink;

// Selected messages of every session as UTF-16 text: a block of four lines per message.
class SmsData2TXT : public SmsWriter
{
public:
    SmsData2TXT(const QList<const MsgSession *> &sessions, QMap<QString, QImage> avatars);
    ~SmsData2TXT();

    // 0 done, -1 no path or the file could not be written, -2 stopped.
    int exportSessions(const QString &path);

    // The block of one message: its cells one after the other, each carrying its line ends.
    static QString row(const MsgSession *session, int messageIndex, const QString &attachmentDir);

private:
    static void writeRow(TextSink &out, const QVector<SmsCellWriter> &writers,
                         const MsgSession *session, int messageIndex,
                         const QString &attachmentDir);

};
