#include "whatsappdataexporter.h"

#include "host/ccommonutils.h"
#include "host/prdata.h"
#include "output/chtmlexporter.h"
#include "output/cplainfileexporter.h"
#include "translate/cbookmarktranslate.h"
#include "translate/ccalendar2icstranslate.h"
#include "translate/cnote2csvtranslate.h"
#include "translate/cnote2txttranslate.h"
#include "translate/ctabletranslate.h"
#include "translate/cwhatsapp2csvtranslate.h"
#include "translate/cwhatsapp2htmltranslate.h"
#include "translate/cwhatsapp2txttranslate.h"

#include <QCoreApplication>
#include <QDir>

#include <optional>

namespace {

// Which record sets a row serves.
enum RecordKind {
    AnyKind,
    OtherKinds,   // every kind but chats
    BookmarkSet,  // the bookmark set (an other kind, so its row stands before OtherKinds)
    ChatKinds
};

struct ExportJob {
    PRData *data;
    QDir dir;
    QString ownerName;
    QString kindName;
    QString title;
    int itemCount;
    bool allItems;
    ProgressCallback callback;
    void *context;
    QString *failureReason;
    bool convertMedia;
    QString placedFolder;
};

struct ExportRow;
using ExportRun = bool (*)(const ExportJob &job, const ExportRow &row);

struct ExportRow {
    DATA_FT type;
    RecordKind kind;
    const char *suffix;
    const char *codec;
    ExportRun run;
};

// Commits or rolls back the target; true only when the translation and the commit succeeded.
// Otherwise says why: the stop, or the target's problem.
bool finishExport(CIDataExporter &target, bool ok, const HostProgress *progress,
                  const ExportJob &job)
{
    const bool committed = target.finish(ok);
    if (ok && committed)
        return true;
    if (!ok && progress && progress->stopRequested())
        *job.failureReason = progress->stoppedAfter("records");
    else if (!target.failureReason().isEmpty())
        *job.failureReason = target.failureReason();
    else
        *job.failureReason = QStringLiteral("the records could not be written into %1")
                                 .arg(job.dir.path());
    return false;
}

// Builds the translator once the target is open and runs it.
template <class Translator>
bool translateInto(CIDataExporter &target, const ExportJob &job, bool opened)
{
    std::optional<Translator> translator;
    bool ok = opened;
    if (ok) {
        translator.emplace(job.data);
        translator->setProgressCallback(job.callback, job.context);
        ok = translator->translate(&target, job.title, job.itemCount, job.allItems);
    }
    return finishExport(target, ok, translator ? &translator->progress() : nullptr, job);
}

template <class Translator>
bool exportPlain(const ExportJob &job, const ExportRow &row)
{
    CPlainFileExporter target(QString::fromLatin1(row.suffix), false);
    target.setCodec(QString::fromLatin1(row.codec), true);
    const bool opened = target.initExporter(job.dir, job.ownerName, job.kindName);
    return translateInto<Translator>(target, job, opened);
}

// The page's style sheet comes from the translator that writes the page.
QString pageStyle(const CNoteTranslate &translator)
{
    return translator.tableStyle();
}

QString pageStyle(const CWhatsapp2HtmlTranslate &translator)
{
    return translator.smsStyle();
}

template <class Translator>
bool exportHtml(const ExportJob &job, const ExportRow &)
{
    CHtmlExporter target;
    Translator translator(job.data);
    target.setStyle(pageStyle(translator));
    target.setMedia(job.convertMedia, job.dir.absolutePath(), job.placedFolder);
    bool ok = target.initExporter(job.dir, job.ownerName, job.kindName);
    if (ok) {
        translator.setProgressCallback(job.callback, job.context);
        ok = translator.translate(&target, job.title, job.itemCount, job.allItems);
    }
    return finishExport(target, ok, &translator.progress(), job);
}

// First matching row wins (the bookmark set before other kinds); codes and kinds without a row
// are not handled. Plain-file rows give suffix and codec; HTML rows run on CHtmlExporter.
const ExportRow kExports[] = {
    {FT_ICS,  AnyKind,    ".ics", "UTF-8",  exportPlain<CCalendar2iCSTranslate>},
    {FT_CSV,  OtherKinds, ".csv", "UTF16",  exportPlain<CNote2CSVTranslate>},
    {FT_TXT,  OtherKinds, ".txt", "UTF-16", exportPlain<CNote2TXTTranslate>},
    {FT_CSV,  ChatKinds,  ".csv", "UTF16",  exportPlain<CWhatsapp2CSVTranslate>},
    {FT_TXT,  ChatKinds,  ".txt", "UTF-16", exportPlain<CWhatsapp2TXTTranslate>},
    {FT_HTML, BookmarkSet, ".html", "UTF-8", exportHtml<CBookmarkTranslate>},
    {FT_HTML, OtherKinds, ".html", "UTF-8", exportHtml<CTableTranslate>},
    {FT_HTML, ChatKinds,  ".html", "UTF-8", exportHtml<CWhatsapp2HtmlTranslate>},
    {DATA_FT(0), OtherKinds, nullptr, nullptr, nullptr}
};

bool rowServes(const ExportRow &row, const PRData *data)
{
    const bool other = CCommonUtils::isOthersType(data->dataType());
    switch (row.kind) {
    case AnyKind: return true;
    case OtherKinds: return other;
    case BookmarkSet: return other && data->dataType() == PRData::Bookmarks;
    case ChatKinds: return !other;
    }
    return false;
}

} // namespace

WhatsAppDataExporter::WhatsAppDataExporter() = default;

WhatsAppDataExporter::~WhatsAppDataExporter() = default;

void WhatsAppDataExporter::setProgressCallback(ProgressCallback callback, void *context)
{
    m_progress.set(callback, context);
}

int WhatsAppDataExporter::export2(PRData *data, const QString &dirPath, const DATA_FT &type,
                                  const QString &ownerName, const QString &kindName,
                                  int itemCount, bool allItems)
{
    m_failureReason.clear();
    if (!data) {
        m_failureReason = QStringLiteral("no record set was given");
        return 1;
    }
    for (const ExportRow *row = kExports; row->run; ++row) {
        if (row->type != type || !rowServes(*row, data))
            continue;
        const ExportJob job{data, QDir(dirPath), ownerName, kindName,
                            QCoreApplication::translate("DataExport", "%1's %2")
                                .arg(ownerName, kindName),
                            itemCount, allItems, m_progress.callback(), m_progress.context(),
                            &m_failureReason, m_convertMedia, m_placedFolder};
        return row->run(job, *row) ? 0 : 1;
    }
    // Nothing is written, and the status says done all the same: the reason tells them apart.
    m_failureReason = QStringLiteral("format %1 is not written by this exporter").arg(int(type));
    return 0;
}
