/*
 * Picks a contact reader by format code and runs it for one import call. The reader is built from
 * the source path and groups held here, fills the caller's list, and is destroyed once its result
 * and failure reason are taken.
 */
#include "dataimporter.h"

#include "contacts/csv/importfromcsv.h"
#include "contacts/vcard/importfromvcard.h"

namespace {

using ReaderRun = int (*)(const DataImporter &entry, QList<IosContact *> &contacts,
                          const DATA_FT &type, const int &mode, QString &failureReason);

// Readers report no progress: the callback is kept for the host's sake only.
template <class Reader>
int runReader(const DataImporter &entry, QList<IosContact *> &contacts, const DATA_FT &type,
              const int &mode, QString &failureReason)
{
    Reader reader(entry.srcFile(), entry.groups());
    const int result = reader.importContacts(contacts, type, mode);
    // Copied whatever the result, unlike in the exporter: a run that reads 0 records can have a
    // reason too.
    failureReason = reader.failureReason();
    return result;
}

struct ReaderRow {
    DATA_FT type;
    ReaderRun run;
};

// Codes without a row are not handled.
const ReaderRow kReaders[] = {
    {FT_CSV, runReader<importFromCsv>},
    {FT_VCARD, runReader<importFromVcard>},
    {DATA_FT(0), nullptr}
};

} // namespace

// The path is copied but groups is kept by reference, so the caller's map must outlive this
// object.
DataImporter::DataImporter(const QString &srcFile, const QMap<QString, qint64> &groups)
    : m_srcFile(srcFile)
    , m_groups(groups)
{
}

DataImporter::~DataImporter() = default;

void DataImporter::setProgressCallback(ProgressCallback callback, void *context)
{
    m_progress.set(callback, context);
}

QMap<QString, qint64> DataImporter::getMapGroupId() const
{
    return m_groups;
}

int DataImporter::import(QList<IosContact *> &contacts, const DATA_FT &type, const int &mode)
{
    m_failureReason.clear();
    // The null run ends the scan, so a new row goes above it.
    for (const ReaderRow *row = kReaders; row->run; ++row) {
        if (row->type == type)
            return row->run(*this, contacts, type, mode, m_failureReason);
    }
    return 0;
}
