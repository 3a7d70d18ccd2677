#pragma once

#include "pdexport_global.h"

#include "host/ioscontact.h"
#include "host/msgsession.h"
#include "host/prdata.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

class BackupContents;

// What a phone-data file holds, as the host records the library takes. Owns every record.
class PDEXPORT_EXPORT PhoneData
{
public:
    PhoneData() = default;
    ~PhoneData();
    PhoneData(const PhoneData &) = delete;
    PhoneData &operator=(const PhoneData &) = delete;

    QMap<QString, qint64> groups;
    QList<IosContact *> contacts;
    QMap<QString, QImage> avatars;
    QList<MsgSession *> sessions;
    QMap<QString, PRData *> recordSets;

    // Deletes every record and empties the maps.
    void clear();
    // Moves the records into contents, which owns them from now on; the avatars stay here.
    void handOver(BackupContents &contents);

    // The read-only views the entry classes take.
    QList<const IosContact *> constContacts() const;
    QList<const MsgSession *> constSessions() const;
};
