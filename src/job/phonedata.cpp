/*
 * Frees the records held by raw pointer, or passes them to a BackupContents, so that they have one
 * owner at a time.
 */
#include "phonedata.h"

#include "backup/backupcontents.h"

#include <QtAlgorithms>

PhoneData::~PhoneData()
{
    clear();
}

void PhoneData::clear()
{
    qDeleteAll(contacts);
    qDeleteAll(sessions);
    qDeleteAll(recordSets);
    groups.clear();
    contacts.clear();
    avatars.clear();
    sessions.clear();
    recordSets.clear();
}

void PhoneData::handOver(BackupContents &contents)
{
    contents.clear();
    contents.groups = groups;
    contents.contacts = contacts;
    contents.sessions = sessions;
    contents.recordSets = recordSets;
    // contents now holds the same pointers; emptying the containers keeps clear() from deleting
    // the records a second time.
    groups.clear();
    contacts.clear();
    sessions.clear();
    recordSets.clear();
}

QList<const IosContact *> PhoneData::constContacts() const
{
    // Qt does not convert a list of pointers to one of const pointers, so the pointers are copied;
    // the records are shared.
    QList<const IosContact *> list;
    list.reserve(contacts.size());
    for (const IosContact *contact : contacts)
        list.append(contact);
    return list;
}

QList<const MsgSession *> PhoneData::constSessions() const
{
    QList<const MsgSession *> list;
    list.reserve(sessions.size());
    for (const MsgSession *session : sessions)
        list.append(session);
    return list;
}
