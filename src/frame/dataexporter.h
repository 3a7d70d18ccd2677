#pragma once

#include "datatypes.h"
#include "host/ioscontact.h"
#include "host/progress.h"

#include <QList>
#include <QMap>
#include <QString>

// Contacts out: picks the writer for a format code and runs it once.
class PDEXPORT_EXPORT DataExporter
{
public:
    DataExporter(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups);
    virtual ~DataExporter();

    void setProgressCallback(ProgressCallback callback, void *context);

    // 0 done, -1 the file could not be written or the code is not handled, -2 stopped.
    // fileMode matters to the vCard writers: 2 one file, 1 one file per contact.
    int export2(const QString &path, const DATA_FT &type, const int &fileMode);
    // Why the last export2 did not return 0: the file or folder and the system's words, the
    // format it does not write, or where a stop came; empty after one that returned 0.
    const QString &failureReason() const { return m_failureReason; }

    QMap<QString, qint64> getMapGroupId() const;
    int getExtendItemCount() { return m_extendItemCount; }
    void setExtendItemCount(int count) { m_extendItemCount = count; }

    // Removes the characters Windows forbids in file names: \ : / * " ? < > |
    void makeLikeFileName(QString &name);

    const QList<const IosContact *> &contacts() const { return m_contacts; }
    const QMap<QString, qint64> &groups() const { return m_groups; }

protected:
    HostProgress m_progress;
    const QList<const IosContact *> &m_contacts;
    const QMap<QString, qint64> &m_groups;
    int m_extendItemCount = 0;
    QString m_failureReason;
};
