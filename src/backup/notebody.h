#pragma once

#include "pdexport_global.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The plain text of a note body as the notes app stores it: gzip around a protobuf document
// whose note message holds the text and, in its attribute runs, the attachments in text order.
class PDEXPORT_EXPORT NoteBody
{
public:
    enum Status {
        Decoded,
        NotGzip,        // not gzip bytes (a locked note's archive, for one)
        BadGzip,        // gzip that does not inflate, or inflates past the size limit
        BadMessage      // inflated bytes without the expected fields
    };

    // One attachment named by an attribute run: its object identifier and type.
    struct Attachment {
        QString identifier;
        QString typeUti;
    };

    Status status = BadMessage;
    QString text;
    QList<Attachment> attachments;

    static NoteBody decode(const QByteArray &data);

    // No note holds this much text; a larger body is taken for a damaged or hostile one.
    static constexpr int kMaxInflated = 64 * 1024 * 1024;
};
