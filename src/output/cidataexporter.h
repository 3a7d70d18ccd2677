#pragma once

#include "pdexport_global.h"

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QString>

// Where a record-set translator writes: a per-export folder under the destination directory,
// one document in it, and the files the document depends on. Finished once: commit or rollback.
class PDEXPORT_EXPORT CIDataExporter
{
public:
    CIDataExporter();
    virtual ~CIDataExporter();

    virtual bool itemExportBegin(const QString &itemName);
    virtual bool exportData(const QString &text, QString &out) = 0;
    virtual bool exportThumbData(const QString &path, const QString &name);
    virtual bool exportURLData(const QString &url, const QString &name);
    virtual bool exportDepends(const QImage &image, const QString &name);
    virtual bool exportDepends(const QByteArray &data, const QString &name) = 0;
    virtual bool exportDepends(const QString &srcPath, const QString &name) = 0;
    virtual bool itemExportEnd();

    bool initExporter(const QDir &dir, const QString &ownerName, const QString &kindName);
    bool initExporterWithSubDir(const QDir &dir, const QString &ownerName,
                                const QString &kindName, const QString &subDir);
    // Commits (ok) or rolls back: the document is deleted, and the kind folder too when this
    // target created it. A commit fails (false, rolled back) when the document reports a
    // write error.
    bool finish(bool ok);

    bool exportData(const QString &text);
    // Copies an audio file beside the document, into folderName under the destination
    // directory when that folder exists; the first copy of a name wins.
    bool exportFile(const QString &srcPath, const QString &folderName);

    // Why the folder or the document could not be made or written, naming it, in the system's
    // words; the first such problem of this target, empty while there is none.
    const QString &failureReason() const { return m_failureReason; }

    QString getExportType() { return m_kindName; }
    const QString &ownerName() const { return m_ownerName; }
    const QString &kindName() const { return m_kindName; }

protected:
    const QDir &baseDir() const { return m_baseDir; }
    // Keeps the first problem met; later ones follow from it.
    void noteFailure(const QString &reason);

private:
    virtual bool openExporter(const QDir &folder) = 0;
    // Closes the document and deletes it when ok is false. With ok true, a document that could
    // not be written in full is deleted as well and false is returned.
    virtual bool closeExporter(bool ok) = 0;

    QDir m_baseDir;
    QString m_ownerName;
    QString m_kindName;
    // The kind folder as made on disk: the kind name cleaned for use as one file name.
    QString m_folderName;
    bool m_folderCreated = false;
    QString m_failureReason;
};
