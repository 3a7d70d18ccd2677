#include "contactcsvwriter.h"

#include "output/textsink.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

namespace {

const QChar kQuote(QLatin1Char('"'));
const QChar kComma(QLatin1Char(','));
const QChar kLineFeed(QLatin1Char('\n'));

} // namespace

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
    QFile file(path);
    // The sink hands over whole blocks; a second buffer in the file only copies every byte again.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return -1;
    TextSink out(&file);
    out << QChar(0xFEFF);

    m_headers = headerList();
    m_columnWriters.clear();
    m_columnWriters.reserve(m_headers.size());
    for (const QString &header : qAsConst(m_headers))
        m_columnWriters.append(findWriter(header));

    for (int i = 0; i < m_headers.size(); ++i) {
        if (i > 0)
            out << ',';
        out << '"' << m_headers.at(i) << '"';
    }

    // A full disk or an I/O error shows in the sink or the file; either way the file is not
    // what was asked for, so it is never reported as written.
    const auto failed = [&] { return !out.ok() || file.error() != QFileDevice::NoError; };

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

    if (!out.flush() || failed() || !file.flush())
        return -1;
    m_stop = report(total, written);
    file.close();
    return file.error() == QFileDevice::NoError ? 0 : -1;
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
    for (int i = 0; i < m_headers.size(); ++i) {
        if (i > 0)
            out << ',';
        const ColumnWriter writer = m_columnWriters.at(i);
        const QString cell = writer ? writer(m_headers.at(i), contact, this) : QString();
        writeEnclosed(out, cell);
    }
}

void ContactCsvWriter::writeEnclosed(TextSink &out, QStringView cell)
{
    out << '"';
    // Each inner quote doubled, written piece by piece instead of into a copy.
    for (qsizetype quote; (quote = cell.indexOf(kQuote)) >= 0; cell = cell.mid(quote + 1))
        out << cell.left(quote + 1) << '"';
    out << cell << '"';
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

QString ContactCsvWriter::quoteCell(const QString &text)
{
    // A quote or a carriage return needs the enclosing too: other readers take doubled quotes
    // in a bare cell literally and end the row at a bare carriage return.
    for (const QChar c : text) {
        if (c == kComma || c == kLineFeed || c == kQuote || c == QLatin1Char('\r'))
            return enclosedField(text);
    }
    return text;
}

QString ContactCsvWriter::escapeCell(const QString &text)
{
    QString cell = text;
    cell.replace(kQuote, QLatin1String("\"\"\"\""));
    return escapeLineFeeds(cell);
}

QString ContactCsvWriter::escapeLineFeeds(const QString &text)
{
    QString cell = text;
    cell.replace(kLineFeed, QLatin1String("\\n"));
    return cell;
}

QString ContactCsvWriter::enclosedField(const QString &text)
{
    QString cell = text;
    cell.replace(kQuote, QLatin1String("\"\""));
    return kQuote + cell + kQuote;
}

QString ContactCsvWriter::formatDate(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    // The C locale keeps the digits ASCII whatever the user's locale.
    return QLocale::c().toString(dateTime.date(), QStringLiteral("MM/dd/yyyy"));
}
