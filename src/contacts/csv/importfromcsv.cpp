#include "importfromcsv.h"

#include "csvimportdialects.h"
#include "csvnamedcolumns.h"
#include "csvrowsplitter.h"
#include "contacts/contactdates.h"
#include "contacts/contactfileencoding.h"
#include "host/log.h"
#include "host/tablemap.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTextCodec>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

using Groups = QMap<QString, qint64>;

template <QString IosContact::*member>
void readText(const QString &name, IosContact *contact, QStringList cells, const Groups &);
void readBirthday(const QString &name, IosContact *contact, QStringList cells, const Groups &);
template <IosContactProperty::ContactPropertyCategory category,
          QVector<IosContactSimpleProperty *> IosContact::*list>
void readSimple(const QString &name, IosContact *contact, QStringList cells, const Groups &);
void readAddress(const QString &name, IosContact *contact, QStringList cells, const Groups &);
void readDate(const QString &name, IosContact *contact, QStringList cells, const Groups &);
void readIm(const QString &name, IosContact *contact, QStringList cells, const Groups &);
void readImAddress(const QString &name, IosContact *contact, QStringList cells, const Groups &);
void readPersonal(const QString &name, IosContact *contact, QStringList cells, const Groups &);
void readGroup(const QString &name, IosContact *contact, QStringList cells, const Groups &groups);

constexpr auto kPhone = IosContactProperty::CategoryPhone;
constexpr auto kEmail = IosContactProperty::CategoryEmail;
constexpr auto kUrl = IosContactProperty::CategoryUrl;
constexpr auto kRelatedName = IosContactProperty::CategoryRelatedName;

const CsvImportEntry kImportTable[] = {
    {QStringLiteral("Prefix"), 1, readText<&IosContact::prefix>},
    {QStringLiteral("FirstName"), 1, readText<&IosContact::firstName>},
    {QStringLiteral("First"), 1, readText<&IosContact::firstName>},
    {QStringLiteral("FirstNameYomi"), 1, readText<&IosContact::firstNameYomi>},
    {QStringLiteral("MiddleName"), 1, readText<&IosContact::middleName>},
    {QStringLiteral("Middle"), 1, readText<&IosContact::middleName>},
    {QStringLiteral("LastName"), 1, readText<&IosContact::lastName>},
    {QStringLiteral("Last"), 1, readText<&IosContact::lastName>},
    {QStringLiteral("LastNameYomi"), 1, readText<&IosContact::lastNameYomi>},
    {QStringLiteral("Suffix"), 1, readText<&IosContact::suffix>},
    {QStringLiteral("NickName"), 1, readText<&IosContact::nickName>},
    {QStringLiteral("Nickname"), 1, readText<&IosContact::nickName>},
    {QStringLiteral("Company"), 1, readText<&IosContact::company>},
    {QStringLiteral("Department"), 1, readText<&IosContact::department>},
    {QStringLiteral("JobTitle"), 1, readText<&IosContact::jobTitle>},
    {QStringLiteral("Job"), 1, readText<&IosContact::jobTitle>},
    {QStringLiteral("Birthday"), 1, readBirthday},
    {QStringLiteral("Notes"), 1, readText<&IosContact::notes>},
    {QStringLiteral("Phone"), 2, readSimple<kPhone, &IosContact::phones>},
    {QStringLiteral("E-mail"), 2, readSimple<kEmail, &IosContact::emails>},
    {QStringLiteral("Address"), 6, readAddress},
    {QStringLiteral("Date"), 2, readDate},
    {QStringLiteral("IM"), 3, readIm},
    {QStringLiteral("IMAddress"), 1, readImAddress},
    {QStringLiteral("Personal"), 1, readPersonal},
    {QStringLiteral("URL"), 2, readSimple<kUrl, &IosContact::urls>},
    {QStringLiteral("Website"), 2, readSimple<kUrl, &IosContact::urls>},
    {QStringLiteral("Related"), 2, readSimple<kRelatedName, &IosContact::relatedNames>},
    {QStringLiteral("Groups"), 1, readGroup},
    {QString(), 0, nullptr}
};

const QString kOwnLayoutMark = QStringLiteral(" 1 - Type");
const QString kGroupSeparator = QStringLiteral(" - ");

// The import table's row for a field name, or null.
const CsvImportEntry *importEntry(const QString &name)
{
    const auto &rows = tableMap<QHash<QString, const CsvImportEntry *>, kImportTable>(
        [](const CsvImportEntry &row) { return std::make_pair(row.name, &row); });
    return rows.value(name, nullptr);
}

// The day's first moment: where summer time starts at midnight, the day has no 00:00.
QDateTime startOfDay(const QString &text, const QString &format)
{
    return QDate::fromString(text, format).startOfDay();
}

QDateTime parseDate(const QString &text)
{
    // The form the writers produce is read directly; the general parser takes all the rest.
    const QDate date = ContactDates::fromDigits(text, ContactDates::MonthDayYear);
    if (date.isValid())
        return ContactDates::startOfDay(date);
    return startOfDay(text, QStringLiteral("MM/dd/yyyy"));
}

template <QString IosContact::*member>
void readText(const QString &, IosContact *contact, QStringList cells, const Groups &)
{
    if (!cells.isEmpty())
        contact->*member = cells.constFirst();
}

void readBirthday(const QString &, IosContact *contact, QStringList cells, const Groups &)
{
    if (cells.isEmpty())
        return;
    QDateTime birthday = parseDate(cells.constFirst());
    if (!birthday.isValid())
        birthday = startOfDay(cells.constFirst(), QStringLiteral("yyyy-MM-dd"));
    if (birthday.isValid())
        contact->birthday = birthday;
}

// A cell of nothing but blanks holds no entry.
bool isBlank(const QString &cell)
{
    // Most values start with a letter or a digit: the first unit decides, no copy is made.
    return std::all_of(cell.begin(), cell.end(), [](QChar c) { return c.isSpace(); });
}

template <IosContactProperty::ContactPropertyCategory category,
          QVector<IosContactSimpleProperty *> IosContact::*list>
void readSimple(const QString &, IosContact *contact, QStringList cells, const Groups &)
{
    if (cells.size() < 2 || isBlank(cells.at(1)))
        return;
    auto property = new IosContactSimpleProperty(category);
    setPropertyLabel(*property, cells.at(0));
    property->value = cells.at(1);
    (contact->*list).append(property);
}

void readAddress(const QString &, IosContact *contact, QStringList cells, const Groups &)
{
    if (cells.size() < 6)
        return;
    // An address whose parts are all empty is no address.
    bool any = false;
    for (int i = 1; i < 6; ++i)
        any = any || !isBlank(cells.at(i));
    if (!any)
        return;
    auto address = new IosContactAddress();
    setPropertyLabel(*address, cells.at(0));
    address->street = cells.at(1);
    address->city = cells.at(2);
    address->state = cells.at(3);
    address->postalCode = cells.at(4);
    address->country = cells.at(5);
    contact->addresses.append(address);
}

void readDate(const QString &, IosContact *contact, QStringList cells, const Groups &)
{
    if (cells.size() < 2)
        return;
    const QDateTime date = parseDate(cells.at(1));
    if (!date.isValid())
        return;
    auto entry = new IosContactDate();
    setPropertyLabel(*entry, cells.at(0));
    entry->date = date;
    contact->dates.append(entry);
}

void readIm(const QString &, IosContact *contact, QStringList cells, const Groups &)
{
    if (cells.size() < 3 || isBlank(cells.at(2)))
        return;
    auto account = new IosContactIM();
    setPropertyLabel(*account, cells.at(0));
    account->service = cells.at(1);
    account->userName = cells.at(2);
    contact->ims.append(account);
}

void readImAddress(const QString &, IosContact *contact, QStringList cells, const Groups &)
{
    if (cells.isEmpty() || isBlank(cells.constFirst()))
        return;
    auto account = new IosContactIM();
    setPropertyLabel(*account, QStringLiteral("other"));
    // The service word the Outlook layout has always been read back with.
    account->service = QStringLiteral("outlock");
    account->userName = cells.constFirst();
    contact->ims.append(account);
}

void readPersonal(const QString &name, IosContact *contact, QStringList cells, const Groups &groups)
{
    if (cells.isEmpty())
        return;
    readSimple<kUrl, &IosContact::urls>(
        name, contact, QStringList{QStringLiteral("other"), cells.constFirst()}, groups);
}

void readGroup(const QString &, IosContact *contact, QStringList cells, const Groups &groups)
{
    if (cells.isEmpty())
        return;
    const qint64 id = groups.value(cells.constFirst());
    if (id != 0)
        contact->groupIds.insert(id);
}

// The separator the header line uses most outside quotes: a comma, a semicolon (Windows Live Mail
// and spreadsheets in many languages) or a tab.
QChar headerSeparator(const QString &headerLine)
{
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    bool quoted = false;
    for (const QChar c : headerLine) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
        else if (!quoted && c == QLatin1Char('\t'))
            ++tabs;
    }
    if (semicolons > commas && semicolons >= tabs)
        return QLatin1Char(';');
    if (tabs > commas && tabs > semicolons)
        return QLatin1Char('\t');
    return QLatin1Char(',');
}

// The header line's cells, split at separators outside quotes, the quotes dropped: Dutch Outlook
// names columns "Werkadres, straat".
QStringList headerCells(const QString &headerLine, QChar separator)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (const QChar c : headerLine) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == separator && !quoted)
            cells << std::exchange(cell, QString());
        else
            cell += c;
    }
    cells << cell;
    // A quote left open encloses nothing: every separator divides.
    if (quoted)
        return QString(headerLine).remove(QLatin1Char('"')).split(separator);
    return cells;
}

// "Phone 1 - Type" is read under "Phone", "Groups 2" under "Groups".
QString ownFieldName(const QString &header)
{
    const QStringList parts = header.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.size() > 1 ? parts.first().trimmed() : header;
}

// The first column of a numbered group such as "Phone 2 - Type": the one whose prefix before
// " - " differs from the column before it.
bool startsGroup(const QStringList &headers, int column)
{
    const int separator = headers.at(column).indexOf(kGroupSeparator);
    if (separator < 0)
        return false;
    if (column == 0)
        return true;
    const QStringRef prefix = headers.at(column).leftRef(separator);
    const int previous = headers.at(column - 1).indexOf(kGroupSeparator);
    return previous < 0 || headers.at(column - 1).leftRef(previous) != prefix;
}

// A file's text piece by piece, each piece ending after a line feed or at the end of the file.
// One decoder reads all pieces, so a byte-order mark is skipped only at the very start; a line
// feed never falls inside a UTF-8 sequence, so the pieces decode as the whole file would.
class TextPieces
{
public:
    TextPieces(QFile &file, QTextCodec *codec)
        : m_file(file)
        , m_decoder(codec)
    {
    }

    bool atEnd() const { return m_end && m_bytes.isEmpty(); }

    // The next piece, of at least `atLeast` bytes unless the file ends first.
    QString next(int atLeast)
    {
        while (!m_end && (m_lineEnd == 0 || m_bytes.size() < atLeast)) {
            const int old = m_bytes.size();
            const int want = qMax(kPieceBytes, atLeast - old);
            m_bytes.resize(old + want);
            const qint64 got = m_file.read(m_bytes.data() + old, want);
            m_bytes.resize(old + int(qMax<qint64>(got, 0)));
            if (got <= 0)
                m_end = true;
            for (int i = m_bytes.size() - 1; i >= old; --i) {
                if (m_bytes.at(i) == '\n') {
                    m_lineEnd = i + 1;
                    break;
                }
            }
        }
        const int cut = m_end ? m_bytes.size() : m_lineEnd;
        const QString text = m_decoder.toUnicode(m_bytes.constData(), cut);
        m_bytes.remove(0, cut);
        m_lineEnd = 0;
        return text;
    }

private:
    static constexpr int kPieceBytes = 1 << 16;

    QFile &m_file;
    QTextDecoder m_decoder;
    QByteArray m_bytes;
    int m_lineEnd = 0; // just after the last line feed in m_bytes, 0 when there is none
    bool m_end = false;
};

// Why a file gave no contact, as the tool tells it.
QString nothingReadReason(const QByteArray &head, bool vCardText, bool layoutKnown, int rows)
{
    if (head.isEmpty())
        return QStringLiteral("the file is empty");
    const QString start = ContactFileEncoding::describeStart(head);
    const ContactFileEncoding::Kind encoding = ContactFileEncoding::detect(head);
    if (ContactFileEncoding::isBinary(head) && encoding != ContactFileEncoding::Utf16LE
        && encoding != ContactFileEncoding::Utf16BE)
        return QStringLiteral("no CSV text found (the file starts with \"%1\")").arg(start);
    if (vCardText)
        return QStringLiteral("the file holds vCards, not CSV");
    if (!layoutKnown)
        return QStringLiteral("no column of the header is known (it starts with \"%1\")")
            .arg(start);
    if (rows == 0)
        return QStringLiteral("no rows after the header");
    return QStringLiteral("no row gave a contact");
}

} // namespace

importFromCsv::importFromCsv(const QString &srcFile, const QMap<QString, qint64> &groups)
    : m_srcFile(srcFile)
    , m_groups(groups)
{
}

FieldReader importFromCsv::reader(const QString &name)
{
    const CsvImportEntry *entry = importEntry(name);
    return entry ? entry->reader : nullptr;
}

int importFromCsv::cellCount(const QString &name)
{
    const CsvImportEntry *entry = importEntry(name);
    return entry ? entry->cellCount : 0;
}

void importFromCsv::planOwnColumns(const QStringList &headers)
{
    m_ownColumns.clear();
    m_ownColumns.reserve(headers.size());
    for (int i = 0; i < headers.size(); ++i) {
        OwnColumn column;
        column.name = ownFieldName(headers.at(i));
        const CsvImportEntry *entry = importEntry(column.name);
        column.reader = entry ? entry->reader : nullptr;
        column.count = entry ? entry->cellCount : 0;
        column.startsGroup = column.count > 1 && startsGroup(headers, i);
        m_ownColumns.append(column);
    }
}

IosContact *importFromCsv::readOwnRow(const CsvRowSplitter &row)
{
    std::unique_ptr<IosContact> contact(new IosContact());
    const int cells = row.cellCount();
    for (int i = 0; i < cells; ++i) {
        const OwnColumn &column = m_ownColumns.at(i);
        const int count = column.count;
        if (column.startsGroup) {
            // A numbered group is read from its first column even when only a later cell is set.
            const int end = qMin(cells, i + count);
            int k = i;
            while (k < end && row.cellIsBlank(k))
                ++k;
            if (k == end)
                continue;
        } else if (row.cellIsBlank(i)) {
            continue;
        }
        if (!column.reader || count < 1)
            continue;
        if (i + count > cells)
            break;
        column.reader(column.name, contact.get(), fieldCells(row, i, count), m_groups);
        i += count - 1;
    }
    return contact.release();
}

// The cells from `from` on, in a list kept per cell count: the readers take their cells by
// value, and a list nobody else holds is refilled without allocating.
const QStringList &importFromCsv::fieldCells(const CsvRowSplitter &row, int from, int count)
{
    if (m_fieldCells.size() <= count)
        m_fieldCells.resize(count + 1);
    QStringList &field = m_fieldCells[count];
    if (field.size() != count) {
        field.clear();
        for (int k = 0; k < count; ++k)
            field.append(row.cell(from + k));
    } else {
        for (int k = 0; k < count; ++k)
            field[k] = row.cell(from + k);
    }
    return field;
}

int importFromCsv::importContacts(QList<IosContact *> &contacts, const DATA_FT &, const int &)
{
    Log("importFromCsv", 1, "import");
    m_failureReason.clear();
    ContactDates::forgetDays();
    QFile file(m_srcFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_failureReason = file.errorString();
        return -1;
    }
    const QByteArray head = file.peek(1 << 16);
    // The file is read and decoded a piece at a time, so its whole text is never held at once.
    TextPieces pieces(file, ContactFileEncoding::codec(ContactFileEncoding::detect(head)));
    QString text = pieces.next(0);
    bool complete = pieces.atEnd();
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // vCard files may open with blank lines (the generic form does), so they are skipped here.
    const bool vCardText = QStringView(text).trimmed().startsWith(QLatin1String("BEGIN:VCARD"),
                                                                  Qt::CaseInsensitive);

    int headerEnd = text.indexOf(QLatin1Char('\n'));
    if (headerEnd < 0)
        headerEnd = text.size();
    QString headerLine = text.left(headerEnd);
    if (headerLine.endsWith(QLatin1Char('\r')))
        headerLine.chop(1);
    const QChar separator = headerSeparator(headerLine);
    const bool ownLayout = separator == QLatin1Char(',') && headerLine.contains(kOwnLayoutMark);
    const QStringList headers = headerCells(headerLine, separator);
    // The layout is told from the whole header: the own one, those of other address books by
    // their own column names, the four older ones by the first header, else plain column names.
    CsvNamedColumns named;
    bool byNames = false;
    CsvDialectMapper dialect = nullptr;
    if (!(ownLayout && !CsvNamedColumns::isGoogleHeader(headers))) {
        byNames = named.chooseLayout(headers);
        if (!byNames && separator == QLatin1Char(','))
            dialect = csvDialectFor(headers.first());
        if (!byNames && !dialect)
            byNames = named.chooseByName(headers);
    }
    const bool own = ownLayout && !byNames;

    int rows = 0;
    int added = 0;
    int from = headerEnd + 1;
    QStringList cells;
    // Every row of a file has the same header, so its columns are understood once.
    if (own)
        planOwnColumns(headers);
    CsvRowSplitter splitter(text, from, complete);
    splitter.setSeparator(separator);
    for (;;) {
        bool cut = false;
        while (splitter.hasNext()) {
            if (!splitter.scanRow()) {
                cut = true;
                break;
            }
            ++rows;
            IosContact *contact = nullptr;
            if (own) {
                // A row whose number of cells differs from the header's yields no contact.
                if (splitter.cellCount() != headers.size())
                    continue;
                // Blank cells are skipped, so only the cells a field reads become strings.
                contact = readOwnRow(splitter);
            } else if (splitter.cellCount() > 0 && (byNames || dialect)) {
                // Other programs' rows may hold a cell more or fewer than their header.
                splitter.fillRow(cells);
                while (cells.size() < headers.size())
                    cells.append(QString());
                while (cells.size() > headers.size())
                    cells.removeLast();
                contact = byNames ? named.readRow(cells, m_groups) : dialect(headers, cells, m_groups);
                // A row of the header's width that holds nothing to read (empty cells, or only
                // the layout's fixed ones such as "SMTP") stands for a contact without data,
                // as the address books write one.
                if (!contact && splitter.cellCount() == headers.size())
                    contact = new IosContact();
            }
            if (contact) {
                contacts.append(contact);
                ++added;
            }
        }
        if (complete)
            break;
        // A row the piece ends inside is read again with the next piece, which is at least as
        // long again, so a quote left open to the end of a large file is not rescanned often.
        const QString rest = cut ? text.mid(splitter.rowStart()) : QString();
        text = rest + pieces.next(rest.size());
        from = 0;
        complete = pieces.atEnd();
        splitter.restart(text, from, complete);
    }
    file.close();
    Log("importFromCsv", 1, "lstlstAllInfo cnt:%d", rows);
    ContactDates::forgetDays();
    if (added == 0)
        m_failureReason = nothingReadReason(head, vCardText, own || byNames || dialect, rows);
    return added;
}
