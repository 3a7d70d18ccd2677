/*
 * Builds contacts from the address book database and adds photos from a second one. Reading first
 * makes one contact per person, mapping the ID of every card it reads, linked ones included, to
 * that contact; phones, addresses, dates, groups and photos are then attached through this map, so
 * the cards must come first. Duplicates among linked cards are removed once all values are in.
 * Unreadable dates and photos are tallied along the way and reported together at the end. Counting
 * uses the same rule for linked cards as reading, but touches only the person table.
 */
#include "contactsreader.h"

#include "backupcontents.h"
#include "backupdatabase.h"
#include "backupdates.h"
#include "backupquery.h"
#include "backupreader.h"
#include "contactmatcher.h"

#include "host/ioscontact.h"

#include <QHash>
#include <QSet>
#include <QVector>

namespace {

// The person table's text columns, the members they fill, and whether they are the name (which
// the first of linked cards gives alone).
struct PersonColumn {
    const char *column;
    QString IosContact::*member;
    bool name;
};

// The order sets the cell positions in read(): row i is cell i + 1, after ROWID. Rows may be added
// or moved freely, as the SELECT and the later positions are derived from this table.
const PersonColumn kPersonColumns[] = {
    {"Prefix", &IosContact::prefix, true},
    {"First", &IosContact::firstName, true},
    {"FirstPhonetic", &IosContact::firstNameYomi, true},
    {"Middle", &IosContact::middleName, true},
    {"MiddlePhonetic", &IosContact::middleNameYomi, true},
    {"Last", &IosContact::lastName, true},
    {"LastPhonetic", &IosContact::lastNameYomi, true},
    {"Suffix", &IosContact::suffix, true},
    {"Nickname", &IosContact::nickName, false},
    {"Organization", &IosContact::company, false},
    {"Department", &IosContact::department, false},
    {"JobTitle", &IosContact::jobTitle, false},
    {"Note", &IosContact::notes, false},
};

// The phone's wrapped label words and the record's words for them.
struct LabelRow {
    const char *stored;
    const char *word;
};

// The stored words are compared with case and without their wrapper, which setLabel() strips
// first.
const LabelRow kLabels[] = {
    {"Home", "home"},
    {"Work", "work"},
    {"Other", "other"},
    {"Mobile", "mobile"},
    {"Main", "main"},
    {"Pager", "pager"},
    {"HomeFAX", "home fax"},
    {"WorkFAX", "work fax"},
    {"OtherFAX", "other fax"},
    {"HomePage", "home page"},
    {"Anniversary", "anniversary"},
    {"Mother", "mother"},
    {"Father", "father"},
    {"Parent", "parent"},
    {"Brother", "brother"},
    {"Sister", "sister"},
    {"Child", "child"},
    {"Friend", "friend"},
    {"Spouse", "spouse"},
    {"Partner", "partner"},
    {"Assistant", "assistant"},
    {"Manager", "manager"},
};

// Address parts as ABMultiValueEntryKey names them (compared without case).
struct AddressPart {
    const char *key;
    QString IosContactAddress::*member;
};

// Serves both for filling an address and for building the key that finds equal ones, so a part
// added here counts in both.
const AddressPart kAddressParts[] = {
    {"Street", &IosContactAddress::street},
    {"City", &IosContactAddress::city},
    {"State", &IosContactAddress::state},
    {"ZIP", &IosContactAddress::postalCode},
    {"Country", &IosContactAddress::country},
    {"CountryCode", &IosContactAddress::countryCode},
};

const QString kKind = QStringLiteral("contacts");
const QString kDomain = QStringLiteral("HomeDomain");
const QString kAddressBook = QStringLiteral("Library/AddressBook/AddressBook.sqlitedb");
const QString kImages = QStringLiteral("Library/AddressBook/AddressBookImages.sqlitedb");

using Entries = QVector<QPair<QString, QString>>;

// What went wrong with single cells, reported once at the end.
struct Oddities {
    int badDates = 0;
    int notPictures = 0;
};

// Local midnights already made, by day: making one asks the zone, which rereads its file.
using Midnights = QHash<qint64, QDateTime>;

// A date the address book keeps as seconds since 2001 in a text cell; its UTC day, as a
// local midnight. Year 1604 means "no year given" and is kept as it is.
QDateTime storedDate(const BackupQuery &query, int column, Oddities &odd, Midnights &midnights)
{
    // NULL is no date and no fault. Text that is not a number, empty text included, falls through
    // and is counted as bad.
    if (query.isNull(column))
        return QDateTime();
    bool ok = false;
    const double seconds = query.text(column).trimmed().toDouble(&ok);
    const QDateTime utc = ok ? BackupDates::fromApple(seconds) : QDateTime();
    if (!utc.isValid()) {
        ++odd.badDates;
        return QDateTime();
    }
    // The day is taken while the time is still UTC: 0 seconds is 1 January 2001 in every zone,
    // whereas converting first would give 31 December west of Greenwich.
    const QDate day = utc.date();
    auto found = midnights.constFind(day.toJulianDay());
    if (found == midnights.constEnd())
        found = midnights.insert(day.toJulianDay(), QDateTime(day, QTime(0, 0), Qt::LocalTime));
    return found.value();
}

QString column(const BackupDatabase &database, const QString &table, const char *name)
{
    // A column this database lacks is selected as NULL, which leaves the positions of the other
    // cells unchanged.
    const QString found = database.pickColumn(table, {QLatin1String(name)});
    return found.isEmpty() ? QStringLiteral("NULL") : found;
}

QString entryValue(const Entries &entries, const char *key)
{
    // The first entry with the key wins; a key that is not there gives a null string.
    for (const auto &entry : entries) {
        if (entry.first.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return QString();
}

qint64 personCount(const BackupDatabase &database)
{
    BackupQuery query(database, QStringLiteral("SELECT count(*) FROM ABPerson"));
    return query.next() ? query.integer(0) : 0;
}

// What makes two values of linked cards one: a number by its digits, an address by its parts,
// a date by its day and label, any other text by itself (an e-mail address without case).
QString phoneKey(const IosContactSimpleProperty *phone)
{
    const QString digits = ContactMatcher::phoneDigits(phone->value);
    // Values without a digit compare by their text, else they would all share the empty key and
    // only one would survive. Formatting does not matter, "555-0100" and "(555) 0100" being one,
    // but "+49 151 123456" and "0151 123456" have different digits and both stay.
    return digits.isEmpty() ? phone->value.trimmed() : digits;
}

QString emailKey(const IosContactSimpleProperty *email)
{
    return email->value.trimmed().toCaseFolded();
}

QString textKey(const IosContactSimpleProperty *property)
{
    // Case counts here, unlike for e-mail addresses.
    return property->value.trimmed();
}

QString addressKey(const IosContactAddress *address)
{
    QStringList parts;
    for (const AddressPart &part : kAddressParts)
        parts.append((address->*part.member).simplified().toCaseFolded());
    // The zero character marks where each part ends, so "ab" + "c" and "a" + "bc" give different
    // keys. Case and runs of spaces are evened out before.
    return parts.join(QChar(0));
}

QString dateKey(const IosContactDate *date)
{
    // The label belongs to the key because two events may fall on one day. For phones, e-mails and
    // links it is left out, so the same number under "home" and "work" keeps only the earlier
    // label.
    return date->date.toString(Qt::ISODate) + QChar(0) + propertyLabel(*date);
}

QString imKey(const IosContactIM *im)
{
    // The service is not folded here, since read() has already put it in lower case.
    return im->service + QChar(0) + im->userName.trimmed().toCaseFolded();
}

// Keeps the first of the values with the same key.
template <typename Property, typename Key>
void keepDistinct(QVector<Property *> &values, Key key)
{
    QSet<QString> seen;
    QVector<Property *> kept;
    for (Property *value : qAsConst(values)) {
        if (seen.contains(key(value))) {
            delete value;
            continue;
        }
        seen.insert(key(value));
        kept.append(value);
    }
    values = kept;
}

// A person the phone shows once for several linked cards holds the union of their values.
void unite(IosContact &contact)
{
    keepDistinct(contact.phones, phoneKey);
    keepDistinct(contact.emails, emailKey);
    keepDistinct(contact.addresses, addressKey);
    keepDistinct(contact.dates, dateKey);
    keepDistinct(contact.urls, textKey);
    keepDistinct(contact.relatedNames, textKey);
    keepDistinct(contact.ims, imKey);
}

void readGroups(const BackupDatabase &database, QHash<qint64, IosContact *> &byId,
                BackupContents &contents)
{
    if (!database.hasTable(QStringLiteral("ABGroup")))
        return;
    // Remembers the groups really present, so that memberships of a group without a row are
    // ignored below.
    QHash<qint64, bool> known;
    BackupQuery groups(database, QStringLiteral("SELECT ROWID, %1 FROM ABGroup ORDER BY ROWID")
                                     .arg(column(database, QStringLiteral("ABGroup"), "Name")));
    while (groups.next()) {
        const qint64 id = groups.integer(0);
        QString name = groups.text(1).trimmed();
        // A nameless group still needs a name to be listed: ROWID 7 becomes "Group 7".
        if (name.isEmpty())
            name = QStringLiteral("Group %1").arg(id);
        // When two groups have the same name, the one with the lower ROWID keeps the entry.
        if (!contents.groups.contains(name))
            contents.groups.insert(name, id);
        known.insert(id, true);
    }
    if (!database.hasTable(QStringLiteral("ABGroupMembers")))
        return;
    // Without a member_type column there is nothing to filter by, and every member row is taken.
    const QString type = database.pickColumn(QStringLiteral("ABGroupMembers"), {QStringLiteral("member_type")});
    // Members of another type (groups inside groups) are left out.
    BackupQuery members(database, QStringLiteral("SELECT group_id, member_id FROM ABGroupMembers%1")
                                      .arg(type.isEmpty() ? QString()
                                                          : QStringLiteral(" WHERE member_type IS NULL OR member_type = 0")));
    while (members.next()) {
        // The ID may be that of a later linked card; the map leads to the shared contact, so the
        // person joins the groups of all their cards.
        IosContact *contact = byId.value(members.integer(1));
        if (contact && known.contains(members.integer(0)))
            contact->groupIds.insert(members.integer(0));
    }
}

// Photos by person: the full-size picture, else the thumbnail of format 0.
void readPhotos(BackupReader &reader, QHash<qint64, IosContact *> &byId, BackupContents &contents,
                Oddities &odd)
{
    const IosBackup::File file = reader.backup().file(kDomain, kImages);
    // No table is demanded on opening, because either image table alone is enough; each is checked
    // before its query.
    std::unique_ptr<BackupDatabase> database = reader.openDatabase(file, kKind, {}, contents);
    if (!database)
        return;
    // Fills only contacts that have no photo yet, so the order of the calls sets the preference.
    // Data that is not a picture leaves the photo empty, and a later row or the thumbnail pass can
    // still supply one.
    const auto take = [&](const QString &sql) {
        BackupQuery query(*database, sql);
        while (query.next()) {
            IosContact *contact = byId.value(query.integer(0));
            if (!contact || !contact->photo.isEmpty() || query.isNull(1))
                continue;
            const QByteArray data = query.blob(1);
            if (ContactsReader::looksLikePicture(data))
                contact->photo = data;
            else if (!data.isEmpty())
                ++odd.notPictures;
        }
    };
    const QString full = QStringLiteral("ABFullSizeImage");
    if (database->hasTable(full) && !database->pickColumn(full, {QStringLiteral("record_id")}).isEmpty()
        && !database->pickColumn(full, {QStringLiteral("data")}).isEmpty())
        take(QStringLiteral("SELECT record_id, data FROM ABFullSizeImage ORDER BY ROWID"));
    const QString thumbnail = QStringLiteral("ABThumbnailImage");
    if (database->hasTable(thumbnail)
        && !database->pickColumn(thumbnail, {QStringLiteral("record_id")}).isEmpty()
        && !database->pickColumn(thumbnail, {QStringLiteral("data")}).isEmpty()) {
        // Older layouts may lack the format column; then the usable row with the lowest ROWID is
        // taken.
        const bool hasFormat = !database->pickColumn(thumbnail, {QStringLiteral("format")}).isEmpty();
        take(QStringLiteral("SELECT record_id, data FROM ABThumbnailImage%1 ORDER BY ROWID")
                 .arg(hasFormat ? QStringLiteral(" WHERE format = 0 OR format IS NULL") : QString()));
    }
}

// Linked cards are one person, as the phone shows them and the read gives them.
qint64 people(const BackupDatabase &database)
{
    // Without the link column no cards can be joined, so each row is a person.
    if (database.pickColumn(QStringLiteral("ABPerson"), {QStringLiteral("PersonLink")}).isEmpty())
        return personCount(database);
    // Links of NULL, -1, 5, 5 and 7 give 2 unlinked cards plus 2 distinct links, 4 people. The ">
    // 0" test must stay the same as in read(), or the count and the contacts made would differ.
    BackupQuery query(database, QStringLiteral("SELECT (SELECT count(*) FROM ABPerson WHERE PersonLink IS NULL OR PersonLink <= 0) "
                                               "+ (SELECT count(DISTINCT PersonLink) FROM ABPerson WHERE PersonLink > 0)"));
    return query.next() ? query.integer(0) : 0;
}

} // namespace

// Looks at the opening bytes only and decodes nothing. In the last case the mark sits at offset 4,
// behind the four-byte length that begins such a file.
bool ContactsReader::looksLikePicture(const QByteArray &bytes)
{
    return bytes.startsWith("\xFF\xD8\xFF") || bytes.startsWith("\x89PNG\r\n\x1A\n")
        || bytes.startsWith("GIF8") || (bytes.size() > 12 && bytes.mid(4, 4) == "ftyp");
}

void ContactsReader::setLabel(IosContactProperty &property, const QString &stored, bool isNull)
{
    if (isNull || stored.isEmpty()) {
        property.label = QStringLiteral("other");
        property.customLabel.clear();
        return;
    }
    // Each marker is four characters long, so more than 8 means there is a word between them:
    // "_$!<Mobile>!$_" has 14 and yields the 6 characters "Mobile". An empty wrapper is treated as
    // plain text further down.
    if (stored.startsWith(QLatin1String("_$!<")) && stored.endsWith(QLatin1String(">!$_"))
        && stored.size() > 8) {
        const QString word = stored.mid(4, stored.size() - 8);
        for (const LabelRow &row : kLabels) {
            if (word == QLatin1String(row.stored)) {
                // A standard word of another kind ("Mother" on a phone) stays the user's text.
                setPropertyLabel(property, QLatin1String(row.word));
                // A custom label that is filled at this point gets the phone's own spelling,
                // "Mother" rather than the table's "mother".
                if (!property.customLabel.isEmpty())
                    property.customLabel = word;
                return;
            }
        }
        // A wrapped word missing from the table is kept as custom text, without its markers.
        property.label = QStringLiteral("other");
        property.customLabel = word;
        return;
    }
    // Handled apart because it is stored without the wrapper and yet is not the user's own text.
    if (stored == QLatin1String("iPhone")) {
        setPropertyLabel(property, stored);
        return;
    }
    property.label = QStringLiteral("other");
    property.customLabel = stored;
}

qint64 ContactsReader::count(BackupReader &reader)
{
    const IosBackup::File file = reader.backup().file(kDomain, kAddressBook);
    // -1 means there is no address book at all; one that exists but cannot be opened gives 0.
    if (!file.exists())
        return -1;
    // Takes whatever the open reports, so that counting leaves the real contents alone.
    BackupContents scratch;
    std::unique_ptr<BackupDatabase> database =
        reader.openDatabase(file, kKind, {QStringLiteral("ABPerson")}, scratch);
    return database ? people(*database) : 0;
}

BackupReader::KindCount ContactsReader::tally(BackupReader &reader)
{
    BackupReader::KindCount result;
    std::unique_ptr<BackupDatabase> database =
        reader.openForCount(reader.backup().file(kDomain, kAddressBook), {QStringLiteral("ABPerson")}, result.missing);
    // If the open fails, the record count keeps its initial value, and missing is where the reason
    // goes.
    if (database)
        result.records = people(*database);
    return result;
}

bool ContactsReader::read(BackupReader &reader, BackupContents &contents)
{
    const IosBackup::File file = reader.backup().file(kDomain, kAddressBook);
    std::unique_ptr<BackupDatabase> database = reader.openDatabase(
        file, kKind, {QStringLiteral("ABPerson"), QStringLiteral("ABMultiValue")}, contents);
    // An unusable address book is no reason to stop the whole read: false is kept for a cancelled
    // one, here and below.
    if (!database)
        return true;
    const QString person = QStringLiteral("ABPerson");
    const QString multi = QStringLiteral("ABMultiValue");
    if (!reader.requireColumns(*database, person, {QStringLiteral("First"), QStringLiteral("Last")},
                               kKind, contents)
        || !reader.requireColumns(*database, multi,
                                  {QStringLiteral("record_id"), QStringLiteral("property"),
                                   QStringLiteral("value")},
                                  kKind, contents))
        return true;

    Oddities odd;
    Midnights midnights;
    // Counts cards, not people as the function of that name does, because progress moves once per
    // row. With 200 cards and 500 values the total is 700, and the values start at 200.
    const qint64 people = personCount(*database);
    BackupQuery valueCount(*database, QStringLiteral("SELECT count(*) FROM ABMultiValue"));
    const qint64 total = people + (valueCount.next() ? valueCount.integer(0) : 0);
    qint64 done = 0;
    if (reader.progress(0, total))
        return false;

    // ROWID is cell 0, the table's columns follow from 1, then come Birthday and PersonLink. The
    // order of these appends must match the positions computed below.
    QStringList selected{QStringLiteral("ROWID")};
    for (const PersonColumn &row : kPersonColumns)
        selected.append(column(*database, person, row.column));
    selected.append(column(*database, person, "Birthday"));
    // Cards the phone links into one person share a PersonLink (-1 or NULL: none).
    selected.append(column(*database, person, "PersonLink"));
    QHash<qint64, IosContact *> byId;
    // Only a hint for the size; the cap keeps it within int and stops an absurd row count from
    // claiming memory up front.
    byId.reserve(int(qMin<qint64>(people, 1 << 24)));
    // The first card of each link, which takes the values of the others; and the cards that did.
    QHash<qint64, IosContact *> byLink;
    QSet<IosContact *> united;
    {
        BackupQuery query(*database, QStringLiteral("SELECT %1 FROM ABPerson ORDER BY ROWID")
                                         .arg(selected.join(QStringLiteral(", "))));
        // With the 13 columns of the table, Birthday is cell 14 and PersonLink cell 15.
        const int birthday = int(std::size(kPersonColumns)) + 1;
        const int personLink = birthday + 1;
        while (query.next()) {
            const qint64 id = query.integer(0);
            const qint64 link = query.isNull(personLink) ? -1 : query.integer(personLink);
            // Rows come by ROWID, so the lowest card of a link is the one that becomes the
            // contact.
            IosContact *first = link > 0 ? byLink.value(link) : nullptr;
            if (first) {
                // The first card's name stays; its empty other fields take this card's.
                for (const PersonColumn &row : kPersonColumns) {
                    QString &value = first->*row.member;
                    // The cell follows from the row's place in the table: Nickname has index 8 and
                    // so is cell 9.
                    if (!row.name && value.isEmpty())
                        value = query.text(int(&row - kPersonColumns) + 1);
                }
                // A card's birthday is parsed only while none was found, so later ones are neither
                // used nor counted as bad.
                if (!first->birthday.isValid())
                    first->birthday = storedDate(query, birthday, odd, midnights);
                // Sends this card's phones, groups and photos to the shared contact; without it
                // they would find no contact and be dropped.
                byId.insert(id, first);
                united.insert(first);
                if (reader.progress(++done, total))
                    return false;
                continue;
            }
            auto *contact = new IosContact;
            // Appended before it is filled, so the contents can reach it even if a cancel returns
            // early. Contacts read before a cancel therefore remain there.
            contents.contacts.append(contact);
            contact->id = id;
            for (int i = 0; i < int(std::size(kPersonColumns)); ++i)
                contact->*kPersonColumns[i].member = query.text(i + 1);
            contact->birthday = storedDate(query, birthday, odd, midnights);
            byId.insert(contact->id, contact);
            if (link > 0)
                byLink.insert(link, contact);
            if (reader.progress(++done, total))
                return false;
        }
        // An error does not end the read; the cards read so far still get their values.
        if (query.failed())
            reader.warn(contents, kKind, QStringLiteral("AddressBook.sqlitedb stopped reading: %1").arg(query.errorString()));
    }

    // Address and messaging-service parts, by the value they belong to.
    QHash<qint64, Entries> entries;
    if (database->hasTable(QStringLiteral("ABMultiValueEntry"))) {
        // Without the key table the keys are NULL, selected in the same position so that one loop
        // serves both queries. The left join likewise keeps entries whose key has no row.
        const bool keyed = database->hasTable(QStringLiteral("ABMultiValueEntryKey"));
        BackupQuery query(*database, keyed
            ? QStringLiteral("SELECT e.parent_id, k.value, e.value FROM ABMultiValueEntry e "
                             "LEFT JOIN ABMultiValueEntryKey k ON k.rowid = e.key")
            : QStringLiteral("SELECT parent_id, NULL, value FROM ABMultiValueEntry"));
        while (query.next())
            entries[query.integer(0)].append(qMakePair(query.text(1), query.text(2)));
    }

    // Label text needs both the table and the column that refers to it. Otherwise the label cell
    // is NULL, and setLabel() makes that "other".
    const bool labelled = database->hasTable(QStringLiteral("ABMultiValueLabel"))
        && !database->pickColumn(multi, {QStringLiteral("label")}).isEmpty();
    const QString uid = column(*database, multi, "UID");
    // Cells: 0 the value's ID, under which its parts were stored above, 1 card, 2 property, 3
    // label, 4 value. The NULL that column() gives for an absent UID cannot follow "m.", so rowid
    // takes its place. Ordering by the ID also decides which duplicate survives.
    BackupQuery query(*database, QStringLiteral("SELECT m.%1, m.record_id, m.property, %2, m.value "
                                                "FROM ABMultiValue m %3 ORDER BY m.%1")
                                     .arg(uid == QLatin1String("NULL") ? QStringLiteral("rowid") : uid,
                                          labelled ? QStringLiteral("l.value") : QStringLiteral("NULL"),
                                          labelled ? QStringLiteral("LEFT JOIN ABMultiValueLabel l ON l.rowid = m.label")
                                                   : QString()));
    while (query.next()) {
        // Moves on before any row is skipped, so that done keeps pace with the total.
        if (reader.progress(++done, total))
            return false;
        IosContact *contact = byId.value(query.integer(1));
        if (!contact)
            continue;
        const int category = int(query.integer(2));
        const QString label = query.text(3);
        const bool noLabel = query.isNull(3);
        const QString value = query.text(4);
        // Shared by the kinds that are one text with a label. An empty value creates nothing.
        const auto simple = [&](IosContactProperty::ContactPropertyCategory kind,
                                QVector<IosContactSimpleProperty *> &list) {
            if (value.isEmpty())
                return;
            auto *property = new IosContactSimpleProperty(kind);
            setLabel(*property, label, noLabel);
            property->value = value;
            list.append(property);
        };
        // The stored property number is compared directly with the enum, so the enum's values must
        // stay equal to the numbers in the database.
        switch (category) {
        case IosContactProperty::CategoryPhone:
            simple(IosContactProperty::CategoryPhone, contact->phones);
            break;
        case IosContactProperty::CategoryEmail:
            simple(IosContactProperty::CategoryEmail, contact->emails);
            break;
        case IosContactProperty::CategoryUrl:
            simple(IosContactProperty::CategoryUrl, contact->urls);
            break;
        case IosContactProperty::CategoryRelatedName:
            simple(IosContactProperty::CategoryRelatedName, contact->relatedNames);
            break;
        case IosContactProperty::CategoryDate: {
            const QDateTime date = storedDate(query, 4, odd, midnights);
            // Checked before anything is allocated; storedDate() has already counted a bad value.
            if (!date.isValid())
                break;
            auto *property = new IosContactDate;
            setLabel(*property, label, noLabel);
            property->date = date;
            contact->dates.append(property);
            break;
        }
        case IosContactProperty::CategoryAddress: {
            // An address is built from its parts alone; the value cell is not used.
            const Entries parts = entries.value(query.integer(0));
            auto *address = new IosContactAddress;
            setLabel(*address, label, noLabel);
            for (const AddressPart &part : kAddressParts)
                address->*part.member = entryValue(parts, part.key);
            contact->addresses.append(address);
            break;
        }
        case IosContactProperty::CategoryInstantMessage: {
            const Entries parts = entries.value(query.integer(0));
            auto *im = new IosContactIM;
            setLabel(*im, label, noLabel);
            // Lower case here lets imKey() compare services as they are.
            im->service = entryValue(parts, "service").toLower();
            im->userName = entryValue(parts, "username");
            // The value cell stands in when there is no "username" part.
            if (im->userName.isEmpty())
                im->userName = value;
            contact->ims.append(im);
            break;
        }
        default:
            // Social profiles and kinds without a member in the record.
            break;
        }
    }
    if (query.failed())
        reader.warn(contents, kKind, QStringLiteral("AddressBook.sqlitedb stopped reading: %1").arg(query.errorString()));

    // Has to wait until every value is attached. Only contacts joined from several cards are
    // treated, so repeats within a single unlinked card stay as the user entered them.
    for (IosContact *contact : qAsConst(united))
        unite(*contact);
    // Groups and photos find their contacts through the same map, so they work for linked cards
    // too.
    readGroups(*database, byId, contents);
    readPhotos(reader, byId, contents, odd);
    if (odd.badDates > 0)
        reader.warn(contents, kKind, QStringLiteral("%1 dates out of range were left empty").arg(odd.badDates));
    if (odd.notPictures > 0)
        reader.warn(contents, kKind, QStringLiteral("%1 photos are not pictures and were left out").arg(odd.notPictures));
    // A stop requested at this last step also makes the result false, although everything has been
    // read.
    return !reader.progress(total, total);
}
