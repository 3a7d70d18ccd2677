#include "chtmlexporter.h"

#include "text/htmltext.h"
#include "text/textfile.h"

#include "host/ccommonutils.h"
#include "host/utils.h"

#include <QCoreApplication>
#include <QFileInfo>

const QString CHtmlExporter::HTML_IMG_FOLDER = QStringLiteral("image");
const QString CHtmlExporter::DELETE_FLAG_IMG = QStringLiteral("deleted.png");

CHtmlExporter::CHtmlExporter()
    : m_text(std::make_unique<TextFile>())
{
}

CHtmlExporter::~CHtmlExporter() = default;

void CHtmlExporter::setStyle(const QString &style)
{
    // Goes into the head unescaped, so the text must bring its own style element.
    m_style = style;
}

bool CHtmlExporter::openExporter(const QDir &folder)
{
    m_folder = folder;
    m_imageFolder = QDir(folder.absoluteFilePath(HTML_IMG_FOLDER));
    // Both values are filled in by one call, so a "%2" inside the owner name stays literal.
    const QString title = QStringLiteral("%1's %2").arg(ownerName(), kindName());
    const QString baseName = Utils::safeFileName(title);
    // Counters are kept per base name for this exporter's lifetime; a new name starts at 0.
    int counter = m_nameCounters.value(baseName, 0);
    const QString path = CCommonUtils::uniqFileName(folder, baseName, QStringLiteral(".html"),
                                                    counter);
    m_nameCounters.insert(baseName, counter);

    if (!m_text->open(path)) {
        noteFailure(m_text->errorString());
        return false;
    }
    // The owner name is the phone's own name, so it is escaped like any record text.
    m_text->sink() << QLatin1String(HtmlText::documentType)
            << QLatin1String("<html><head><meta http-equiv=\"Content-Type\" "
                             "content=\"text/html; charset=utf-8\"><title>")
            << Utils::htmlEncode(title) << QLatin1String("</title>") << m_style
            << QLatin1String("</head><body>");
    return true;
}

bool CHtmlExporter::exportData(const QString &text, QString &)
{
    // Appended as it stands: callers escape record text beforehand.
    m_text->sink() << text;
    if (m_text->ok())
        return true;
    noteFailure(m_text->errorString());
    return false;
}

bool CHtmlExporter::closeExporter(bool ok)
{
    if (!m_text->isOpen())
        return true;
    if (ok)
        m_text->sink() << QLatin1String("</body></html>");
    const bool written = m_text->commit();
    if (ok && !written)
        noteFailure(m_text->errorString());
    // A page that could not be written in full is as good as none.
    if (!ok || !written)
        m_text->discard();
    // False only when a wanted page failed to be written; abandoning one with ok false counts as
    // success.
    return !ok || written;
}

bool CHtmlExporter::ensureImageFolder()
{
    // The existence test comes first because mkdir returns false for a folder that is already
    // there.
    return m_imageFolder.exists() || m_folder.mkdir(HTML_IMG_FOLDER);
}

bool CHtmlExporter::exportDepends(const QImage &image, const QString &name)
{
    ensureImageFolder();
    // The suffix of the name selects the image format, e.g. "deleted.png" is saved as PNG.
    image.save(m_imageFolder.absolutePath() + QLatin1Char('/') + name);
    return true;
}

bool CHtmlExporter::exportDepends(const QByteArray &data, const QString &name)
{
    ensureImageFolder();
    QFile file(m_imageFolder.absoluteFilePath(name));
    // WriteOnly truncates, so an earlier picture of the same name is replaced.
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(data);
    return true;
}

bool CHtmlExporter::exportDepends(const QString &srcPath, const QString &name)
{
    ensureImageFolder();
    return CCommonUtils::copyFile(srcPath, m_imageFolder, name);
}

bool CHtmlExporter::dependsExists(const QString &name) const
{
    return m_imageFolder.exists(name);
}

void CHtmlExporter::exportFlagImage(CIDataExporter *target, const QString &imageName,
                                    const QString &destName)
{
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/Resource");
    target->exportDepends(QStringLiteral("%1/Emoji_files/%2").arg(source, imageName), destName);
}

void CHtmlExporter::exportDeleteFlagImage(CIDataExporter *target)
{
    exportFlagImage(target, DELETE_FLAG_IMG, DELETE_FLAG_IMG);
}

void CHtmlExporter::setMedia(bool convert, const QString &written, const QString &placed)
{
    m_convertMedia = convert;
    m_writtenBase = written;
    m_placedBase = placed;
}

QString CHtmlExporter::mediaFolder()
{
    return ensureImageFolder() ? m_imageFolder.absolutePath() : QString();
}

QString CHtmlExporter::pageFolder() const
{
    return m_folder.absolutePath();
}

QString CHtmlExporter::placedPageFolder() const
{
    if (m_placedBase.isEmpty() || m_writtenBase.isEmpty())
        return QString();
    const QString relative = QDir(QFileInfo(m_writtenBase).absoluteFilePath()).relativeFilePath(pageFolder());
    return QDir::cleanPath(QFileInfo(m_placedBase).absoluteFilePath() + QLatin1Char('/') + relative);
}
