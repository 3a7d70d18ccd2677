#pragma once

#include "phonedata.h"

#include <QString>

class PhoneDataFields;

// Reads a phone-data file (JSON) into host records. Strict: a value of the wrong type, an
// unknown key or an unreadable picture fails the whole file with one message that names the
// file, the place in it and the problem.
class PhoneDataLoader
{
public:
    bool load(const QString &path, PhoneData &data);
    // "FILE: contacts[2].phones[0].value: expected a string, found a number"
    QString errorString() const { return m_error; }

private:
    void loadContact(const PhoneDataFields &fields, IosContact &contact);
    void loadConversation(const PhoneDataFields &fields, MsgSession &session);
    void loadMessage(const PhoneDataFields &fields, MsgItem &message);
    PRData *loadRecordSet(const PhoneDataFields &fields);
    PRAbstractItem *loadRecord(const PhoneDataFields &fields);
    void loadSortValues(const PhoneDataFields &fields, PRAbstractItem &record);

    QString m_error;
};
