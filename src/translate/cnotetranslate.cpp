#include "cnotetranslate.h"

#include "text/htmltext.h"
#include "text/textappender.h"
#include "recordcells.h"

#include "host/ccommonutils.h"
#include "host/prdata.h"
#include "output/cidataexporter.h"
#include "output/cplainfileexporter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QObject>

namespace {

// Thumbnails in the documents are at most this wide.
const int THUMB_WIDTH = 145;
// Longer "suffixes" are no file-name suffix at all (a dot earlier in a long name).
const int MAX_SUFFIX_LENGTH = 10;
// Records whose cells are read into the cache together before they are walked.
const int PRELOAD_RUN = 16;

// The part after the last dot, without the dot; empty when there is no dot.
QString suffixOf(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString copyName(const QString &path, const QString &attachmentName, const QString &suffix)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(path.toUtf8());
    hash.addData(attachmentName.toUtf8());
    return QString::fromLatin1(hash.result().toHex()) + QLatin1Char('.') + suffix;
}

// Whether a picture's copy lies in the plain document's attachment folder: copied now, or by an
// earlier export into the same folder.
bool copyThere(const CIDataExporter *target, bool copied, const QString &name)
{
    const auto *document = dynamic_cast<const CPlainFileExporter *>(target);
    return copied || (document && document->dependsExists(name));
}

} // namespace

CNoteTranslate::CNoteTranslate(PRData *data)
    : m_data(data)
{
}

CNoteTranslate::~CNoteTranslate() = default;

QString CNoteTranslate::tableStyle() const
{
    return QString();
}

bool CNoteTranslate::translate(CIDataExporter *, const QString &, int, bool)
{
    return true;
}

void CNoteTranslate::setProgressCallback(ProgressCallback callback, void *context)
{
    m_progress.set(callback, context);
}

bool CNoteTranslate::isWanted(const PRAbstractItem *item, bool allItems)
{
    if (!item)
        return false;
    return allItems || item->flag(PRAbstractItem::Marked)
        || item->flag(PRAbstractItem::PartlyMarked);
}

bool CNoteTranslate::reportProgress(int total, int current)
{
    return m_progress.report(total, current);
}

bool CNoteTranslate::walkRecords(
    int progressTotal, int itemCount, bool allItems,
    const std::function<RecordResult(int row, PRAbstractItem *record)> &write,
    const std::function<bool(PRAbstractItem *record)> &accepts)
{
    const int n = m_data->count(PRData::AllRecords);
    int written = 0;
    int remaining = itemCount;
    for (int row = 0; row < n; ++row) {
        if (m_preloadCells && row % PRELOAD_RUN == 0)
            RecordCells::preload(m_data, row, PRELOAD_RUN);
        PRAbstractItem *record = m_data->at(row, true);
        if ((accepts && record && !accepts(record)) || !isWanted(record, allItems))
            continue;
        if (remaining < 1)
            break;
        if (reportProgress(progressTotal, written))
            return false;
        const RecordResult result = write(row, record);
        if (result == RecordResult::Failed)
            return false;
        if (result == RecordResult::Written) {
            --remaining;
            ++written;
        }
    }
    return true;
}

PRNoteItem *CNoteTranslate::noteBody(PRAbstractItem *item, int column) const
{
    if (!m_data || m_data->dataType() != PRData::Notes || column != NOTE_BODY_COLUMN)
        return nullptr;
    PRNoteItem *note = dynamic_cast<PRNoteItem *>(item);
    return note && !note->notePieces().isEmpty() ? note : nullptr;
}

bool CNoteTranslate::isLockedBody(const PRAbstractItem *item, int column) const
{
    return m_data && m_data->dataType() == PRData::Notes && column == NOTE_BODY_COLUMN
        && item->flag(PRAbstractItem::Locked) && dynamic_cast<const PRNoteItem *>(item);
}

QString CNoteTranslate::lockedText()
{
    return QCoreApplication::translate("DataExport", "Locked");
}

void CNoteTranslate::exportAttachedFile(CIDataExporter *target, PRAbstractItem *item) const
{
    const QString path = item->attachmentPath();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        target->exportFile(path, CCommonUtils::getMessagesName(m_data->dataType()));
}

void CNoteTranslate::exportNote(CIDataExporter *target, PRNoteItem *note, QStringList &out,
                                bool plain)
{
    out.clear();
    if (!plain)
        out << QStringLiteral("<td>");
    for (NotePiece *piece : note->notePieces()) {
        if (!piece)
            continue;
        if (piece->kind == NotePiece::Text) {
            // On a page each line of the text stays a line.
            out << (plain ? HtmlText::encoded(piece->text)
                          : QStringLiteral("<p>%1</p>").arg(TextAppender::escape<Dialects::htmlLines>(piece->text)));
            continue;
        }
        if (piece->kind != NotePiece::Image || piece->thumbnail.isNull())
            continue;
        const QString suffix = buildAttachSuffix(piece);
        QString name;
        QString thumbName;
        bool copied;
        if (!piece->sourcePath.isEmpty()) {
            name = copyName(piece->sourcePath, piece->attachmentName, suffix);
            copied = target->exportDepends(piece->sourcePath, name);
        } else {
            name = copyName(piece->text, piece->attachmentName, suffix);
            copied = target->exportDepends(piece->text, name);
            thumbName = name;
        }
        // A plain document names the copy beside it, and only when it is there; it shows no
        // thumbnail, so none is stored.
        if (plain) {
            if (copyThere(target, copied, name)) {
                out << QObject::tr("[Attachment]: (%1/%2)")
                           .arg(CPlainFileExporter::PLAINFILE_IMG_FOLDER, name);
            }
            continue;
        }
        const QImage full(piece->text);
        QImage thumb = piece->thumbnail;
        if (thumb.width() > THUMB_WIDTH)
            thumb = thumb.scaledToWidth(THUMB_WIDTH, Qt::SmoothTransformation);
        if (full.width() > thumb.width() || !piece->sourcePath.isEmpty()) {
            thumbName = name + QStringLiteral("_thumb.png");
            target->exportDepends(thumb, thumbName);
        }
        // The page's images live in its "image" folder; file names are case-sensitive here.
        // The names carry the phone's attachment suffix, so they are escaped like any text.
        out << QStringLiteral("<a href=\"image/%1\" target='_blank'><img src = \"image/%2\"></a>")
                   .arg(HtmlText::attribute(name), HtmlText::attribute(thumbName))
            << QStringLiteral("&nbsp;<br>");
    }
    if (!plain)
        out << QStringLiteral("</td>");
}

// The copy's suffix comes from a file name; anything that could reach outside the document's
// folder or is no plausible suffix becomes "png".
QString CNoteTranslate::buildAttachSuffix(NotePiece *piece)
{
    QString suffix;
    if (!piece->sourcePath.isEmpty()) {
        suffix = suffixOf(piece->attachmentName);
        if (suffix.isEmpty())
            suffix = suffixOf(piece->sourcePath);
    } else {
        suffix = suffixOf(piece->text);
        if (suffix.isEmpty())
            suffix = suffixOf(piece->attachmentName);
    }
    if (suffix.isEmpty() || suffix.size() > MAX_SUFFIX_LENGTH
        || suffix.contains(QLatin1Char('/')) || suffix.contains(QLatin1Char('\\')))
        return QStringLiteral("png");
    return suffix;
}
