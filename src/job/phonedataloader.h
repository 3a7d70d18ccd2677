#pragma once

#include "pdexport_global.h"

#include "phonedata.h"

#include <QByteArray>
#include <QString>

#include <functional>

class PhoneDataFields;

// Reads a phone-data file (JSON) into host records. Strict: a value of the wrong type, an
// unknown key or an unreadable picture fails the whole file with one message that names the
// file, the place in it and the problem.
class PDEXPORT_EXPORT PhoneDataLoader
{
public:
    enum Stage { Reading, Checking };
    // Bytes of the file read, then bytes of it checked; called often, so keep it cheap.
    using Progress = std::function<void(Stage stage, qint64 done, qint64 total)>;

    void setProgress(const Progress &progress) { m_progress = progress; }
    bool load(const QString &path, PhoneData &data);
    // "FILE: contacts[2].phones[0].value: expected a string, found a number"
    QString errorString() const { return m_error; }
    // Whether the last load took the fast path; a file with a problem never does.
    bool loadedInPlace() const { return m_inPlace; }

private:
    bool readFile(const QString &path, QByteArray &bytes);
    // The fast path: parsed in place, no document model. False when it declines: a file it
    // cannot parse or that has a problem, which the checked path then words.
    bool loadInPlace(const QString &path, QByteArray &bytes, PhoneData &data);
    bool loadChecked(const QString &path, const QByteArray &bytes, PhoneData &data);
    void loadRoot(const PhoneDataFields &root, PhoneData &data);
    void reportPosition(const PhoneDataFields &fields, int index);
    void loadContact(const PhoneDataFields &fields, IosContact &contact);
    void loadConversation(const PhoneDataFields &fields, MsgSession &session);
    void loadMessage(const PhoneDataFields &fields, MsgItem &message);
    PRData *loadRecordSet(const PhoneDataFields &fields);
    PRAbstractItem *loadRecord(const PhoneDataFields &fields);
    void loadSortValues(const PhoneDataFields &fields, PRAbstractItem &record);

    QString m_error;
    Progress m_progress;
    qint64 m_size = 0;
    qint64 m_checked = 0;
    bool m_sequential = false;
    bool m_inPlace = false;
};
