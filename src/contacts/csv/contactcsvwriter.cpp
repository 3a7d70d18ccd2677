/*
 * Runs an export from opening the file to committing it, with one row per contact in between. The
 * layout supplies the content through headerList, prepareColumns and writeRow, called in that
 * order. A failed open, write or commit returns -1 and a requested stop -2, each with its reason
 * kept for the caller.
 */
#include "contactcsvwriter.h"

#include "text/textfile.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

// Both containers are held by reference and must outlive the writer.
ContactCsvWriter::ContactCsvWriter(const QList<const IosContact *> &contacts,
                                   const QMap<QString, qint64> &groups)
    : m_contacts(contacts)
    , m_groups(groups)
{
}

ContactCsvWriter::~ContactCsvWriter() = default;

void ContactCsvWriter::setProgressCallback(ProgressCallback callback, void *context)
{
    m_progress.set(callback, context);
}

int ContactCsvWriter::exportContacts(const QString &path)
{
    m_failureReason.clear();
    TextFile file;
    if (!file.open(path)) {
        m_failureReason = file.errorString();
        return -1;
    }
    TextSink &out = file.sink();
    out << QChar(0xFEFF);

    const QStringList headers = headerList();
    prepareColumns(headers);

    for (int i = 0; i < headers.size(); ++i) {
        if (i > 0)
            out << ',';
        out << '"' << headers.at(i) << '"';
    }

    // A full disk or an I/O error shows in the sink or the file; either way the file is not
    // what was asked for, so it is never reported as written.
    const auto failed = [&] {
        if (file.ok())
            return false;
        m_failureReason = file.errorString();
        return true;
    };

    const int total = m_contacts.size();
    m_progress.report(total, 0);
    int written = 0;
    for (const IosContact *contact : m_contacts) {
        if (m_progress.stopRequested()) {
            // The stop is checked between rows, so no row is cut in half. Flushing first lets an
            // error in text still buffered show up as -1 instead of -2.
            out.flush();
            if (failed())
                return -1;
            m_failureReason = m_progress.stoppedAfter("contacts");
            return -2;
        }
        // The line feed goes before each row, so writeRow must not end its row with one, and the
        // file has none after the last row.
        out << '\n';
        writeRow(out, *contact);
        if (failed())
            return -1;
        ++written;
        m_progress.report(total, written);
    }

    // Committing can still fail after every row has passed its check.
    if (!file.commit()) {
        m_failureReason = file.errorString();
        return -1;
    }
    m_progress.report(total, written);
    return 0;
}

QString ContactCsvWriter::formatDate(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    int year, month, day;
    dateTime.date().getDate(&year, &month, &day);
    // Other years take the C locale's sign and padding, its digits ASCII whatever the user's.
    if (year < 1 || year > 9999)
        return QLocale::c().toString(dateTime.date(), QStringLiteral("MM/dd/yyyy"));
    // The range check above keeps the year to four digits: 2024 splits into 2, 20 % 10 = 0, 202 %
    // 10 = 2 and 4.
    const char16_t digits[10] = {
        char16_t('0' + month / 10), char16_t('0' + month % 10), u'/',
        char16_t('0' + day / 10), char16_t('0' + day % 10), u'/',
        char16_t('0' + year / 1000), char16_t('0' + year / 100 % 10),
        char16_t('0' + year / 10 % 10), char16_t('0' + year % 10)};
    return QString(reinterpret_cast<const QChar *>(digits), 10);
}
