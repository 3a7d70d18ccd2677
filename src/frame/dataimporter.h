#pragma once

#include "datatypes.h"
#include "host/ioscontact.h"
#include "host/progress.h"

#include <QList>
#include <QMap>
#include <QString>

// Contacts in: picks the reader for a format code.
class PDEXPORT_EXPORT DataImporter
{
public:
    DataImporter(const QString &srcFile, const QMap<QString, qint64> &groups);
    virtual ~DataImporter();

    void setSrcFile(const QString &path) { m_srcFile = path; }
    void setProgressCallback(ProgressCallback callback, void *context);
    QMap<QString, qint64> getMapGroupId() const;

    // Appends the records read (the caller owns them); returns how many, -1 when the file
    // cannot be read, 0 for a code without a reader.
    int import(QList<IosContact *> &contacts, const DATA_FT &type, const int &mode);

    // Why the last import appended nothing: the system's reason when the file could not be read,
    // else what the file was found to hold ("no vCard found (the file starts with ...)"); empty
    // after an import that read something.
    const QString &failureReason() const { return m_failureReason; }

    const QString &srcFile() const { return m_srcFile; }
    const QMap<QString, qint64> &groups() const { return m_groups; }

protected:
    HostProgress m_progress;
    QString m_srcFile;
    QString m_failureReason;
    const QMap<QString, qint64> &m_groups;
};
