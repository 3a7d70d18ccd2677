/*
 * Turns a format code into one run of the matching contact writer. export2 scans a table of code
 * and function pairs; the function it finds builds a writer on the stack over the caller's
 * contacts and groups, hands it the progress callback, runs it and copies out its failure reason.
 * A new format needs a row, and a new adapter only if its exportContacts takes other arguments.
 */
#include "dataexporter.h"

#include "contacts/contactfilenames.h"
#include "contacts/csv/data2csv.h"
#include "contacts/csv/export2csv_aol.h"
#include "contacts/csv/export2csv_hotmail.h"
#include "contacts/csv/export2csv_olmail.h"
#include "contacts/vcard/export2vcard.h"
#include "contacts/vcard/export2vcard_gmail.h"
#include "contacts/vcard/export2vcard_yahoo.h"


namespace {

using WriterRun = int (*)(const DataExporter &entry, ProgressCallback callback, void *context,
                          const QString &path, int fileMode, QString &failureReason);

template <class Writer>
int runCsvWriter(const DataExporter &entry, ProgressCallback callback, void *context,
                 const QString &path, int, QString &failureReason)
{
    Writer writer(entry.contacts(), entry.groups());
    writer.setProgressCallback(callback, context);
    const int result = writer.exportContacts(path);
    // Copied out before the return because the writer, and the reason it holds, ends with this
    // function.
    failureReason = result == 0 ? QString() : writer.failureReason();
    return result;
}

// Separate from runCsvWriter because these writers also take fileMode, and take it before the
// path.
template <class Writer>
int runVcardWriter(const DataExporter &entry, ProgressCallback callback, void *context,
                   const QString &path, int fileMode, QString &failureReason)
{
    Writer writer(entry.contacts(), entry.groups());
    writer.setProgressCallback(callback, context);
    const int result = writer.exportContacts(fileMode, path);
    failureReason = result == 0 ? QString() : writer.failureReason();
    return result;
}

struct WriterRow {
    DATA_FT type;
    WriterRun run;
};

// Codes without a row are not handled.
const WriterRow kWriters[] = {
    {FT_CSV, runCsvWriter<Data2CSV>},
    {FT_CSV_HOTMAIL, runCsvWriter<Export2CSV_HotMail>},
    {FT_CSV_OUTLOOK, runCsvWriter<Export2CSV_OlMail>},
    {FT_CSV_AOL, runCsvWriter<Export2csv_Aol>},
    {FT_VCARD, runVcardWriter<Export2VCARD>},
    {FT_VCARD_YAHOO, runVcardWriter<Export2VCARD_Yahoo>},
    {FT_VCARD_GMAIL, runVcardWriter<Export2VCARD_GMail>},
    {DATA_FT(0), nullptr}
};

} // namespace

// Both containers are held by reference, not copied, so they must outlive this object: a temporary
// passed here would be gone before export2 runs.
DataExporter::DataExporter(const QList<const IosContact *> &contacts,
                           const QMap<QString, qint64> &groups)
    : m_contacts(contacts)
    , m_groups(groups)
{
}

DataExporter::~DataExporter() = default;

void DataExporter::setProgressCallback(ProgressCallback callback, void *context)
{
    m_progress.set(callback, context);
}

int DataExporter::export2(const QString &path, const DATA_FT &type, const int &fileMode)
{
    m_failureReason.clear();
    // The scan ends at the row whose run is null, so that row has to stay last; its code 0 is
    // never compared.
    for (const WriterRow *row = kWriters; row->run; ++row) {
        if (row->type == type)
            return row->run(*this, m_progress.callback(), m_progress.context(), path, fileMode,
                            m_failureReason);
    }
    m_failureReason = QStringLiteral("format %1 is not written by this exporter").arg(int(type));
    return -1;
}

QMap<QString, qint64> DataExporter::getMapGroupId() const
{
    return m_groups;
}

void DataExporter::makeLikeFileName(QString &name)
{
    ContactFileNames::removeForbidden(name);
}
