#pragma once

#include <QString>

struct MsgSession;

// Produces the finished cell text of the message at messageIndex of the session; attachments
// the cell names are copied into attachmentDir.
typedef QString (*SmsCellWriter)(const QString &header, const MsgSession *session,
                                 int messageIndex, QString attachmentDir);

// One row of a message column table; a table ends with a row whose header is empty.
struct SmsColumn {
    QString header;
    SmsCellWriter writer;
};
