#include "vcardtestcontacts.h"

#include <QtTest>

using namespace vcardtest;

Q_DECLARE_METATYPE(DATA_FT)

// Dates in a card are machine text: a user whose system writes other digits must still get
// ASCII ones, or no other program reads the date. This program runs under an Arabic locale.
class tst_VCardSystemLocale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dates_data();
    void dates();
};

void tst_VCardSystemLocale::initTestCase()
{
    QCOMPARE(QLocale::system().zeroDigit(), QChar(0x0660));
}

void tst_VCardSystemLocale::dates_data()
{
    QTest::addColumn<DATA_FT>("type");
    QTest::addColumn<QByteArray>("birthdayLine");
    QTest::addColumn<QByteArray>("dateLine");
    QTest::newRow("generic") << FT_VCARD << QByteArray("\nBDAY:1980-03-07\n")
                             << QByteArray("\nX-DT;TYPE=anniversary:2001-06-15\n");
    QTest::newRow("gmail") << FT_VCARD_GMAIL << QByteArray("\nBDAY:1980-03-07\n")
                           << QByteArray("\nitem1.X-ABDATE:2001-06-15\n");
    QTest::newRow("yahoo") << FT_VCARD_YAHOO << QByteArray("\nBDAY;CHARSET=utf-8:19800307\n")
                           << QByteArray("\nX-ANNIVERSARY;CHARSET=utf-8:2001-06-15\n");
}

void tst_VCardSystemLocale::dates()
{
    QFETCH(DATA_FT, type);
    QFETCH(QByteArray, birthdayLine);
    QFETCH(QByteArray, dateLine);

    ContactList contacts;
    IosContact &contact = contacts.add();
    contact.firstName = QStringLiteral("Ann");
    contact.birthday = QDateTime(QDate(1980, 3, 7), QTime(0, 0));
    addDate(contact, QStringLiteral("anniversary"), QDate(2001, 6, 15));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.vcf"));
    QCOMPARE(exportTo(contacts, {}, type, path), 0);
    const QByteArray bytes = testsupport::readAll(path);
    QVERIFY2(bytes.contains(birthdayLine), bytes.constData());
    QVERIFY2(bytes.contains(dateLine), bytes.constData());

    ImportedList back;
    QCOMPARE(importFrom(path, back), 1);
    QCOMPARE(back.list.first()->birthday.date(), QDate(1980, 3, 7));
    QCOMPARE(back.list.first()->dates.size(), 1);
    QCOMPARE(back.list.first()->dates.first()->date.date(), QDate(2001, 6, 15));
}

int main(int argc, char *argv[])
{
    // The system locale is read once, on first use: set it before anything asks.
    qputenv("LC_ALL", "ar_EG.UTF-8");
    QCoreApplication app(argc, argv);
    tst_VCardSystemLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_vcardsystemlocale.moc"
