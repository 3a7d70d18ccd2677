#include "cidataexporter.h"

#include "host/ccommonutils.h"
#include "host/utils.h"

#include <QFile>
#include <QFileInfo>

CIDataExporter::CIDataExporter() = default;

CIDataExporter::~CIDataExporter() = default;

bool CIDataExporter::itemExportBegin(const QString &)
{
    return true;
}

bool CIDataExporter::exportThumbData(const QString &, const QString &)
{
    return false;
}

bool CIDataExporter::exportURLData(const QString &, const QString &)
{
    return false;
}

bool CIDataExporter::exportDepends(const QImage &, const QString &)
{
    return false;
}

bool CIDataExporter::itemExportEnd()
{
    return true;
}

bool CIDataExporter::initExporter(const QDir &dir, const QString &ownerName,
                                  const QString &kindName)
{
    return initExporterWithSubDir(dir, ownerName, kindName, QString());
}

bool CIDataExporter::initExporterWithSubDir(const QDir &dir, const QString &ownerName,
                                            const QString &kindName, const QString &subDir)
{
    // The kind name comes from the host's records; as a folder name it must stay one folder
    // under the destination, never climb out of it or name another place.
    const QString folderName = kindName.isEmpty() ? QString() : Utils::fittedFileName(Utils::safeFileName(kindName));
    QString relative = folderName;
    if (!subDir.isEmpty())
        relative += QLatin1Char('/') + subDir;
    m_baseDir = dir;
    if (!relative.isEmpty() && !dir.exists(relative)) {
        // Only a kind folder this target made may be removed again on rollback.
        m_folderCreated = !dir.exists(folderName);
        QString reason;
        if (!CCommonUtils::makeFolder(dir.filePath(relative), reason)) {
            m_folderCreated = false;
            noteFailure(reason);
            return false;
        }
    }
    QDir folder(dir);
    // A file standing where the folder should be: nothing is written beside it instead.
    if (!relative.isEmpty() && !folder.cd(relative)) {
        const QString path = dir.filePath(relative);
        noteFailure(QStringLiteral("cannot make the folder %1: %1 is not a folder").arg(path));
        return false;
    }
    m_ownerName = ownerName;
    m_kindName = kindName;
    m_folderName = folderName;
    return openExporter(folder);
}

bool CIDataExporter::finish(bool ok)
{
    const bool closed = closeExporter(ok);
    // A commit the document could not take (a full disk) is rolled back like any failure.
    if ((!ok || !closed) && m_folderCreated && !m_folderName.isEmpty())
        CCommonUtils::rmDir(m_baseDir, m_folderName);
    return closed;
}

void CIDataExporter::noteFailure(const QString &reason)
{
    if (m_failureReason.isEmpty())
        m_failureReason = reason;
}

bool CIDataExporter::exportData(const QString &text)
{
    QString out;
    return exportData(text, out);
}

bool CIDataExporter::exportFile(const QString &srcPath, const QString &folderName)
{
    QDir folder(m_baseDir);
    if (!folder.cd(folderName))
        folder = m_baseDir;
    const QString name = Utils::fittedFileName(Utils::safeFileName(QFileInfo(srcPath).fileName()),
                                               QStringLiteral(".amr"));
    if (folder.exists(name))
        return true;
    return QFile::copy(srcPath, folder.absoluteFilePath(name));
}
