#include "contacts/vcard/vcardtestcontacts.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using namespace vcardtest;

Q_DECLARE_METATYPE(DATA_FT)

namespace {

#if defined(__SANITIZE_ADDRESS__)
// Sanitized builds run every allocation through the checker; a tenth of the contacts still
// reaches every kind of value many times over.
constexpr int kContacts = 1000;
#else
constexpr int kContacts = 10000;
#endif
constexpr quint32 kSeed = 20261222;

const QMap<QString, qint64> kGroups{{"Family", 1}, {"Work, East", 2}, {"Club;\"A\"", 3}};

// Pieces the generated text is made of: scripts of both directions, emoji with modifiers and
// joiners, and every character the file formats quote, escape or split at.
const QStringList kPieces{
    "Ann", "lee", "O'Brien", "42", " ", ",", ";", ":", "\"", "\\", "\t", "\r", "\n", "\r\n",
    QString::fromUtf8("Zoë"), QString::fromUtf8("straße"), QString::fromUtf8("日本語"),
    QString::fromUtf8("مرحبا"), QString::fromUtf8("שלום"), QString::fromUtf8("\u200f"),
    QString::fromUtf8("😀"), QString::fromUtf8("👍🏽"), QString::fromUtf8("👩‍👩‍👧"),
    QString::fromUtf8("🇺🇸"), "=", "<b>", "&amp;", "%", "#"};

const QStringList kPhoneLabels{"mobile", "iPhone", "home", "work", "main", "home fax",
                               "work fax", "pager", "other"};
const QStringList kEmailLabels{"home", "work", "other"};
const QStringList kAddressLabels{"home", "work", "other"};
const QStringList kUrlLabels{"home page", "home", "work", "other"};
const QStringList kDateLabels{"anniversary", "other"};
const QStringList kImLabels{"home", "work", "other"};
const QStringList kImServices{"skype", "msn", "googletalk", "facebook", "aim", "yahoo", "icq",
                              "jabber", "qq", "gadugadu"};
const QStringList kRelatedLabels{"mother", "father", "parent", "brother", "sister", "child",
                                 "friend", "spouse", "partner", "assistant", "manager", "other"};

// Dates at the edges of what the calendars and the formats' digits hold.
const QList<QDate> kEdgeDates{QDate(1, 1, 1),     QDate(1000, 1, 1), QDate(1899, 12, 31),
                              QDate(1900, 1, 1),  QDate(1900, 2, 28), QDate(1969, 12, 31),
                              QDate(1970, 1, 1),  QDate(2000, 2, 29), QDate(2038, 1, 19),
                              QDate(9999, 12, 31)};

class Generator
{
public:
    // Pieces a form cannot carry are left out of the values, or of the custom labels, it gets.
    Generator(const QString &valueExclusions, const QString &labelExclusions)
    {
        for (const QString &piece : kPieces) {
            if (!excluded(piece, valueExclusions))
                m_values << piece;
            if (!excluded(piece, labelExclusions))
                m_labels << piece;
        }
    }

    // Every reader trims a cell or a line at both ends, so no value starts or ends with white
    // space; inside a value every piece may stand.
    QString text() { return raw(m_values).trimmed(); }

    // An entry of a list is read back only when it has a value.
    QString entryText()
    {
        QString out;
        while (out.isEmpty())
            out = text();
        return out;
    }

    QString raw(const QStringList &pieces)
    {
        const int roll = int(m_random.bounded(100));
        if (roll < 12)
            return QString();
        if (roll == 99 && m_big < 3) {
            ++m_big;
            return big();
        }
        QString out;
        const int count = 1 + int(m_random.bounded(6));
        for (int i = 0; i < count; ++i)
            out += pieces.at(int(m_random.bounded(pieces.size())));
        return out;
    }

    // A 64 KB value holding every piece many times.
    QString big()
    {
        QString out;
        while (out.size() < 64 * 1024)
            out += m_values.at(int(m_random.bounded(m_values.size())));
        out.truncate(64 * 1024);
        // A cut through a surrogate pair would leave a unit that no UTF-8 file holds.
        if (out.at(out.size() - 1).isHighSurrogate())
            out.chop(1);
        return out.trimmed();
    }

    int count(int most) { return int(m_random.bounded(most + 1)); }
    const QString &pick(const QStringList &list)
    {
        return list.at(int(m_random.bounded(list.size())));
    }

    QDate date()
    {
        if (m_random.bounded(4) == 0)
            return kEdgeDates.at(int(m_random.bounded(kEdgeDates.size())));
        return QDate(1, 1, 1).addDays(qint64(m_random.bounded(3652058)));
    }

    // A standard word of the kind, or a custom label made of generated text.
    void label(IosContactProperty &property, const QStringList &words)
    {
        if (m_random.bounded(4) == 0) {
            const QString custom = raw(m_labels).trimmed();
            if (!custom.isEmpty()) {
                property.label = "other";
                property.customLabel = custom;
                return;
            }
        }
        property.label = pick(words);
    }

    void fill(IosContact &c)
    {
        c.prefix = text();
        c.firstName = text();
        c.firstNameYomi = text();
        c.middleName = text();
        c.middleNameYomi = text();
        c.lastName = text();
        c.lastNameYomi = text();
        c.suffix = text();
        c.nickName = text();
        c.company = text();
        c.department = text();
        c.jobTitle = text();
        if (m_random.bounded(5) != 0)
            c.birthday = QDateTime(date(), QTime(0, 0));
        c.notes = text();
        const int photo = count(3) == 0 ? int(m_random.bounded(600)) : 0;
        for (int i = 0; i < photo; ++i)
            c.photo.append(char(m_random.bounded(256)));
        for (qint64 id : {1, 2, 3}) {
            if (m_random.bounded(3) == 0)
                c.groupIds.insert(id);
        }
        for (int i = count(3); i > 0; --i) {
            addPhone(c, QString(), entryText());
            label(*c.phones.last(), kPhoneLabels);
        }
        for (int i = count(3); i > 0; --i) {
            // Yahoo writes only addresses that have an at sign.
            addEmail(c, QString(), entryText() + QLatin1Char('@') + entryText());
            label(*c.emails.last(), kEmailLabels);
        }
        for (int i = count(2); i > 0; --i) {
            addAddress(c, QString(), entryText(), text(), text(), text(), text());
            label(*c.addresses.last(), kAddressLabels);
        }
        for (int i = count(2); i > 0; --i) {
            addUrl(c, QString(), entryText());
            label(*c.urls.last(), kUrlLabels);
        }
        for (int i = count(2); i > 0; --i) {
            addIm(c, QString(), pick(kImServices), entryText());
            label(*c.ims.last(), kImLabels);
        }
        for (int i = count(2); i > 0; --i) {
            addDate(c, QString(), date());
            label(*c.dates.last(), kDateLabels);
        }
        for (int i = count(2); i > 0; --i) {
            addRelated(c, QString(), entryText());
            label(*c.relatedNames.last(), kRelatedLabels);
        }
    }

private:
    static bool excluded(const QString &piece, const QString &characters)
    {
        for (const QChar c : characters) {
            if (piece.contains(c))
                return true;
        }
        return false;
    }

    QStringList m_values;
    QStringList m_labels;
    QRandomGenerator m_random{kSeed};
    int m_big = 0;
};

template <class P, class F>
QString joined(const QVector<P *> &list, F one)
{
    QStringList items;
    for (const P *p : list)
        items << one(*p);
    return items.join("\n--\n");
}

QString labelOf(const IosContactProperty &p) { return propertyLabel(p); }
QString dayOf(const QDateTime &t) { return t.date().toString(Qt::ISODate); }

using Member = QString (*)(const IosContact &);

struct MemberRow {
    const char *name;
    Member member;
    // c: generic CSV, g: generic vCard, m: Gmail, y: Yahoo
    const char *forms;
    // What the CSV form gives back instead, where it differs.
    Member csv = nullptr;
};

// What each form writes and reads back, member by member, as the writers' tables show.
const MemberRow kMembers[] = {
    {"prefix", [](const IosContact &c) { return c.prefix; }, "cgmy"},
    {"first name", [](const IosContact &c) { return c.firstName; }, "cgmy"},
    {"middle name", [](const IosContact &c) { return c.middleName; }, "cgmy"},
    {"last name", [](const IosContact &c) { return c.lastName; }, "cgmy"},
    {"suffix", [](const IosContact &c) { return c.suffix; }, "cgmy"},
    {"first name reading", [](const IosContact &c) { return c.firstNameYomi; }, "cm"},
    {"middle name reading", [](const IosContact &c) { return c.middleNameYomi; }, "m"},
    {"last name reading", [](const IosContact &c) { return c.lastNameYomi; }, "cm"},
    {"nickname", [](const IosContact &c) { return c.nickName; }, "cgmy"},
    {"company", [](const IosContact &c) { return c.company; }, "cgy"},
    {"department", [](const IosContact &c) { return c.department; }, "cg"},
    {"job title", [](const IosContact &c) { return c.jobTitle; }, "cgmy"},
    {"birthday", [](const IosContact &c) { return dayOf(c.birthday); }, "cgmy"},
    {"notes", [](const IosContact &c) { return c.notes; }, "cgmy"},
    {"photo", [](const IosContact &c) { return QString::fromLatin1(c.photo.toHex()); }, "g"},
    {"groups", [](const IosContact &c) {
         QList<qint64> ids = c.groupIds.values();
         std::sort(ids.begin(), ids.end());
         QStringList text;
         for (qint64 id : ids)
             text << QString::number(id);
         return text.join(","); }, "cg"},
    {"phones", [](const IosContact &c) {
         return joined(c.phones, [](const IosContactSimpleProperty &p) { return p.value; }); },
     "cgmy"},
    {"phone labels", [](const IosContact &c) { return joined(c.phones, labelOf); }, "cg"},
    {"e-mails", [](const IosContact &c) {
         return joined(c.emails, [](const IosContactSimpleProperty &p) { return p.value; }); },
     "cgmy"},
    {"e-mail labels", [](const IosContact &c) { return joined(c.emails, labelOf); }, "cg"},
    {"addresses", [](const IosContact &c) {
         return joined(c.addresses, [](const IosContactAddress &a) {
             return QStringList{a.street, a.city, a.state, a.postalCode, a.country}.join("|"); }); },
     "cgmy"},
    {"address labels", [](const IosContact &c) { return joined(c.addresses, labelOf); }, "cg"},
    {"urls", [](const IosContact &c) {
         return joined(c.urls, [](const IosContactSimpleProperty &p) { return p.value; }); },
     "cgmy"},
    {"url labels", [](const IosContact &c) { return joined(c.urls, labelOf); }, "cg"},
    {"ims", [](const IosContact &c) {
         return joined(c.ims, [](const IosContactIM &i) { return i.service + "|" + i.userName; }); },
     "cgmy"},
    // The CSV Type cell of an account holds its standard label.
    {"im labels", [](const IosContact &c) { return joined(c.ims, labelOf); }, "cg",
     [](const IosContact &c) {
         return joined(c.ims, [](const IosContactIM &i) {
             return i.label.isEmpty() ? i.customLabel : i.label; }); }},
    {"dates", [](const IosContact &c) {
         return joined(c.dates, [](const IosContactDate &d) { return dayOf(d.date); }); },
     "cgmy"},
    {"date labels", [](const IosContact &c) { return joined(c.dates, labelOf); }, "cgm"},
    {"related names", [](const IosContact &c) {
         return joined(c.relatedNames,
                       [](const IosContactSimpleProperty &p) { return p.value; }); }, "gm"},
    {"related labels", [](const IosContact &c) { return joined(c.relatedNames, labelOf); },
     "gm"},
};

struct Form {
    const char *name;
    char key;
    DATA_FT type;
    const char *file;
    // Characters the form cannot carry in values and in custom labels (TYPE parameters).
    const char *valueExclusions;
    const char *labelExclusions;
};

// A vCard parameter value cannot hold a double quote, a comma separates TYPE values, the reader
// ends a parameter at a semicolon even when it is escaped, and a
// backslash in it is written doubled but read as it stands; the Gmail form does not double
// the backslash in values, so there a backslash escapes whatever follows it on reading.
const Form kForms[] = {
    {"generic CSV", 'c', FT_CSV, "contacts.csv", "", ""},
    {"generic vCard", 'g', FT_VCARD, "contacts.vcf", "", "\",;\\"},
    {"Gmail vCard", 'm', FT_VCARD_GMAIL, "contacts.vcf", "\\", "\",;\\"},
    {"Yahoo vCard", 'y', FT_VCARD_YAHOO, "contacts.vcf", "", "\",;\\"},
};

// A vCard line break is one escape: a carriage return, alone or before a line feed, comes back
// as a line feed.
QString carried(const Form &form, QString text)
{
    if (form.key != 'c') {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

} // namespace

class tst_RoundTripScale : public QObject
{
    Q_OBJECT

private slots:
    void everyMemberComesBack_data();
    void everyMemberComesBack();
};

void tst_RoundTripScale::everyMemberComesBack_data()
{
    QTest::addColumn<int>("form");
    for (int i = 0; i < int(std::size(kForms)); ++i)
        QTest::newRow(kForms[i].name) << i;
}

void tst_RoundTripScale::everyMemberComesBack()
{
    QFETCH(int, form);
    const Form &f = kForms[form];
    ContactList contacts;
    Generator generator(QString::fromUtf8(f.valueExclusions), QString::fromUtf8(f.labelExclusions));
    for (int i = 0; i < kContacts; ++i)
        generator.fill(contacts.add());
    QTemporaryDir dir;
    const QString path = dir.filePath(f.file);
    QCOMPARE(exportTo(contacts, kGroups, f.type, path), 0);
    ImportedList read;
    DataImporter importer(path, kGroups);
    QCOMPARE(importer.import(read.list, f.key == 'c' ? FT_CSV : FT_VCARD, 0), kContacts);

    // Every member that differs anywhere, with its count and first contact, in one message.
    QStringList report;
    for (const MemberRow &row : kMembers) {
        if (!strchr(row.forms, f.key))
            continue;
        int differences = 0;
        QString first;
        for (int i = 0; i < kContacts; ++i) {
            const Member member = f.key == 'c' && row.csv ? row.csv : row.member;
            const QString expected = carried(f, member(*contacts.list.at(i)));
            const QString actual = row.member(*read.list.at(i));
            if (expected == actual || differences++ > 0)
                continue;
            int at = 0;
            while (at < expected.size() && at < actual.size() && expected.at(at) == actual.at(at))
                ++at;
            const int from = qMax(0, at - 20);
            first = QStringLiteral("contact %1, from unit %2 of %3/%4: wrote [%5] read [%6]")
                        .arg(i).arg(from).arg(expected.size()).arg(actual.size())
                        .arg(expected.mid(from, 80).toUtf8().toPercentEncoding(" ").constData(),
                             actual.mid(from, 80).toUtf8().toPercentEncoding(" ").constData());
        }
        if (differences > 0)
            report << QStringLiteral("%1: %2 differ, %3").arg(QLatin1String(row.name))
                          .arg(differences).arg(first);
    }
    QVERIFY2(report.isEmpty(), qPrintable(report.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_RoundTripScale)
#include "tst_roundtripscale.moc"
