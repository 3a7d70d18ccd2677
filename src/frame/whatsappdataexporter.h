#pragma once

#include "datatypes.h"
#include "host/progress.h"

#include <QString>

class PRData;

// Record sets out (chats, notes, calendar events, bookmarks, any record table): picks an output
// target and a translator by format code and record kind, runs them once into the kind's
// folder under the destination, and commits or rolls back.
class PDEXPORT_EXPORT WhatsAppDataExporter
{
public:
    WhatsAppDataExporter();
    virtual ~WhatsAppDataExporter();

    void setProgressCallback(ProgressCallback callback, void *context);

    // 0 done (or a code that is not handled), 1 failed, stopped or no record set; a failure
    // leaves nothing behind that this export created.
    int export2(PRData *data, const QString &dirPath, const DATA_FT &type,
                const QString &ownerName, const QString &kindName, int itemCount, bool allItems);
    // Why the last export2 failed or wrote nothing: the folder or file and the system's words,
    // the format it does not write (export2 then returns 0), or where a stop came; empty after
    // one that wrote its output.
    const QString &failureReason() const { return m_failureReason; }
    // Chat pages convert attachments a browser cannot show (the default: true), or only link
    // them as the phone stored them.
    void setConvertMedia(bool convert) { m_convertMedia = convert; }
    // Where export2's folder is moved once written (a staged export): the pages link the
    // originals of their attachments from there. Empty (the default): where it was written.
    void setPlacedFolder(const QString &folder) { m_placedFolder = folder; }

private:
    HostProgress m_progress;
    QString m_failureReason;
    bool m_convertMedia = true;
    QString m_placedFolder;
};
