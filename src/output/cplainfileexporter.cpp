/*
 * Writes text documents through one TextFile that is reopened for each document. With one document
 * per export, openExporter opens it and closeExporter commits or deletes it; per item,
 * itemExportBegin and itemExportEnd do the opening and closing, and text has to arrive between the
 * two. A failed commit sets m_writeFailed, which is not cleared again, so an error in an early
 * item still makes the final commit fail.
 */
#include "cplainfileexporter.h"

#include "text/textfile.h"

#include "host/ccommonutils.h"
#include "host/utils.h"

#include <QTextCodec>

const QString CPlainFileExporter::PLAINFILE_IMG_FOLDER = QStringLiteral("Attachment");

namespace {

// UTF-16 documents are little-endian on every platform, as readers of these files expect.
// Without a name the documents take the locale's codec, as a text stream would.
QTextCodec *codecFor(const QString &name)
{
    if (name.isEmpty())
        return QTextCodec::codecForLocale();
    QString plain = name.toUpper();
    plain.remove(QLatin1Char('-'));
    // "utf-16" and "UTF16" both match here; "UTF-16LE" becomes "UTF16LE", misses, and is looked up
    // below under the name as given.
    if (plain == QLatin1String("UTF16"))
        return QTextCodec::codecForName("UTF-16LE");
    QTextCodec *codec = QTextCodec::codecForName(name.toUtf8());
    // An unknown codec name falls back to UTF-8 rather than failing the export.
    return codec ? codec : QTextCodec::codecForName("UTF-8");
}

} // namespace

CPlainFileExporter::CPlainFileExporter(const QString &suffix, bool perItem)
    : m_suffix(suffix)
    , m_perItem(perItem)
    , m_text(std::make_unique<TextFile>())
{
}

CPlainFileExporter::~CPlainFileExporter()
{
    // An export dropped without finish has its open document committed here, not deleted.
    if (m_text->isOpen())
        closeFile();
}

void CPlainFileExporter::setCodec(const QString &codecName, bool byteOrderMark)
{
    m_codecName = codecName;
    m_byteOrderMark = byteOrderMark;
}

void CPlainFileExporter::changeFileName(const QString &name)
{
    m_fileName = name;
}

bool CPlainFileExporter::openExporter(const QDir &folder)
{
    m_folder = folder;
    // Only the path is set here; the folder itself is made when the first attachment arrives, so
    // an export without attachments adds no empty folder.
    m_attachmentFolder = QDir(folder.absoluteFilePath(PLAINFILE_IMG_FOLDER));
    if (m_perItem)
        return true;
    // Owner "Ann" and kind "Notes" give "Ann's Notes", which openFile then cleans for use as a
    // file name.
    const QString name = !m_fileName.isEmpty()
        ? m_fileName
        : QStringLiteral("%1's %2").arg(ownerName(), kindName());
    return openFile(name);
}

bool CPlainFileExporter::openFile(const QString &name)
{
    // An item that was begun but not ended is closed first; its write error survives in
    // m_writeFailed although the result is dropped here.
    if (m_text->isOpen())
        closeFile();
    if (!m_text->open(uniqFileName(Utils::safeFileName(name)))) {
        noteFailure(m_text->errorString());
        return false;
    }
    m_text->sink().setCodec(codecFor(m_codecName));
    m_text->sink().setGenerateByteOrderMark(m_byteOrderMark);
    return true;
}

bool CPlainFileExporter::closeFile()
{
    const bool ok = m_text->commit();
    if (!ok) {
        m_writeFailed = true;
        noteFailure(m_text->errorString());
    }
    return ok;
}

QString CPlainFileExporter::uniqFileName(const QString &name)
{
    int counter = m_nameCounters.value(name, 0);
    const QString path = CCommonUtils::uniqFileName(m_folder, name, m_suffix, counter);
    m_nameCounters.insert(name, counter);
    return path;
}

bool CPlainFileExporter::itemExportBegin(const QString &itemName)
{
    if (m_perItem)
        return openFile(itemName);
    return true;
}

bool CPlainFileExporter::exportData(const QString &text, QString &)
{
    m_text->sink() << text;
    return true;
}

bool CPlainFileExporter::itemExportEnd()
{
    if (m_perItem && m_text->isOpen())
        return closeFile();
    return true;
}

bool CPlainFileExporter::ensureAttachmentFolder()
{
    return m_attachmentFolder.exists() || m_folder.mkdir(PLAINFILE_IMG_FOLDER);
}

bool CPlainFileExporter::exportDepends(const QByteArray &data, const QString &name)
{
    if (!ensureAttachmentFolder())
        return false;
    QFile file(m_attachmentFolder.absoluteFilePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return true;
}

bool CPlainFileExporter::exportDepends(const QString &srcPath, const QString &name)
{
    ensureAttachmentFolder();
    return CCommonUtils::copyFile(srcPath, m_attachmentFolder, name);
}

bool CPlainFileExporter::dependsExists(const QString &name) const
{
    return m_attachmentFolder.exists(name);
}

// A commit whose document could not be written in full fails and removes that document, so the
// caller rolls back as for any other failure. Per-item files are left to the folder rollback.
bool CPlainFileExporter::closeExporter(bool ok)
{
    if (m_perItem) {
        if (m_text->isOpen())
            closeFile();
        return !ok || !m_writeFailed;
    }
    const QString path = m_text->fileName();
    const bool written = m_text->isOpen() ? closeFile() : !m_writeFailed;
    if (!ok || !written) {
        if (!path.isEmpty())
            QFile::remove(path);
        // A requested rollback counts as success; a failed commit returns false, which makes
        // finish remove the kind folder if this target created it.
        return !ok;
    }
    return true;
}
