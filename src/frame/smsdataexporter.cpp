#include "smsdataexporter.h"

#include "messages/smscommon.h"
#include "messages/smsdata2csv.h"
#include "messages/smsdata2html.h"
#include "messages/smsdata2txt.h"

namespace {

using WriterRun = int (*)(const SMSDataExporter &entry, ProgressCallback callback, void *context,
                          const QString &path, QString &failureReason);

template <class Writer>
int runWriter(const SMSDataExporter &entry, ProgressCallback callback, void *context,
              const QString &path, QString &failureReason)
{
    Writer writer(entry.sessions(), entry.avatarMap());
    writer.setProgressCallback(callback, context);
    writer.setSharedPictureFolder(entry.sharedPictureFolder());
    writer.setFirstToLast(entry.firstToLast());
    writer.setConvertMedia(entry.convertMedia());
    writer.setPlacedFolder(entry.placedFolder());
    const int result = writer.exportSessions(path);
    failureReason = result == 0 ? QString() : writer.failureReason();
    return result;
}

// A row with a null run ends the table; the search in export2 stops there, so new rows go before
// it.
struct WriterRow {
    DATA_FT type;
    WriterRun run;
};

// Codes without a row are not handled.
const WriterRow kWriters[] = {
    {FT_CSV, runWriter<SmsData2CSV>},
    {FT_HTML, runWriter<SmsData2HTML>},
    {FT_TXT, runWriter<SmsData2TXT>},
    {DATA_FT(0), nullptr}
};

} // namespace

// The session list is held by reference, so the caller's list must outlive the exporter; the
// avatar map is held by value.
SMSDataExporter::SMSDataExporter(const QList<const MsgSession *> &sessions,
                                 QMap<QString, QImage> avatars)
    : m_sessions(sessions)
    , avatars(std::move(avatars))
{
}

SMSDataExporter::~SMSDataExporter() = default;

QString SMSDataExporter::conversationName(const MsgSession &session)
{
    return SmsCommon::conversationName(&session);
}

void SMSDataExporter::setProgressCallback(ProgressCallback callback, void *context)
{
    m_progress.set(callback, context);
}

int SMSDataExporter::export2(const QString &path, const DATA_FT &type, const int &)
{
    m_failureReason.clear();
    for (const WriterRow *row = kWriters; row->run; ++row) {
        if (row->type == type)
            return row->run(*this, m_progress.callback(), m_progress.context(), path,
                            m_failureReason);
    }
    // Nothing is written, and the status says done all the same: the reason tells them apart.
    m_failureReason = QStringLiteral("format %1 is not written by this exporter").arg(int(type));
    return 0;
}
