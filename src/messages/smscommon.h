#pragma once

#include "host/datatypes.h"
#include "host/msgsession.h"
#include "host/progress.h"
#include "host/tablemap.h"
#include "smscolumn.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>
#include <QVector>

#include <functional>

class TextSink;

// What every message writer derives from a session the same way, and the pieces they share:
// the attachment saver, the location reader, the content assembly and the UTF-16 file loop.
class SmsCommon
{
public:
    // The message store counts from 2001-01-01 but its values read as if counted from 1970.
    static const qint64 DATE_SHIFT_SECONDS = 978307200;

    enum AttachmentClass { PlainText, AmrAudio, Location, Visual, OtherFile };

    // Indexes of the selected messages, from the last message to the first; with firstToLast
    // from the first to the last (a backup's sessions list their messages oldest first).
    static QList<int> visitingOrder(const MsgSession *session, bool firstToLast = false);
    static bool isOutgoing(const MsgItem *item);
    static bool isFailed(const MsgItem *item);
    static bool isNotice(const MsgItem *item);
    static QDateTime messageTime(const MsgItem *item);
    // The shifted time as "MM-dd-yyyy hh:mm:ss", the form the CSV and TXT files print.
    static QString formatTime(const MsgItem *item);
    // The same 19 characters written at out; false where only Qt's formatting gives the text
    // (an invalid time, a year outside 1000 to 9999), and then out is left as it was.
    static bool spellTime(const MsgItem *item, QChar *out);
    // value in count decimal digits at out, with leading zeros.
    static void putDigits(QChar *out, int value, int count);
    static const MsgHandle *participant(const MsgSession *session, const MsgItem *item);
    static QString participantLabel(const MsgHandle *handle);
    // What a conversation is called: its own name (a group's title), else its participants'
    // names (an address where there is none), joined by ", ".
    static QString conversationName(const MsgSession *session);
    // The translated notice of a kind 4 or 5 message with "%1" filled by name; else empty.
    static QString noticeText(const MsgItem *item, const QString &name);
    static AttachmentClass attachmentClass(const MsgAttachment *attachment);

    // Stores one attachment in targetDir as "<kind>_<messageIndex>_<counter><ext>" and returns
    // the text naming it, or an empty text when nothing was stored.
    static QString saveAttachment(QString sourcePath, QString targetDir, QString kind,
                                  int messageIndex, int *counter, QByteArray bytes);
    // The name and the longitude/latitude lines of a location card, joined by line feeds.
    static QString readLocation(QString vcardPath);

    struct ContentStyle {
        QString separator;
        // Whether a text holding the attachment placeholder stands alone when nothing else does.
        bool keepBareText;
    };
    static QString assembleContent(const MsgSession *session, int messageIndex,
                                   const QString &attachmentDir, const ContentStyle &style);

    // The writer the function map of a column table holds for a header; null for none.
    template <const auto &table>
    static SmsCellWriter columnWriter(const QString &header)
    {
        return tableMap<QMap<QString, SmsCellWriter>, table>([](const SmsColumn &column) {
                   return std::make_pair(column.header, column.writer);
               }).value(header);
    }
    // The writers of a column table in column order, as its function map holds them.
    template <const auto &table>
    static QVector<SmsCellWriter> columnWriters()
    {
        QVector<SmsCellWriter> writers;
        for (const SmsColumn *column = table; !column->header.isEmpty(); ++column)
            writers.append(columnWriter<table>(column->header));
        return writers;
    }

    // Writes the text of one selected message.
    using RowWriter = std::function<void(TextSink &out, const MsgSession *session,
                                         int messageIndex, const QString &attachmentDir)>;
    // Writes a UTF-16LE file with byte-order mark: the header, then the rows of every session,
    // reporting progress per session. 0 done, -1 not writable, -2 stopped; failureReason says
    // why when not 0. firstToLast as for visitingOrder.
    static int writeSessionFile(const QString &path, const QList<const MsgSession *> &sessions,
                                HostProgress &progress, const QString &header,
                                const RowWriter &row, QString &failureReason,
                                bool firstToLast = false);
};
