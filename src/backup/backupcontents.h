#pragma once

#include "pdexport_global.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class IosContact;
class PRData;
struct MsgSession;

// The host records read from a backup. It owns them until take() hands them over.
class PDEXPORT_EXPORT BackupContents
{
public:
    BackupContents() = default;
    ~BackupContents();
    BackupContents(const BackupContents &) = delete;
    BackupContents &operator=(const BackupContents &) = delete;

    QMap<QString, qint64> groups;
    QList<IosContact *> contacts;
    QList<MsgSession *> sessions;
    QMap<QString, PRData *> recordSets;
    // Notes left out because they are locked; the warnings name them.
    qint64 lockedNotes = 0;
    // One line each: the kind, what was wrong, the iOS version.
    QStringList warnings;

    void clear();
    // Forgets the records without deleting them: the caller now owns them.
    void take();
};
