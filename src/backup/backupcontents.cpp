#include "backupcontents.h"

#include "host/ioscontact.h"
#include "host/msgsession.h"
#include "host/prdata.h"

BackupContents::~BackupContents()
{
    clear();
}

void BackupContents::clear()
{
    qDeleteAll(contacts);
    qDeleteAll(sessions);
    qDeleteAll(recordSets);
    take();
}

void BackupContents::take()
{
    groups.clear();
    contacts.clear();
    sessions.clear();
    recordSets.clear();
    lockedNotes = 0;
}
