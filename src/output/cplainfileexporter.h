#pragma once

#include "cidataexporter.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>

#include <memory>

class TextFile;

// Text documents (CSV, TXT, iCalendar): one document per export or one file per item, written
// through one text sink with a chosen codec; attachments go to "Attachment" beside them.
class PDEXPORT_EXPORT CPlainFileExporter : public CIDataExporter
{
public:
    static const QString PLAINFILE_IMG_FOLDER;

    CPlainFileExporter(const QString &suffix, bool perItem);
    ~CPlainFileExporter() override;

    // Takes effect for documents opened afterwards.
    void setCodec(const QString &codecName, bool byteOrderMark);
    // The single document's name instead of "owner's kind"; call before initExporter.
    void changeFileName(const QString &name);

    bool itemExportBegin(const QString &itemName) override;
    bool exportData(const QString &text, QString &out) override;
    using CIDataExporter::exportData;
    using CIDataExporter::exportDepends;
    bool exportDepends(const QByteArray &data, const QString &name) override;
    bool exportDepends(const QString &srcPath, const QString &name) override;
    bool itemExportEnd() override;

    // Whether the attachment folder already holds an entry of that name, from this export or
    // an earlier one into the same folder.
    bool dependsExists(const QString &name) const;

private:
    bool openExporter(const QDir &folder) override;
    bool closeExporter(bool ok) override;

    bool openFile(const QString &name);
    // Closes the open file; false when the sink or the file reported a write error.
    bool closeFile();
    QString uniqFileName(const QString &name);
    bool ensureAttachmentFolder();

    QDir m_folder;
    QString m_suffix;
    bool m_perItem;
    QString m_codecName;
    bool m_byteOrderMark = false;
    std::unique_ptr<TextFile> m_text;
    QMap<QString, int> m_nameCounters;
    QDir m_attachmentFolder;
    QString m_fileName;
    bool m_writeFailed = false;
};
