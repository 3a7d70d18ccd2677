#include "contactcsvwriter.h"

#include "fixedcolumns.h"
#include "text/textfile.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

ContactCsvWriter::ContactCsvWriter(const QList<const IosContact *> &contacts,
                                   const QMap<QString, qint64> &groups, const CsvColumn *table,
                                   ColumnWriterMap &writers)
    : DataExporter(contacts, groups)
    , m_table(table)
    , m_writers(writers)
{
    if (writers.isEmpty()) {
        for (const CsvColumn *column = table; !column->header.isEmpty(); ++column)
            writers.insert(column->header, column->writer);
    }
}

ContactCsvWriter::~ContactCsvWriter() = default;

void ContactCsvWriter::setProgressCallback(ProgressCallback callback, void *context)
{
    m_csvProgressCallback = callback;
    m_csvProgressContext = context;
}

bool ContactCsvWriter::report(int total, int current)
{
    return m_csvProgressCallback && m_csvProgressCallback(m_csvProgressContext, total, current);
}

int ContactCsvWriter::exportContacts(const QString &path)
{
    TextFile file;
    if (!file.open(path))
        return -1;
    TextSink &out = file.sink();
    out << QChar(0xFEFF);

    m_headers = headerList();
    m_columns.clear();
    m_columns.reserve(size_t(m_headers.size()));
    for (const QString &header : qAsConst(m_headers)) {
        const ColumnWriter writer = findWriter(header);
        m_columns.push_back({&header, writer, writer ? fixedcolumns::shownMember(writer) : nullptr});
    }

    for (int i = 0; i < m_headers.size(); ++i) {
        if (i > 0)
            out << ',';
        out << '"' << m_headers.at(i) << '"';
    }

    // A full disk or an I/O error shows in the sink or the file; either way the file is not
    // what was asked for, so it is never reported as written.
    const auto failed = [&] { return !file.ok(); };

    const int total = m_contacts.size();
    m_stop = report(total, 0);
    int written = 0;
    for (const IosContact *contact : m_contacts) {
        if (m_stop) {
            out.flush();
            return failed() ? -1 : -2;
        }
        out << '\n';
        writeRow(out, contact);
        if (failed())
            return -1;
        ++written;
        m_stop = report(total, written);
    }

    if (!file.commit())
        return -1;
    m_stop = report(total, written);
    return 0;
}

QStringList ContactCsvWriter::headerList()
{
    QStringList headers;
    for (const CsvColumn *column = m_table; !column->header.isEmpty(); ++column)
        headers.append(column->header);
    return headers;
}

void ContactCsvWriter::writeRow(TextSink &out, const IosContact *contact)
{
    bool first = true;
    for (const Column &column : m_columns) {
        if (!first)
            out << ',';
        first = false;
        if (column.member)
            out.escaped<Dialects::rfc4180Field>(contact->*column.member);
        else
            out.escaped<Dialects::rfc4180Field>(column.writer ? column.writer(*column.header, contact, this) : QString());
    }
}

ColumnWriter ContactCsvWriter::findWriter(const QString &header) const
{
    const auto exact = m_writers.constFind(header);
    if (exact != m_writers.constEnd())
        return exact.value();
    const QString word = header.section(QLatin1Char(' '), 0, 0);
    for (auto it = m_writers.constBegin(); it != m_writers.constEnd(); ++it) {
        if (it.key().contains(word))
            return it.value();
    }
    return nullptr;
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
    const char16_t digits[10] = {
        char16_t('0' + month / 10), char16_t('0' + month % 10), u'/',
        char16_t('0' + day / 10), char16_t('0' + day % 10), u'/',
        char16_t('0' + year / 1000), char16_t('0' + year / 100 % 10),
        char16_t('0' + year / 10 % 10), char16_t('0' + year % 10)};
    return QString(reinterpret_cast<const QChar *>(digits), 10);
}
