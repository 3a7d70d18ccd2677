#include "importfromcsv.h"

#include "csvimportdialects.h"
#include "csvrowsplitter.h"
#include "contacts/contactdates.h"
#include "frame/host/log.h"

#include <QDateTime>
#include <QFile>
#include <QMap>
#include <QTextCodec>

#include <memory>

namespace {

void readText(const QString &name, IosContact *contact, QStringList cells, DataImporter *);
void readBirthday(const QString &name, IosContact *contact, QStringList cells, DataImporter *);
void readSimple(const QString &name, IosContact *contact, QStringList cells, DataImporter *);
void readAddress(const QString &name, IosContact *contact, QStringList cells, DataImporter *);
void readDate(const QString &name, IosContact *contact, QStringList cells, DataImporter *);
void readIm(const QString &name, IosContact *contact, QStringList cells, DataImporter *);
void readImAddress(const QString &name, IosContact *contact, QStringList cells, DataImporter *);
void readPersonal(const QString &name, IosContact *contact, QStringList cells, DataImporter *);
void readGroup(const QString &name, IosContact *contact, QStringList cells, DataImporter *importer);

} // namespace

static const CsvImportEntry kImportTable[] = {
    {QStringLiteral("Prefix"), 1, readText},
    {QStringLiteral("FirstName"), 1, readText},
    {QStringLiteral("First"), 1, readText},
    {QStringLiteral("FirstNameYomi"), 1, readText},
    {QStringLiteral("MiddleName"), 1, readText},
    {QStringLiteral("Middle"), 1, readText},
    {QStringLiteral("LastName"), 1, readText},
    {QStringLiteral("Last"), 1, readText},
    {QStringLiteral("LastNameYomi"), 1, readText},
    {QStringLiteral("Suffix"), 1, readText},
    {QStringLiteral("NickName"), 1, readText},
    {QStringLiteral("Nickname"), 1, readText},
    {QStringLiteral("Company"), 1, readText},
    {QStringLiteral("Department"), 1, readText},
    {QStringLiteral("JobTitle"), 1, readText},
    {QStringLiteral("Job"), 1, readText},
    {QStringLiteral("Birthday"), 1, readBirthday},
    {QStringLiteral("Notes"), 1, readText},
    {QStringLiteral("Phone"), 2, readSimple},
    {QStringLiteral("E-mail"), 2, readSimple},
    {QStringLiteral("Address"), 6, readAddress},
    {QStringLiteral("Date"), 2, readDate},
    {QStringLiteral("IM"), 3, readIm},
    {QStringLiteral("IMAddress"), 1, readImAddress},
    {QStringLiteral("Personal"), 1, readPersonal},
    {QStringLiteral("URL"), 2, readSimple},
    {QStringLiteral("Website"), 2, readSimple},
    {QStringLiteral("Related"), 2, readSimple},
    {QStringLiteral("Groups"), 1, readGroup},
    {QString(), 0, nullptr}
};

namespace {

struct TextMember {
    const char *name;
    QString IosContact::*member;
};

const TextMember kTextMembers[] = {
    {"Prefix", &IosContact::prefix},
    {"FirstName", &IosContact::firstName},
    {"First", &IosContact::firstName},
    {"FirstNameYomi", &IosContact::firstNameYomi},
    {"MiddleName", &IosContact::middleName},
    {"Middle", &IosContact::middleName},
    {"LastName", &IosContact::lastName},
    {"Last", &IosContact::lastName},
    {"LastNameYomi", &IosContact::lastNameYomi},
    {"Suffix", &IosContact::suffix},
    {"NickName", &IosContact::nickName},
    {"Nickname", &IosContact::nickName},
    {"Company", &IosContact::company},
    {"Department", &IosContact::department},
    {"JobTitle", &IosContact::jobTitle},
    {"Job", &IosContact::jobTitle},
    {"Notes", &IosContact::notes},
    {nullptr, nullptr}
};

// The kind of entry a multi-cell field name stands for, and the list that receives it.
struct SimpleKind {
    const char *name;
    IosContactProperty::ContactPropertyCategory category;
    QVector<IosContactSimpleProperty *> IosContact::*list;
};

const SimpleKind kSimpleKinds[] = {
    {"Phone", IosContactProperty::CategoryPhone, &IosContact::phones},
    {"E-mail", IosContactProperty::CategoryEmail, &IosContact::emails},
    {"URL", IosContactProperty::CategoryUrl, &IosContact::urls},
    {"Website", IosContactProperty::CategoryUrl, &IosContact::urls},
    {"Personal", IosContactProperty::CategoryUrl, &IosContact::urls},
    {"Related", IosContactProperty::CategoryRelatedName, &IosContact::relatedNames},
    {nullptr, IosContactProperty::CategoryPhone, nullptr}
};

const QString kOwnLayoutMark = QStringLiteral(" 1 - Type");
const QString kGroupSeparator = QStringLiteral(" - ");

QMap<QString, FieldReader> &readerMap()
{
    static QMap<QString, FieldReader> map;
    return map;
}

QMap<QString, int> &cellCountMap()
{
    static QMap<QString, int> map;
    return map;
}

const SimpleKind *simpleKind(const QString &name)
{
    for (const SimpleKind *kind = kSimpleKinds; kind->name; ++kind) {
        if (name == QLatin1String(kind->name))
            return kind;
    }
    return nullptr;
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

void readText(const QString &name, IosContact *contact, QStringList cells, DataImporter *)
{
    if (cells.isEmpty())
        return;
    for (const TextMember *row = kTextMembers; row->name; ++row) {
        if (name == QLatin1String(row->name)) {
            contact->*(row->member) = cells.first();
            return;
        }
    }
}

void readBirthday(const QString &, IosContact *contact, QStringList cells, DataImporter *)
{
    if (cells.isEmpty())
        return;
    QDateTime birthday = parseDate(cells.first());
    if (!birthday.isValid())
        birthday = startOfDay(cells.first(), QStringLiteral("yyyy-MM-dd"));
    if (birthday.isValid())
        contact->birthday = birthday;
}

void readSimple(const QString &name, IosContact *contact, QStringList cells, DataImporter *)
{
    const SimpleKind *kind = simpleKind(name);
    if (!kind || cells.size() < 2)
        return;
    auto property = new IosContactSimpleProperty(kind->category);
    setPropertyLabel(*property, cells.at(0));
    property->value = cells.at(1);
    (contact->*(kind->list)).append(property);
}

void readAddress(const QString &, IosContact *contact, QStringList cells, DataImporter *)
{
    if (cells.size() < 6)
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

void readDate(const QString &, IosContact *contact, QStringList cells, DataImporter *)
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

void readIm(const QString &, IosContact *contact, QStringList cells, DataImporter *)
{
    if (cells.size() < 3)
        return;
    auto account = new IosContactIM();
    setPropertyLabel(*account, cells.at(0));
    account->service = cells.at(1);
    account->userName = cells.at(2);
    contact->ims.append(account);
}

void readImAddress(const QString &, IosContact *contact, QStringList cells, DataImporter *)
{
    if (cells.isEmpty())
        return;
    auto account = new IosContactIM();
    setPropertyLabel(*account, QStringLiteral("other"));
    // The service word the Outlook layout has always been read back with.
    account->service = QStringLiteral("outlock");
    account->userName = cells.first();
    contact->ims.append(account);
}

void readPersonal(const QString &name, IosContact *contact, QStringList cells, DataImporter *importer)
{
    if (cells.isEmpty())
        return;
    readSimple(name, contact, QStringList{QStringLiteral("other"), cells.first()}, importer);
}

void readGroup(const QString &, IosContact *contact, QStringList cells, DataImporter *importer)
{
    if (cells.isEmpty())
        return;
    const qint64 id = importer->groups().value(cells.first());
    if (id != 0)
        contact->groupIds.insert(id);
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

// What trimmed().isEmpty() says, without making the trimmed copy.
bool isBlank(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

bool allBlank(const QStringList &cells, int from, int count)
{
    const int end = qMin(cells.size(), from + count);
    for (int i = from; i < end; ++i) {
        if (!isBlank(cells.at(i)))
            return false;
    }
    return true;
}

QString decodeUtf8(const QByteArray &bytes)
{
    QTextCodec *codec = QTextCodec::codecForName("UTF-8");
    QTextDecoder decoder(codec); // skips a leading byte-order mark
    return decoder.toUnicode(bytes);
}

} // namespace

importFromCsv::importFromCsv(const QString &srcFile, const QMap<QString, qint64> &groups)
    : DataImporter(srcFile, groups)
{
    QMap<QString, FieldReader> &readers = readerMap();
    QMap<QString, int> &counts = cellCountMap();
    if (readers.isEmpty()) {
        for (const CsvImportEntry *entry = kImportTable; !entry->name.isEmpty(); ++entry)
            readers.insert(entry->name, entry->reader);
    }
    if (counts.isEmpty()) {
        for (const CsvImportEntry *entry = kImportTable; !entry->name.isEmpty(); ++entry)
            counts.insert(entry->name, entry->cellCount);
    }
}

FieldReader importFromCsv::reader(const QString &name)
{
    return readerMap().value(name, nullptr);
}

int importFromCsv::cellCount(const QString &name)
{
    return cellCountMap().value(name, 0);
}

void importFromCsv::planOwnColumns(const QStringList &headers)
{
    if (!m_ownColumns.isEmpty() && m_plannedHeaders == headers)
        return;
    m_plannedHeaders = headers;
    m_ownColumns.clear();
    m_ownColumns.reserve(headers.size());
    for (int i = 0; i < headers.size(); ++i) {
        OwnColumn column;
        column.name = ownFieldName(headers.at(i));
        column.reader = reader(column.name);
        column.count = cellCount(column.name);
        column.startsGroup = column.count > 1 && startsGroup(headers, i);
        m_ownColumns.append(column);
    }
}

IosContact *importFromCsv::readOwnRow(const QStringList &headers, const QStringList &cells)
{
    if (cells.size() != headers.size())
        return nullptr;
    // Every row of a file has the same header, so its columns are understood once.
    planOwnColumns(headers);
    std::unique_ptr<IosContact> contact(new IosContact());
    for (int i = 0; i < cells.size(); ++i) {
        const OwnColumn &column = m_ownColumns.at(i);
        const int count = column.count;
        // A numbered group is read from its first column even when only a later cell is set.
        if (column.startsGroup ? allBlank(cells, i, count) : isBlank(cells.at(i)))
            continue;
        if (!column.reader || count < 1)
            continue;
        if (i + count > cells.size())
            break;
        column.reader(column.name, contact.get(), cells.mid(i, count), this);
        i += count - 1;
    }
    return contact.release();
}

int importFromCsv::importContacts(QList<IosContact *> &contacts, const DATA_FT &, const int &)
{
    Log("importFromCsv", 1, "import");
    ContactDates::forgetDays();
    QFile file(m_srcFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = decodeUtf8(file.readAll());
    file.close();

    int headerEnd = text.indexOf(QLatin1Char('\n'));
    if (headerEnd < 0)
        headerEnd = text.size();
    QString headerLine = text.left(headerEnd);
    if (headerLine.endsWith(QLatin1Char('\r')))
        headerLine.chop(1);
    const bool ownLayout = headerLine.contains(kOwnLayoutMark);
    headerLine.remove(QLatin1Char('"'));
    const QStringList headers = headerLine.split(QLatin1Char(','));
    const CsvDialectMapper dialect = ownLayout ? nullptr : csvDialectFor(headers.first());

    CsvRowSplitter splitter(text, headerEnd + 1);
    int rows = 0;
    int added = 0;
    while (splitter.hasNext()) {
        const QStringList cells = splitter.next();
        ++rows;
        if (cells.size() != headers.size())
            continue;
        IosContact *contact = nullptr;
        if (ownLayout)
            contact = readOwnRow(headers, cells);
        else if (dialect)
            contact = dialect(headers, cells, this);
        if (contact) {
            contacts.append(contact);
            ++added;
        }
    }
    Log("importFromCsv", 1, "lstlstAllInfo cnt:%d", rows);
    ContactDates::forgetDays();
    return added;
}
