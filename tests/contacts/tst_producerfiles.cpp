#include "contacts/csv/contactdescription.h"
#include "support/testsupport.h"

#include "frame/dataimporter.h"

#include <QtTest>

Q_DECLARE_METATYPE(DATA_FT)

// Files in the styles of the programs that write contacts, each with its producer's quirks. The
// expected fields are what the file holds, member by member with its kind: a field counts as
// found when it comes back in that member with that label.
namespace {

const QMap<QString, qint64> kGroups{{QStringLiteral("Family"), 1}, {QStringLiteral("Work"), 2}};

// A contact's fields, one a string, in contactdescription's words, and its photo in Base64.
QStringList fieldsOf(const IosContact &contact)
{
    QStringList fields = contactdescription::describe(contact).split(QStringLiteral("; "),
                                                                      Qt::SkipEmptyParts);
    if (!contact.photo.isEmpty())
        fields << QStringLiteral("photo=") + QString::fromLatin1(contact.photo.toBase64());
    fields.sort();
    return fields;
}

int foundOf(QStringList expected, const QStringList &read)
{
    int found = 0;
    for (const QString &field : read) {
        const int at = expected.indexOf(field);
        if (at >= 0) {
            expected.removeAt(at);
            ++found;
        }
    }
    return found;
}

int g_expected = 0;
int g_found = 0;

} // namespace

class tst_ProducerFiles : public QObject
{
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void vobjectFindsTheSameEntries_data();
    void vobjectFindsTheSameEntries();
    void cleanupTestCase();
};

void tst_ProducerFiles::fields_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<DATA_FT>("format");
    QTest::addColumn<QStringList>("contacts");

    const auto vcard = [](const char *file, const QStringList &contacts) {
        QTest::newRow(file) << QStringLiteral("contacts/vcard/") + QLatin1String(file) << FT_VCARD
                            << contacts;
    };
    const auto csv = [](const char *file, const QStringList &contacts) {
        QTest::newRow(file) << QStringLiteral("contacts/csv/") + QLatin1String(file) << FT_CSV
                            << contacts;
    };

    // iPhone: lines end CR CR LF, several TYPE words a line, an item group, a folded photo.
    vcard("Holly_Marsh_IPHONE_CRCRLF.vcf", {
        "firstName=Holly; lastName=Marsh; company=Fenwick Mills; birthday=1979-09-14; "
        "phone=home fax||+44 161 496 0101; phone=work fax||+44 161 496 0102; "
        "phone=mobile||+44 7700 900101; phone=iPhone||+44 7700 900102; "
        "phone=pager||+44 7700 900103; phone=other||+44 161 496 0104; "
        "phone=other|Boat|+44 161 496 0105; email=work||holly@fenwick.example; "
        "address=home||4 Canal St|Manchester||M1 3HE|United Kingdom; "
        "photo=/9j/4AABAgMEBQYHCAkKCwwNDg8QERITFBUWFxgZGhscHR4fICEiIyQlJic="});
    // Google Contacts: upper-case words after INTERNET, its own fax labels in item groups.
    vcard("Ravi_Menon_GOOGLE.vcf", {
        "firstName=Ravi; lastName=Menon; company=Tandoor Labs; jobTitle=Chef; "
        "notes=Vegetarian.; phone=mobile||+91 98 7654 3210; phone=work||+91 80 4000 1000; "
        "phone=work fax||+91 80 4000 1001; phone=home fax||+91 80 4000 1002; "
        "email=home||ravi@home.example; email=work||ravi@work.example; "
        "address=home||12 MG Road|Bengaluru|KA|560001|India; url=other|Blog|http://ravi.example"});
    // Outlook: vCard 2.1 bare words, VOICE and PREF beside the kind, a two-piece N.
    vcard("Chidi_Okafor_OUTLOOK21.vcf", {
        "firstName=Chidi; lastName=Okafor; company=Lagos Freight Ltd; department=Customs; "
        "jobTitle=Broker; phone=work||+234 1 555 0100; phone=home||+234 1 555 0101; "
        "phone=mobile||+234 80 5555 0102; phone=work fax||+234 1 555 0103; "
        "phone=home fax||+234 1 555 0104; phone=pager||+234 1 555 0105; "
        "email=other||chidi@freight.example; email=other||chidi@home.example; "
        "address=work||7 Marina Rd|Lagos||101001|Nigeria; url=work||http://freight.example"});
    // A Japanese feature phone: Shift_JIS bytes, named by CHARSET.
    vcard("Taro_Yamada_FEATUREPHONE_SJIS.vcf", {QString::fromUtf8(
        "firstName=太郎; lastName=山田; notes=ソフト開発; phone=mobile||090-1234-5678; "
        "phone=home||03-1234-5678; email=other||taro@docomo.example")});
    // macOS: UTF-16 big-endian without a byte-order mark.
    vcard("Elise_Dubois_MACOS_UTF16BE.vcf", {QString::fromUtf8(
        "firstName=Élise; lastName=Dubois; phone=work||+33 1 42 68 53 00; "
        "email=home||elise@maison.example; address=work||8 rue de Rivoli|Paris||75004|France")});
    // Evolution and KDE: comma lists, a quoted list, two NOTE lines, a card with FN alone.
    vcard("Kasia_Nowak_EVOLUTION.vcf", {
        "firstName=Kasia; lastName=Nowak; notes=First line.\nSecond line.; "
        "phone=work||+48 22 555 0100; phone=home fax||+48 22 555 0101; "
        "phone=mobile||+48 600 555 102; email=work||kasia@biuro.example; "
        "email=home||kasia@dom.example; address=home||ul. Lipowa 3|Warszawa||00-001|Polska",
        "firstName=Tomasz; lastName=Lis; phone=pager||+48 22 555 0200; "
        "email=other||tomasz@example.org"});
    // vCard 4.0: tel: links, lower-case words, PREF=, a birthday without a year.
    vcard("Ana_Souza_VCARD40.vcf", {
        "firstName=Ana; lastName=Souza; birthday=1604-03-07; phone=home||+55-11-5555-0100; "
        "phone=mobile||+55-11-95555-0101; email=work||ana@empresa.example; "
        "date=anniversary||2010-06-12; url=home||https://ana.example"});
    // Windows Mobile: a byte-order mark, a photo with a stray "=" and no padding.
    vcard("Lars_Berg_WINMOBILE.vcf", {
        "firstName=Lars; lastName=Berg; phone=work fax||+46 8 555 0100; "
        "phone=mobile||+46 70 555 0101; phone=other|CAR|+46 70 555 0102; "
        "email=other||lars@berg.example; "
        "photo=AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDE="});

    // An older mail program: Windows-1252 bytes under no CHARSET, raw and quoted-printable.
    vcard("Jens_Laemmer_MAILPROGRAM21_CP1252.vcf", {QString::fromUtf8(
        "firstName=Jens; lastName=Lämmer; company=Lämmer & Söhne; department=Vertrieb; "
        "jobTitle=Geschäftsführer; notes=Grüße an die Familie\r\nTreffen im März, 50 €; "
        "phone=work||+49 40 555 0100; phone=home||+49 40 555 0101; phone=mobile||+49 171 555 0102; "
        "email=other||jens@laemmer.example; address=work||Lämmerweg 3|Hamburg||20095|Deutschland; "
        "address=home||Grüner Weg 7|Lübeck||23552|Deutschland")});
    // An older phone suite: ISO-8859-2 named by CHARSET, quoted-printable and raw.
    vcard("Agnieszka_Wisniewska_PHONESUITE_ISO8859-2.vcf", {QString::fromUtf8(
        "firstName=Agnieszka; lastName=Wiśniewska; notes=Spotkanie w środę; "
        "phone=mobile||+48 601 555 100; phone=work||+48 61 555 0101; "
        "email=other||agnieszka@poczta.example; address=home||ul. Łąkowa 5|Poznań||60-101|Polska")});
    // A Japanese feature phone: a quoted-printable Shift_JIS address over two lines.
    vcard("Hanako_Suzuki_FEATUREPHONE_QP_SJIS.vcf", {QString::fromUtf8(
        "firstName=花子; lastName=鈴木; notes=大学の友人; phone=mobile||080-1111-2222; "
        "email=other||hanako@ezweb.example; address=home||東京都港区芝公園4-2-8|港区|東京都|105-0011|日本")});
    // A phone book that writes its empty properties too: they add nothing.
    vcard("Olaf_Berg_PHONEBOOK_EMPTYFIELDS.vcf", {
        "firstName=Olaf; lastName=Berg; phone=mobile||+47 912 55 100; "
        "address=work||Storgata 1|Oslo||0155|Norge",
        "firstName=Kari; lastName=Dahl; phone=home||+47 22 55 0200; email=other||kari@dahl.example"});

    // Google Contacts CSV, the older layout, in UTF-16 with a mark: " ::: " cells, a formatted
    // address beside its parts, a birthday without a year.
    csv("google-contacts-utf16.csv", {QString::fromUtf8(
        "firstName=Greta; lastName=Sommer; nickName=Gigi; company=Hafen AG; department=Nautik; "
        "jobTitle=Lotsin; birthday=1985-04-02; notes=Met in Hamburg; "
        "phone=mobile||+49 170 555 0100; phone=work fax||+49 40 555 0101; "
        "email=home||greta@home.example; email=home||greta@alt.example; "
        "email=work||greta@office.example; address=home||Lindenstraße 42|Hamburg||20095|Deutschland; "
        "url=other|Blog|https://greta.example; groups=1"),
        "firstName=Piet; lastName=Jansen; birthday=1604-12-24; phone=home||+31 20 555 0200"});
    // Google Contacts CSV, the newer layout ("- Label").
    csv("google-contacts-new.csv", {
        "prefix=Dr.; firstName=Mei; lastName=Chen; company=Lotus Clinic; jobTitle=Surgeon; "
        "birthday=1970-01-31; phone=mobile||+65 8123 4567; phone=home fax||+65 6123 4568; "
        "email=work||mei@clinic.example; address=work||1 Orchard Rd|Singapore||238823|Singapore; "
        "url=home page||https://mei.example; related=spouse||Wei Chen; groups=2"});
    // Google's "Outlook CSV": a data row one cell longer than its header.
    csv("google-outlook.csv", {
        "firstName=Omar; lastName=Haddad; company=Cedar Bank; birthday=1988-06-05; "
        "phone=mobile||+961 3 555 010; phone=work||+961 1 555 011; email=other||omar@example.org; "
        "address=home||Rue Hamra 5|Beirut|||Lebanon; groups=1"});
    // Outlook desktop: every column, three street lines, M/D/YYYY, "0/0/00" for no date,
    // e-mail type and display name columns, Windows-1252.
    csv("outlook-desktop.csv", {
        "prefix=Mr.; firstName=Jonas; middleName=K.; lastName=Weber; company=Weber Bau GmbH; "
        "department=Planung; jobTitle=Architekt; birthday=1975-03-07; "
        "notes=Prefers calls\nbefore noon; phone=work fax||+49 391 555 0101; "
        "phone=work||+49 391 555 0100; phone=other|callback|+49 391 555 0102; "
        "phone=other|car|+49 171 555 0103; phone=home fax||+49 391 555 0109; "
        "phone=home||+49 391 555 0104; phone=other|ISDN|+49 391 555 0105; "
        "phone=mobile||+49 171 555 0106; phone=pager||+49 391 555 0107; "
        "phone=other|telex|555 0108; email=other||jonas@weber-bau.example; "
        "address=work||Gartenallee 12\n2b\n3. OG|Magdeburg||39104|Germany; "
        "url=home page||http://weber-bau.example"});
    // Outlook.com.
    csv("outlook-com.csv", {
        "firstName=Sofia; lastName=Rossi; nickName=Sofi; company=Roma Design; jobTitle=Designer; "
        "birthday=1990-11-30; notes=Book club; phone=home||+39 06 555 0100; "
        "phone=mobile||+39 333 555 0101; phone=other fax||+39 06 555 0102; "
        "email=other||sofia@outlook.example; email=other||sofia@lavoro.example; "
        "address=home||Via Appia 10|Roma||00179|Italia; related=spouse||Marco Rossi"});
    // Thunderbird: rows end with a comma, the birthday in three columns, a display name alone.
    csv("thunderbird.csv", {
        "firstName=Aiko; lastName=Tanaka; company=Sakura KK; birthday=1992-08-17; "
        "phone=work||+81 3 5555 0100; phone=other fax||+81 3 5555 0102; "
        "phone=mobile||+81 90 5555 0101; email=other||aiko@mail.example; "
        "email=other||aiko.t@work.example; address=work||2-1 Marunouchi\nFloor 9|Tokyo||100-0005|Japan; "
        "url=work||https://sakura.example",
        "firstName=Ken; lastName=Ito; email=other||ken@mail.example"});
    // Outlook desktop in German: every column quoted, Windows-1252, D.M.YYYY, "0.0.00" for no
    // date, display names and e-mail types beside the addresses.
    csv("outlook-desktop-de.csv", {QString::fromUtf8(
        "prefix=Herr; firstName=Jörg; lastName=Krämer; company=Krämer Möbel GmbH; "
        "department=Vertrieb; jobTitle=Leiter; birthday=1968-05-14; "
        "notes=Kunde seit 2001\r\nbevorzugt Anrufe; phone=work fax||+49 211 555 0101; "
        "phone=work||+49 211 555 0100; phone=home||+49 221 555 0102; phone=mobile||+49 172 555 0103; "
        "email=other||joerg@kraemer-moebel.example; email=other||joerg.k@privat.example; "
        "address=work||Industriestraße 4\nHalle B|Düsseldorf||40210|Deutschland; "
        "address=home||Lämmerweg 3|Köln||50667|; url=home page||http://kraemer-moebel.example; "
        "related=spouse||Anna Krämer"),
        QString::fromUtf8("prefix=Frau; firstName=Eva; lastName=Schäfer; phone=mobile||+49 160 555 0200")});
    // Outlook desktop in Dutch: header names that hold commas, D-M-YYYY, "0-0-00" for no date.
    csv("outlook-desktop-nl.csv", {
        "firstName=Pieter; lastName=de Vries; company=Bloemen BV; department=Inkoop; "
        "jobTitle=Inkoper; birthday=1979-11-03; notes=Belt graag 's ochtends; "
        "phone=work||+31 20 555 0100; phone=mobile||+31 6 5555 0101; "
        "email=other||pieter@bloemen.example; address=work||Keizersgracht 100|Amsterdam||1015 AA|Nederland"});
    // Thunderbird in German, in the system code page: the birthday in three columns, a display
    // name alone on the second row.
    csv("thunderbird-de.csv", {QString::fromUtf8(
        "firstName=Jürgen; lastName=Weiß; nickName=Jogi; company=Weiß & Co. KG; department=IT; "
        "jobTitle=Entwickler; birthday=1985-04-23; notes=Fährt Rad, täglich; "
        "phone=work||+49 30 555 0100; phone=home||+49 30 555 0101; phone=other fax||+49 30 555 0102; "
        "phone=mobile||+49 151 555 0103; email=other||juergen@weiss.example; "
        "email=other||jw@firma.example; address=home||Gartenstraße 12\nHinterhaus|Berlin|Berlin|10115|Deutschland; "
        "address=work||Friedrichstraße 100|Berlin||10117|Deutschland; url=work||https://weiss.example"),
        QString::fromUtf8("firstName=Petra; lastName=Müller; email=other||petra@mueller.example")});
    // Windows Live Mail: German headers, semicolons, Windows-1252, D.M.YYYY.
    csv("windows-live-mail-de.csv", {QString::fromUtf8(
        "firstName=Jürgen; lastName=Müller; company=Müller & Söhne; jobTitle=Geschäftsführer; "
        "birthday=1960-12-24; notes=Größe: 1,80 m; phone=home||089 555 0100; "
        "phone=mobile||0170 555 0101; phone=work||089 555 0102; phone=work fax||089 555 0103; "
        "email=other||juergen@mueller.example; address=home||Schloßstraße 7|München||80331|Deutschland")});
    // Windows Live Mail: French headers, semicolons, UTF-8 with a mark, D/M/YYYY.
    csv("windows-live-mail-fr.csv", {QString::fromUtf8(
        "firstName=Hélène; lastName=Faure; company=Soieries Faure; jobTitle=Gérante; "
        "birthday=1982-11-05; phone=home fax||04 55 55 01 01; phone=mobile||06 55 55 01 00; "
        "email=other||helene@faure.example; address=home||3 rue Victor Hugo|Lyon||69002|France")});
    // Windows Live Mail: English headers.
    csv("windows-live-mail-en.csv", {
        "firstName=Liam; lastName=Byrne; phone=mobile||+353 87 555 0100; "
        "phone=work||+353 1 555 0101; email=other||liam@byrne.example; "
        "address=work||1 Quay St|Galway|||Ireland; url=work||https://byrne.example"});
    // A list of no known program: tab-separated, plain column names.
    csv("plain-columns-tab.csv", {
        "firstName=Nina; lastName=Petrova; company=Volga Ltd; phone=mobile||+7 916 555 0100; "
        "email=other||nina@example.org"});
}

void tst_ProducerFiles::fields()
{
    QFETCH(QString, file);
    QFETCH(DATA_FT, format);
    QFETCH(QStringList, contacts);
    QList<IosContact *> read;
    DataImporter importer(testsupport::dataPath(file), kGroups);
    QCOMPARE(importer.import(read, format, 0), contacts.size());
    int expected = 0;
    int found = 0;
    for (int i = 0; i < contacts.size(); ++i) {
        QStringList fields = contacts.at(i).split(QStringLiteral("; "));
        fields.sort();
        const QStringList got = fieldsOf(*read.at(i));
        expected += fields.size();
        found += foundOf(fields, got);
    }
    g_expected += expected;
    g_found += found;
    qInfo("%d of %d fields", found, expected);
    for (int i = 0; i < contacts.size(); ++i) {
        QStringList fields = contacts.at(i).split(QStringLiteral("; "));
        fields.sort();
        QCOMPARE(fieldsOf(*read.at(i)), fields);
    }
    qDeleteAll(read);
}

// The entries an independent reader finds in each vCard file, kind by kind, are those the
// expected fields above list.
void tst_ProducerFiles::vobjectFindsTheSameEntries_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("counts");
    QTest::newRow("iPhone") << "Holly_Marsh_IPHONE_CRCRLF.vcf" << "utf-8" << "tel 7 email 1 adr 1";
    QTest::newRow("Google") << "Ravi_Menon_GOOGLE.vcf" << "utf-8" << "tel 4 email 2 adr 1";
    QTest::newRow("Outlook") << "Chidi_Okafor_OUTLOOK21.vcf" << "utf-8" << "tel 6 email 2 adr 1";
    QTest::newRow("feature phone") << "Taro_Yamada_FEATUREPHONE_SJIS.vcf" << "shift_jis"
                                   << "tel 2 email 1 adr 0";
    QTest::newRow("macOS") << "Elise_Dubois_MACOS_UTF16BE.vcf" << "utf-16-be" << "tel 1 email 1 adr 1";
    QTest::newRow("Evolution") << "Kasia_Nowak_EVOLUTION.vcf" << "utf-8" << "tel 4 email 3 adr 1";
    QTest::newRow("vCard 4.0") << "Ana_Souza_VCARD40.vcf" << "utf-8" << "tel 2 email 1 adr 0";
    QTest::newRow("Windows Mobile") << "Lars_Berg_WINMOBILE.vcf" << "utf-8-sig"
                                    << "tel 3 email 1 adr 0";
    QTest::newRow("phone suite, ISO-8859-2") << "Agnieszka_Wisniewska_PHONESUITE_ISO8859-2.vcf"
                                             << "iso-8859-2" << "tel 2 email 1 adr 1";
    QTest::newRow("feature phone, quoted-printable") << "Hanako_Suzuki_FEATUREPHONE_QP_SJIS.vcf"
                                                     << "ascii" << "tel 1 email 1 adr 1";
}

void tst_ProducerFiles::vobjectFindsTheSameEntries()
{
    QFETCH(QString, file);
    QFETCH(QString, encoding);
    QFETCH(QString, counts);
    const char script[] = R"(
import re, sys, vobject
text = open(sys.argv[1], 'rb').read().decode(sys.argv[2]).replace('\r\r\n', '\r\n')
# Photos are not counted here, and a damaged one stops vobject.
text = re.sub(r'(?m)^PHOTO.*\r?\n([ \t].*\r?\n)*', '', text)
found = {'tel': 0, 'email': 0, 'adr': 0}
for card in vobject.readComponents(text, allowQP=True):
    for name in found:
        found[name] += len(card.contents.get(name, []))
print(' '.join('%s %d' % (k, v) for k, v in found.items()))
)";
    QString errors;
    const QByteArray out = testsupport::runPython(
        QString::fromLatin1(script),
        {testsupport::dataPath(QStringLiteral("contacts/vcard/") + file), encoding}, &errors);
    QVERIFY2(!out.isNull(), qPrintable(errors));
    QCOMPARE(QString::fromUtf8(out).trimmed(), counts);
}

void tst_ProducerFiles::cleanupTestCase()
{
    if (g_expected == 0)
        return;
    const double share = 100.0 * g_found / g_expected;
    qInfo("fields found in the right member with the right kind: %d of %d (%.1f %%)", g_found,
          g_expected, share);
    QVERIFY(share >= 97.0);
}

QTEST_APPLESS_MAIN(tst_ProducerFiles)
#include "tst_producerfiles.moc"
