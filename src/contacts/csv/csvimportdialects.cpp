#include "csvimportdialects.h"

#include "importfromcsv.h"

#include "contacts/contactlabelwords.h"

#include <QSet>

#include <memory>

namespace {

// What a recognition rule decided for the column at hand.
enum class Pick {
    None,    // no rule matched: the field is read under its name with its own cell count
    Cells,   // a rule chose the field name and its cells
    Skip     // the column is passed over
};

struct Walk {
    const QStringList &headers;
    const QStringList &cells;
    QSet<int> consumed;
    bool birthdaySeen = false;

    QString header(int i) const { return headers.at(i); }
    QString cell(int i) const { return cells.at(i); }
    int size() const { return cells.size(); }
};

typedef Pick (*Recognise)(Walk &walk, int &i, QString &name, QStringList &cells);
typedef bool (*HasContent)(const Walk &walk, int i);

struct Dialect {
    Recognise recognise;
    bool nameIsWholeHeader;
    HasContent hasContent;
};

QStringList blankParts(const QString &header)
{
    return header.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString firstPart(const QString &header)
{
    const QStringList parts = blankParts(header);
    return parts.isEmpty() ? QString() : parts.first().trimmed();
}

bool contains(const QString &header, const char *word)
{
    return header.contains(QLatin1String(word));
}

bool cellHasContent(const Walk &walk, int i)
{
    return !walk.cell(i).trimmed().isEmpty();
}

// Cells i .. i + count - 1 when the row has them all.
bool takeCells(const Walk &walk, int from, int count, QStringList &cells)
{
    if (from + count > walk.size())
        return false;
    cells += walk.cells.mid(from, count);
    return true;
}

// The shape most rules share: the column's cell under a field name, after a fixed type word.
Pick typedCell(const Walk &walk, int i, const char *field, const char *word, QString &name,
               QStringList &cells)
{
    name = QLatin1String(field);
    cells << QLatin1String(word) << walk.cell(i);
    return Pick::Cells;
}

// --- Dialect A: the AOL address book ("FirstName", "HomeStreet", "Phone1Type" ...).

const char *const kAddressParts[] = {"City", "State", "PostalCode", "Country"};

// The columns of the address whose street column is at `street`: the ones whose header, trimmed,
// is the street header's prefix followed by City, State, PostalCode or Country; -1 when absent.
QVector<int> addressCompanions(const Walk &walk, int street)
{
    const QString prefix = walk.header(street).remove(QLatin1String("Street")).trimmed();
    QVector<int> columns;
    for (const char *part : kAddressParts) {
        const QString wanted = prefix + QLatin1String(part);
        int found = -1;
        for (int j = 0; j < walk.size() && found < 0; ++j) {
            if (j != street && !walk.consumed.contains(j) && walk.header(j).trimmed() == wanted)
                found = j;
        }
        columns.append(found);
    }
    return columns;
}

bool isAddressStreet(const QString &header)
{
    return contains(header, "Street") && !contains(header, "Phone");
}

// An address is read when any of its five cells is set, not only its street.
bool aolHasContent(const Walk &walk, int i)
{
    if (cellHasContent(walk, i))
        return true;
    if (!isAddressStreet(walk.header(i)))
        return false;
    for (int column : addressCompanions(walk, i)) {
        if (column >= 0 && cellHasContent(walk, column))
            return true;
    }
    return false;
}

// The address book's type cells ("Cellular", "Business") as the standard words they stand for.
QString standardWord(IosContactProperty::ContactPropertyCategory category, const QString &word)
{
    const QString standard = ContactLabelWords::standardLabel(category, QStringList{word});
    return standard.isEmpty() ? word : standard;
}

Pick recogniseAol(Walk &walk, int &i, QString &name, QStringList &cells)
{
    const QString h = walk.header(i);
    if (contains(h, "Phone") && !contains(h, "Type") && i + 1 < walk.size()) {
        name = QStringLiteral("Phone");
        const QString next = walk.header(i + 1);
        if (contains(next, "Phone") && contains(next, "Type")) {
            cells << standardWord(IosContactProperty::CategoryPhone, walk.cell(i + 1)) << walk.cell(i);
            ++i;
        }
        return Pick::Cells;
    }
    if (contains(h, "Street")) {
        name = QStringLiteral("Address");
        const QString type = QString(h).remove(QLatin1String("Street")).trimmed();
        cells << standardWord(IosContactProperty::CategoryAddress, type) << walk.cell(i);
        for (int column : addressCompanions(walk, i)) {
            cells << (column >= 0 ? walk.cell(column) : QString());
            if (column >= 0)
                walk.consumed.insert(column);
        }
        return Pick::Cells;
    }
    if (contains(h, "Birthday"))
        return typedCell(walk, i, "Date", "birthday", name, cells);
    if (contains(h, "Anniversary"))
        return typedCell(walk, i, "Date", "anniversary", name, cells);
    if (contains(h, "URL"))
        return typedCell(walk, i, "URL", "Business", name, cells);
    if (contains(h, "E-mail"))
        return typedCell(walk, i, "E-mail", "home", name, cells);
    return Pick::None;
}

// --- Dialect B: Outlook and Hotmail ("First Name", "Home Phone", "Business Street" ...).

// Street, city, state, postal code and country stand side by side from the street column on.
Pick addressFromFiveColumns(Walk &walk, int &i, QString &name, QStringList &cells)
{
    name = QStringLiteral("Address");
    cells << firstPart(walk.header(i));
    if (i + 4 < walk.size()) {
        takeCells(walk, i, 5, cells);
        i += 4;
    }
    return Pick::Cells;
}

Pick recogniseOutlook(Walk &walk, int &i, QString &name, QStringList &cells)
{
    const QString h = walk.header(i);
    const int parts = blankParts(h).size();
    // "Company Yomi", and the e-mail type columns ("SMTP"), which are no addresses.
    if (contains(h, "Company Yomi") || (contains(h, "E-mail") && contains(h, "Type")))
        return Pick::Skip;
    if (contains(h, "Phone") && parts >= 2) {
        name = QStringLiteral("Phone");
        cells << firstPart(h) << walk.cell(i);
        return Pick::Cells;
    }
    if (contains(h, "Street") && parts >= 2)
        return addressFromFiveColumns(walk, i, name, cells);
    if (contains(h, "Birthday")) {
        // The first birthday column is the person's birthday, any later one a dated entry.
        if (!walk.birthdaySeen) {
            walk.birthdaySeen = true;
            name = QStringLiteral("Birthday");
            cells << walk.cell(i);
        } else {
            name = QStringLiteral("Date");
            cells << QStringLiteral("birthday") << walk.cell(i);
        }
        return Pick::Cells;
    }
    if (contains(h, "Anniversary"))
        return typedCell(walk, i, "Date", "anniversary", name, cells);
    if (contains(h, "E-mail"))
        return typedCell(walk, i, "E-mail", "home", name, cells);
    return Pick::None;
}

// --- Dialect C: first header "Name" ("Name Prefix", "Address 1 - Type" ...).

Pick recogniseNameFirst(Walk &walk, int &i, QString &name, QStringList &cells)
{
    const QString h = walk.header(i);
    if (contains(h, "Address")) {
        name = QStringLiteral("Address");
        if (i + 7 < walk.size()) {
            // The fourth column of the group is not part of the address.
            for (int offset : {0, 1, 2, 4, 5, 6})
                cells << walk.cell(i + offset);
            i += 7;
        }
        return Pick::Cells;
    }
    if (contains(h, "Birthday"))
        return typedCell(walk, i, "Date", "birthday", name, cells);
    if (h == QLatin1String("Name")) {
        name = QStringLiteral("FirstName");
        cells << walk.cell(i);
        return Pick::Cells;
    }
    if (h == QLatin1String("Name Prefix")) {
        name = QStringLiteral("Prefix");
        cells << walk.cell(i);
        return Pick::Cells;
    }
    return Pick::None;
}

// --- Dialect D: first header "First" ("Email", "Home Address", "Personal Website" ...).

Pick recogniseFirst(Walk &walk, int &i, QString &name, QStringList &cells)
{
    const QString h = walk.header(i);
    if (contains(h, "Phone"))
        return typedCell(walk, i, "Phone", "home", name, cells);
    if (contains(h, "Email"))
        return typedCell(walk, i, "E-mail", "home", name, cells);
    if (contains(h, "Address") && blankParts(h).size() >= 2)
        return addressFromFiveColumns(walk, i, name, cells);
    if (contains(h, "Birthday"))
        return typedCell(walk, i, "Date", "birthday", name, cells);
    if (contains(h, "Website"))
        return typedCell(walk, i, "Website", "home page", name, cells);
    return Pick::None;
}

IosContact *walkRow(const Dialect &dialect, const QStringList &headers, const QStringList &cells,
                    const QMap<QString, qint64> &groups)
{
    std::unique_ptr<IosContact> contact(new IosContact());
    Walk walk{headers, cells, {}};
    for (int i = 0; i < walk.size(); ++i) {
        if (walk.consumed.contains(i) || !dialect.hasContent(walk, i))
            continue;
        const QString header = walk.header(i);
        QString name = header;
        if (!dialect.nameIsWholeHeader && blankParts(header).size() > 1)
            name = firstPart(header);
        QStringList picked;
        const Pick pick = dialect.recognise(walk, i, name, picked);
        if (pick == Pick::Skip)
            continue;
        const FieldReader read = importFromCsv::reader(name);
        if (!read)
            continue;
        if (pick == Pick::None) {
            const int count = importFromCsv::cellCount(name);
            if (!takeCells(walk, i, count, picked))
                break;
            i += count - 1;
        }
        read(name, contact.get(), picked, groups);
    }
    return contact.release();
}

IosContact *mapAol(const QStringList &headers, const QStringList &cells, const QMap<QString, qint64> &groups)
{
    return walkRow({recogniseAol, true, aolHasContent}, headers, cells, groups);
}

IosContact *mapOutlook(const QStringList &headers, const QStringList &cells, const QMap<QString, qint64> &groups)
{
    return walkRow({recogniseOutlook, false, cellHasContent}, headers, cells, groups);
}

IosContact *mapNameFirst(const QStringList &headers, const QStringList &cells,
                         const QMap<QString, qint64> &groups)
{
    return walkRow({recogniseNameFirst, false, cellHasContent}, headers, cells, groups);
}

IosContact *mapFirst(const QStringList &headers, const QStringList &cells, const QMap<QString, qint64> &groups)
{
    return walkRow({recogniseFirst, false, cellHasContent}, headers, cells, groups);
}

struct DialectRow {
    const char *firstHeader;
    CsvDialectMapper mapper;
};

const DialectRow kDialects[] = {
    {"FirstName", mapAol},
    {"First Name", mapOutlook},
    {"Title", mapOutlook},
    {"Name", mapNameFirst},
    {"First", mapFirst},
    {nullptr, nullptr}
};

} // namespace

CsvDialectMapper csvDialectFor(const QString &firstHeader)
{
    const QString header = firstHeader.trimmed();
    for (const DialectRow *row = kDialects; row->firstHeader; ++row) {
        if (header == QLatin1String(row->firstHeader))
            return row->mapper;
    }
    return nullptr;
}
