#include "smsdataexporter.h"

#include "messages/smsdata2csv.h"
#include "messages/smsdata2html.h"
#include "messages/smsdata2txt.h"

namespace {

using WriterRun = int (*)(const SMSDataExporter &entry, ProgressCallback callback, void *context,
                          const QString &path);

template <class Writer>
int runWriter(const SMSDataExporter &entry, ProgressCallback callback, void *context,
              const QString &path)
{
    Writer writer(entry.sessions(), entry.avatarMap());
    writer.setProgressCallback(callback, context);
    writer.setSharedPictureFolder(entry.sharedPictureFolder());
    return writer.exportSessions(path);
}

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

SMSDataExporter::SMSDataExporter(const QList<const MsgSession *> &sessions,
                                 QMap<QString, QImage> avatars)
    : m_sessions(sessions)
    , avatars(std::move(avatars))
{
}

SMSDataExporter::~SMSDataExporter() = default;

void SMSDataExporter::setProgressCallback(ProgressCallback callback, void *context)
{
    m_progressCallback = callback;
    m_progressContext = context;
}

int SMSDataExporter::export2(const QString &path, const DATA_FT &type, const int &)
{
    for (const WriterRow *row = kWriters; row->run; ++row) {
        if (row->type == type)
            return row->run(*this, m_progressCallback, m_progressContext, path);
    }
    return 0;
}
