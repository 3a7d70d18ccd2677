/*
 * Reads contacts out of made-up address book databases and checks their members, labels, photos
 * and merged cards. A test builds a backup in a temporary folder with SyntheticBackup, filling
 * SQLite tables from a schema and INSERT statements, opens it with IosBackup and lets BackupReader
 * fill a BackupContents. members(), labels() and photos() share the rows of addressBookRows(), so
 * a change there touches the numbers in all three. missingColumn() and badCells() show how far bad
 * data may reach: a section or a cell is lost with a warning, while read() still succeeds.
 */
#include "backup/backupcontents.h"
#include "backup/backupreader.h"
#include "backup/contactsreader.h"
#include "backup/iosbackup.h"
#include "host/ioscontact.h"
#include "support/syntheticbackup.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kHome = QStringLiteral("HomeDomain");
const QString kBook = QStringLiteral("Library/AddressBook/AddressBook.sqlitedb");
const QString kImages = QStringLiteral("Library/AddressBook/AddressBookImages.sqlitedb");

// Encodes a 4 by 4 picture of one colour in memory. The same colour gives the same bytes, which
// linkedCards() needs, as it encodes green once for the database and once more to compare.
QByteArray png(const QColor &color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 1 John Smith: every member; 2 only a company; 3 no names at all; 4 birthday without a year.
QStringList addressBookRows()
{
    // The schema goes in front, as the inserts need its tables. In ABMultiValue, record_id names
    // the person and property the list: 3 phones, 4 e-mails, 5 addresses, 12 dates, 13 messaging
    // names, 22 URLs, 23 related names. Rows 33 and 34 have no value of their own; their parts are
    // the ABMultiValueEntry rows with that parent_id, each named by its key. Some rows must lead
    // nowhere, and without a warning: property 46, person 99, group 7 and the member of type 1.
    return BackupSchemas::kAddressBook + QStringList{
        // 2001-01-01 + 6.6e8 s = 2021-11-30 UTC (worked out: 660000000 / 86400 = 7638.9 days).
        QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last, Middle, FirstPhonetic, LastPhonetic, Organization, "
                       "Department, Note, Kind, Birthday, JobTitle, Nickname, Prefix, Suffix) VALUES "
                       "(1, 'John', 'Smith', 'Q', 'Jon', 'Smisu', 'Acme', 'R&D', 'likes tea', 0, '660000000', "
                       "'Engineer', 'Johnny', 'Dr.', 'Jr.')"),
        QStringLiteral("INSERT INTO ABPerson (ROWID, Organization, Kind) VALUES (2, 'Corner Shop', 1)"),
        QStringLiteral("INSERT INTO ABPerson (ROWID) VALUES (3)"),
        // Year 1604 is how the phone says "no year": 1604-05-06 is 144876 days (-12517286400 s) before 2001.
        QStringLiteral("INSERT INTO ABPerson (ROWID, First, Birthday) VALUES (4, 'Noyear', '-12517286400')"),
        QStringLiteral("INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_'), (2, 'iPhone'), "
                       "(3, 'Boat'), (4, '_$!<HomePage>!$_'), (5, '_$!<Mother>!$_'), (6, '_$!<Anniversary>!$_'), "
                       "(7, '_$!<Home>!$_'), (8, '_$!<WorkFAX>!$_'), (9, '_$!<Spaceship>!$_'), (10, 'iCloud')"),
        QStringLiteral("INSERT INTO ABMultiValueEntryKey (rowid, value) VALUES (1, 'Street'), (2, 'City'), (3, 'ZIP'), "
                       "(4, 'Country'), (5, 'CountryCode'), (6, 'State'), (7, 'username'), (8, 'service')"),
        QStringLiteral("INSERT INTO ABMultiValue (UID, record_id, property, label, value) VALUES "
                       "(10, 1, 3, 1, '+1 (555) 010-0100'), (11, 1, 3, 2, '555 0101'), (12, 1, 3, 3, '0171 555 0102'), "
                       "(13, 1, 3, NULL, '555 0103'), (14, 1, 3, 8, '555 0104'), "
                       "(20, 1, 4, 7, 'John@Example.org'), (21, 1, 4, 10, 'john@icloud.example'), "
                       "(30, 1, 22, 4, 'https://example.org'), (31, 1, 23, 5, 'Mary'), "
                       "(32, 1, 12, 6, '330000000'), (33, 1, 5, 7, NULL), (34, 1, 13, 9, NULL), "
                       "(35, 1, 46, 7, 'social'), (40, 2, 3, 1, '555 0200'), (41, 99, 3, 1, '555 9999')"),
        QStringLiteral("INSERT INTO ABMultiValueEntry (parent_id, key, value) VALUES (33, 1, '1 Main St'), "
                       "(33, 2, 'Springfield'), (33, 3, '62701'), (33, 4, 'USA'), (33, 5, 'us'), (33, 6, 'IL'), "
                       "(34, 7, 'jsmith'), (34, 8, 'Skype')"),
        QStringLiteral("INSERT INTO ABGroup (ROWID, Name) VALUES (1, 'Family'), (2, 'Work')"),
        QStringLiteral("INSERT INTO ABGroupMembers (group_id, member_type, member_id) VALUES (1, 0, 1), (2, 0, 2), "
                       "(2, 1, 1), (7, 0, 1)"),
    };
}

} // namespace

class TestContactsReader : public QObject
{
    Q_OBJECT

private slots:
    void members();
    void labels_data();
    void labels();
    void photos();
    void missingColumn();
    void badCells();
    void linkedCards();
};

void TestContactsReader::members()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, kBook, addressBookRows());
    QVERIFY2(made.ok(), qPrintable(made.error()));
    IosBackup backup;
    QVERIFY(backup.open(made.folder()));
    BackupReader reader(backup);
    QCOMPARE(reader.counts().value(QStringLiteral("contacts")), 4);
    BackupContents contents;
    QVERIFY(reader.read(contents));
    QVERIFY2(contents.warnings.isEmpty(), qPrintable(contents.warnings.join(QLatin1Char('\n'))));
    QCOMPARE(contents.contacts.size(), 4);
    const IosContact &john = *contents.contacts.at(0);
    QCOMPARE(john.id, 1);
    QCOMPARE(john.prefix, QStringLiteral("Dr."));
    QCOMPARE(john.firstName, QStringLiteral("John"));
    QCOMPARE(john.firstNameYomi, QStringLiteral("Jon"));
    QCOMPARE(john.middleName, QStringLiteral("Q"));
    QCOMPARE(john.lastName, QStringLiteral("Smith"));
    QCOMPARE(john.lastNameYomi, QStringLiteral("Smisu"));
    QCOMPARE(john.suffix, QStringLiteral("Jr."));
    QCOMPARE(john.nickName, QStringLiteral("Johnny"));
    QCOMPARE(john.company, QStringLiteral("Acme"));
    QCOMPARE(john.department, QStringLiteral("R&D"));
    QCOMPARE(john.jobTitle, QStringLiteral("Engineer"));
    QCOMPARE(john.notes, QStringLiteral("likes tea"));
    // The stored moment is 21:20 UTC on that day: 660000000 s are 7638 days and 76800 s. The
    // reader keeps the day in UTC and sets it to local midnight; going by local time would give
    // December 1 in a zone three hours further east.
    QCOMPARE(john.birthday, QDateTime(QDate(2021, 11, 30), QTime(0, 0)));
    QCOMPARE(john.phones.size(), 5);
    QCOMPARE(john.phones.at(0)->value, QStringLiteral("+1 (555) 010-0100"));
    QCOMPARE(john.emails.size(), 2);
    QCOMPARE(john.emails.at(0)->label, QStringLiteral("home"));
    // The label is stored as HomePage inside a wrapper of punctuation. The wrapper goes, the words
    // are split at the capital and put in lower case.
    QCOMPARE(john.urls.at(0)->label, QStringLiteral("home page"));
    QCOMPARE(john.relatedNames.at(0)->value, QStringLiteral("Mary"));
    QCOMPARE(john.relatedNames.at(0)->label, QStringLiteral("mother"));
    QCOMPARE(john.dates.size(), 1);
    QCOMPARE(john.dates.at(0)->label, QStringLiteral("anniversary"));
    // 330000000 s after 2001: 3819.4 days, 3652 to 2011-01-01, then 167 more = June 17.
    QCOMPARE(john.dates.at(0)->date, QDateTime(QDate(2011, 6, 17), QTime(0, 0)));
    // Row 33 has a NULL value, so the address is put together from its six entry rows.
    QCOMPARE(john.addresses.size(), 1);
    const IosContactAddress &home = *john.addresses.at(0);
    QCOMPARE(home.label, QStringLiteral("home"));
    QCOMPARE(home.street, QStringLiteral("1 Main St"));
    QCOMPARE(home.city, QStringLiteral("Springfield"));
    QCOMPARE(home.state, QStringLiteral("IL"));
    QCOMPARE(home.postalCode, QStringLiteral("62701"));
    QCOMPARE(home.country, QStringLiteral("USA"));
    QCOMPARE(home.countryCode, QStringLiteral("us"));
    QCOMPARE(john.ims.size(), 1);
    QCOMPARE(john.ims.at(0)->service, QStringLiteral("skype"));
    QCOMPARE(john.ims.at(0)->userName, QStringLiteral("jsmith"));
    // Spaceship is wrapped like a standard word but is not one. It becomes the custom label
    // without its wrapper, under the standard label for the rest.
    QCOMPARE(john.ims.at(0)->label, QStringLiteral("other"));
    QCOMPARE(john.ims.at(0)->customLabel, QStringLiteral("Spaceship"));
    // Of John's three membership rows only the one for group 1 counts: the row for group 2 has
    // member_type 1, which does not stand for a person, and group 7 does not exist.
    QCOMPARE(john.groupIds, (QSet<qint64>{1}));

    const IosContact &shop = *contents.contacts.at(1);
    QVERIFY(shop.firstName.isEmpty() && shop.lastName.isEmpty());
    QCOMPARE(shop.company, QStringLiteral("Corner Shop"));
    QCOMPARE(shop.groupIds, (QSet<qint64>{2}));
    QCOMPARE(contents.contacts.at(2)->phones.size(), 0);
    // The year 1604 stays in the date as the sign for no year. The offset is negative and too
    // large for 32 bits, so it needs a wider type.
    QCOMPARE(contents.contacts.at(3)->birthday, QDateTime(QDate(1604, 5, 6), QTime(0, 0)));
    QCOMPARE(contents.groups, (QMap<QString, qint64>{{QStringLiteral("Family"), 1}, {QStringLiteral("Work"), 2}}));
}

// The phone column is an index into John's phones, which come in the order of rows 10 to 14 in
// ABMultiValue; 0 is row 10 and 4 is row 14.
void TestContactsReader::labels_data()
{
    QTest::addColumn<int>("phone");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("customLabel");
    QTest::newRow("wrapped standard word") << 0 << "mobile" << "";
    // Stored without a wrapper and still a standard label, where Boat in the next row counts as
    // the user's own text.
    QTest::newRow("iPhone stored plain") << 1 << "iPhone" << "";
    QTest::newRow("custom text") << 2 << "other" << "Boat";
    QTest::newRow("no label") << 3 << "other" << "";
    // WorkFAX splits into two words only: the run of capitals stays together.
    QTest::newRow("fax word") << 4 << "work fax" << "";
}

void TestContactsReader::labels()
{
    QFETCH(int, phone);
    QFETCH(QString, label);
    QFETCH(QString, customLabel);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, kBook, addressBookRows());
    IosBackup backup;
    QVERIFY(backup.open(made.folder()));
    BackupReader reader(backup);
    BackupContents contents;
    QVERIFY(reader.read(contents));
    const IosContactSimpleProperty &property = *contents.contacts.at(0)->phones.at(phone);
    QCOMPARE(property.label, label);
    QCOMPARE(property.customLabel, customLabel);
    // A plain "iCloud" e-mail label is the user's text, as the phone keeps it.
    QCOMPARE(contents.contacts.at(0)->emails.at(1)->customLabel, QStringLiteral("iCloud"));
}

void TestContactsReader::photos()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, kBook, addressBookRows());
    const QByteArray full = png(Qt::red);
    const QByteArray thumbnail = png(Qt::blue);
    const QString images = made.addDatabase(kHome, kImages, BackupSchemas::kAddressBookImages);
    QVERIFY(made.ok());
    QString problem;
    // arg() fills every %1 in a string with the same hex text, so the three thumbnail rows share
    // the blue picture. Person 1 has both sizes, 2 a full-size blob that is no picture, 3 a
    // thumbnail of format 5, and 4 a thumbnail of format 0.
    QVERIFY2(SyntheticBackup::exec(images, {
        QStringLiteral("INSERT INTO ABFullSizeImage (record_id, data) VALUES (1, x'%1'), (2, x'6e6f7420612070696374757265')")
            .arg(QString::fromLatin1(full.toHex())),
        QStringLiteral("INSERT INTO ABThumbnailImage (record_id, format, data) VALUES (1, 0, x'%1'), (4, 0, x'%1'), (3, 5, x'%1')")
            .arg(QString::fromLatin1(thumbnail.toHex()))}, &problem), qPrintable(problem));
    IosBackup backup;
    QVERIFY(backup.open(made.folder()));
    BackupReader reader(backup);
    BackupContents contents;
    QVERIFY(reader.read(contents));
    // The full-size picture goes before the thumbnail.
    QCOMPARE(contents.contacts.at(0)->photo, full);
    QVERIFY(contents.contacts.at(1)->photo.isEmpty());
    // Format 5 is left out and does not count in the warning below, which speaks of one photo,
    // that of person 2.
    QVERIFY(contents.contacts.at(2)->photo.isEmpty());
    QCOMPARE(contents.contacts.at(3)->photo, thumbnail);
    QCOMPARE(contents.warnings, QStringList{QStringLiteral("contacts: 1 photos are not pictures and were left out (iOS 17.2)")});
}

void TestContactsReader::missingColumn()
{
    QTemporaryDir dir;
    // A version other than the default 17.2 shows that the warning takes it from the backup.
    SyntheticBackup made(dir.path(), QStringLiteral("18.0"));
    made.addDatabase(kHome, kBook, {QStringLiteral("CREATE TABLE ABPerson (ROWID INTEGER PRIMARY KEY, GivenName TEXT, Last TEXT)"),
                                    QStringLiteral("CREATE TABLE ABMultiValue (UID INTEGER PRIMARY KEY, record_id INTEGER, "
                                                   "property INTEGER, label INTEGER, value TEXT)"),
                                    QStringLiteral("INSERT INTO ABPerson VALUES (1, 'Ann', 'Lee')")});
    IosBackup backup;
    QVERIFY(backup.open(made.folder()));
    BackupReader reader(backup);
    BackupContents contents;
    // A database of another shape costs the contacts, not the whole read: read() succeeds and the
    // warning tells the rest.
    QVERIFY(reader.read(contents));
    QVERIFY(contents.contacts.isEmpty());
    QCOMPARE(contents.warnings, QStringList{QStringLiteral("contacts: table ABPerson has no column First as expected; skipped (iOS 18.0)")});
}

// NULL in every column, text that is not UTF-8, numbers where text belongs, dates far away.
void TestContactsReader::badCells()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    made.addDatabase(kHome, kBook, BackupSchemas::kAddressBook + QStringList{
        QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last, Birthday, Note) VALUES "
                       "(1, NULL, NULL, NULL, NULL), (2, x'416e6e80ff', 42, '1e300', x'00'), (3, 'Bo', '', 'soon', NULL)"),
        QStringLiteral("INSERT INTO ABMultiValue (UID, record_id, property, label, value) VALUES "
                       "(1, NULL, NULL, NULL, NULL), (2, 2, 3, 77, x'ff'), (3, 2, 12, NULL, '9e99'), (4, 2, 5, NULL, NULL)"),
        QStringLiteral("INSERT INTO ABGroup (ROWID, Name) VALUES (5, NULL)"),
        QStringLiteral("INSERT INTO ABGroupMembers (group_id, member_type, member_id) VALUES (NULL, NULL, NULL), (5, NULL, 2)")});
    QVERIFY(made.ok());
    IosBackup backup;
    QVERIFY(backup.open(made.folder()));
    BackupReader reader(backup);
    BackupContents contents;
    QVERIFY(reader.read(contents));
    // Person 1 has nothing but NULL beside the id and still comes out as a contact.
    QCOMPARE(contents.contacts.size(), 3);
    const IosContact &odd = *contents.contacts.at(1);
    // The name is a blob in a text column; each of its two bytes that are not UTF-8, 80 and ff,
    // becomes one replacement character.
    QCOMPARE(odd.firstName, QStringLiteral("Ann\uFFFD\uFFFD"));
    QCOMPARE(odd.lastName, QStringLiteral("42"));
    QVERIFY(!odd.birthday.isValid());
    QCOMPARE(odd.phones.size(), 1);
    // Label 77 has no row in the label table, which is treated like no label.
    QCOMPARE(odd.phones.at(0)->label, QStringLiteral("other"));
    // The address is kept though no entry row belongs to it.
    QCOMPARE(odd.addresses.size(), 1);
    // The membership row has NULL for member_type and counts as a person's, as type 0 does.
    QCOMPARE(odd.groupIds, (QSet<qint64>{5}));
    // A group without a name is called after its id, so it still has a key in the map.
    QCOMPARE(contents.groups.value(QStringLiteral("Group 5")), 5);
    // The three are the birthdays 1e300 and soon and the date 9e99. NULL is simply no date and is
    // not counted.
    QCOMPARE(contents.warnings, QStringList{QStringLiteral("contacts: 3 dates out of range were left empty (iOS 17.2)")});
}

// Cards the phone links into one person come out as one contact: the first card's name, the
// union of the numbers, addresses, e-mails and dates, the other fields where the first is empty.
void TestContactsReader::linkedCards()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    // Cards 1 and 3 have PersonLink 1 and are one person. Card 2 has -1 and card 5 NULL, neither
    // of which links them to another card, and card 4 is alone in link 2.
    made.addDatabase(kHome, kBook, BackupSchemas::kAddressBook + QStringList{
        QStringLiteral("INSERT INTO ABPersonLink (ROWID) VALUES (1), (2)"),
        QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last, Organization, Note, Birthday, StoreID, PersonLink) VALUES "
                       "(1, 'This Is', 'DFIR Two', NULL, NULL, NULL, 0, 1), "
                       "(2, 'Other', NULL, NULL, NULL, NULL, 0, -1), "
                       "(3, 'DFIR', 'Two', 'Lab', 'from the second', '660000000', 1, 1), "
                       "(4, 'Solo', NULL, NULL, NULL, NULL, 0, 2), "
                       "(5, 'Plain', NULL, NULL, NULL, NULL, 0, NULL)"),
        QStringLiteral("INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_'), (2, '_$!<Anniversary>!$_')"),
        QStringLiteral("INSERT INTO ABMultiValueEntryKey (rowid, value) VALUES (1, 'Street'), (2, 'City')"),
        QStringLiteral("INSERT INTO ABMultiValue (UID, record_id, property, label, value) VALUES "
                       "(1, 1, 3, 1, '+1 (555) 010-0100'), (2, 1, 4, NULL, 'dfir@example.org'), (3, 1, 12, 2, '330000000'), "
                       "(4, 3, 3, 1, '1 555 010 0100'), (5, 3, 3, NULL, '555 0200'), (6, 3, 4, NULL, 'DFIR@Example.org'), "
                       "(7, 3, 4, NULL, 'two@example.org'), (8, 3, 12, 2, '330000000'), (9, 3, 12, NULL, '330000000'), "
                       "(10, 3, 5, NULL, NULL), (11, 2, 3, NULL, '555 0300')"),
        QStringLiteral("INSERT INTO ABMultiValueEntry (parent_id, key, value) VALUES (10, 1, '1 Main St'), (10, 2, 'Springfield')"),
        QStringLiteral("INSERT INTO ABGroup (ROWID, Name) VALUES (1, 'Lab')"),
        QStringLiteral("INSERT INTO ABGroupMembers (group_id, member_type, member_id) VALUES (1, 0, 3)")});
    made.addDatabase(kHome, kImages, BackupSchemas::kAddressBookImages + QStringList{
        QStringLiteral("INSERT INTO ABThumbnailImage (record_id, format, data) VALUES (3, 0, x'%1')")
            .arg(QString::fromLatin1(png(Qt::green).toHex()))});
    QVERIFY2(made.ok(), qPrintable(made.error()));
    IosBackup backup;
    QVERIFY(backup.open(made.folder()));
    BackupReader reader(backup);
    // Five cards give four contacts, and counts() has to merge in the same way as read().
    QCOMPARE(reader.counts().value(QStringLiteral("contacts")), 4);
    BackupContents contents;
    QVERIFY(reader.read(contents));
    QVERIFY2(contents.warnings.isEmpty(), qPrintable(contents.warnings.join(QLatin1Char('\n'))));
    QStringList names;
    for (const IosContact *contact : qAsConst(contents.contacts))
        names.append(contact->firstName);
    QCOMPARE(names, (QStringList{QStringLiteral("This Is"), QStringLiteral("Other"), QStringLiteral("Solo"),
                                 QStringLiteral("Plain")}));
    const IosContact &person = *contents.contacts.at(0);
    QCOMPARE(person.id, 1);
    QCOMPARE(person.lastName, QStringLiteral("DFIR Two"));
    // The company, notes and birthday are empty on card 1 and come from card 3; the last name is
    // not, so card 1 keeps its own.
    QCOMPARE(person.company, QStringLiteral("Lab"));
    QCOMPARE(person.notes, QStringLiteral("from the second"));
    QCOMPARE(person.birthday, QDateTime(QDate(2021, 11, 30), QTime(0, 0)));
    // The same number written otherwise, and the same address in other case, count once.
    QStringList phones;
    for (const IosContactSimpleProperty *phone : person.phones)
        phones.append(phone->value);
    // Without punctuation both spellings of the first number read 15550100100, so one stays, as
    // card 1 writes it; 555 0200 is new from card 3.
    QCOMPARE(phones, (QStringList{QStringLiteral("+1 (555) 010-0100"), QStringLiteral("555 0200")}));
    QStringList emails;
    for (const IosContactSimpleProperty *email : person.emails)
        emails.append(email->value);
    QCOMPARE(emails, (QStringList{QStringLiteral("dfir@example.org"), QStringLiteral("two@example.org")}));
    // One day as an anniversary on both cards, and once more with another label.
    QCOMPARE(person.dates.size(), 2);
    // Label and day together make a date the same: rows 3 and 8 fall into one, while row 9 has no
    // label and stays apart.
    QCOMPARE(person.dates.at(0)->label, QStringLiteral("anniversary"));
    QCOMPARE(person.dates.at(1)->label, QStringLiteral("other"));
    QCOMPARE(person.addresses.size(), 1);
    QCOMPARE(person.addresses.at(0)->city, QStringLiteral("Springfield"));
    // Group and photo are stored under card 3's id, so the reader has to carry them over to
    // contact 1.
    QCOMPARE(person.groupIds, (QSet<qint64>{1}));
    QCOMPARE(person.photo, png(Qt::green));
    // The phone of unlinked card 2 stays with that contact.
    QCOMPARE(contents.contacts.at(1)->phones.size(), 1);
}

QTEST_GUILESS_MAIN(TestContactsReader)
#include "tst_contactsreader.moc"
