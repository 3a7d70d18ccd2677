/*
 * Runs the pdexport program on vCards and judges it by exit code, status line, error text and the
 * files it leaves. The round-trip tests export the sample phone in three vCard forms, as one file
 * or as one file per contact, and import the result again; the single file is also read by the
 * Python vobject library. The remaining tests feed the import unusable input or awkward output
 * paths. Each run works in its own temporary folder, so the tests share nothing but the sample,
 * which they only read.
 */
#include "support/testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kSample = QStringLiteral(PDEXPORT_SOURCE_DIR "/app/demo/phone.json");

// A failed start or a run over two minutes gives -1, which differs from both exit codes expected
// here, 0 and 1.
int runTool(const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(PDEXPORT_BIN_DIR "/pdexport"), arguments);
    if (!process.waitForFinished(120000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    return process.exitCode();
}

// Bytes that do not parse as JSON, or that have no "contacts", give an empty array, so callers
// check the size or a field of the result.
QJsonArray contactsOf(const QString &path)
{
    return QJsonDocument::fromJson(testsupport::readAll(path)).object().value("contacts").toArray();
}

// What every vCard form keeps of a contact: names, note (line ends as LF) and phone numbers.
QString essentials(const QJsonObject &contact)
{
    QStringList phones;
    for (const QJsonValue &phone : contact.value("phones").toArray())
        phones << phone.toObject().value("value").toString();
    return QStringList{contact.value("firstName").toString(), contact.value("lastName").toString(),
                       contact.value("notes").toString().replace("\r\n", "\n"), phones.join(",")}
        .join("|");
}

// Takes the vCard file and the JSON file as arguments. The utf-8-sig codec drops a leading byte
// order mark if there is one, and newline='' keeps the line ends as written. The counts are
// compared before zip, which would stop silently at the shorter list. An empty note must give no
// NOTE line at all. The count is printed last, so a failed assert leaves it unprinted.
const char kVobjectScript[] = R"(
import json, sys, vobject
text = open(sys.argv[1], encoding='utf-8-sig', newline='').read()
data = json.load(open(sys.argv[2], encoding='utf-8'))['contacts']
cards = list(vobject.readComponents(text))
assert len(cards) == len(data), (len(cards), len(data))
for card, contact in zip(cards, data):
    n = card.n.value
    assert [n.family, n.given] == [contact.get('lastName', ''), contact.get('firstName', '')], n
    notes = [line.value for line in card.contents.get('note', [])]
    expected = contact.get('notes', '').replace('\r\n', '\n')
    assert notes == ([expected] if expected else []), notes
    assert [t.value for t in card.contents.get('tel', [])] == \
        [p['value'] for p in contact.get('phones', [])]
    assert [[a.value.street, a.value.city, a.value.region, a.value.code, a.value.country]
            for a in card.contents.get('adr', [])] == \
        [[a.get(k, '') for k in ('street', 'city', 'state', 'postalCode', 'country')]
         for a in contact.get('addresses', [])]
print(len(cards))
)";

} // namespace

class tst_ContactsVcardCommands : public QObject
{
    Q_OBJECT

private slots:
    void exportThenImport_data();
    void exportThenImport();
    // Qt Test finds rows by the slot name plus "_data", so this forwards to the same three
    // formats.
    void perContact_data() { exportThenImport_data(); }
    void perContact();
    void unreadableFile();
    void nothingReadSaysWhy_data();
    void nothingReadSaysWhy();
    void importOutput_data();
    void importOutput();
};

void tst_ContactsVcardCommands::exportThenImport_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("vcard") << "vcard";
    QTest::newRow("vcard-gmail") << "vcard-gmail";
    QTest::newRow("vcard-yahoo") << "vcard-yahoo";
}

// The sample phone written by the tool reads back through "contacts import vcard" and vobject.
void tst_ContactsVcardCommands::exportThenImport()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    const QString vcf = dir.filePath("contacts.vcf");
    const QString back = dir.filePath("back.json");
    QByteArray out;
    QCOMPARE(runTool({"contacts", "export", format, kSample, vcf, "--quiet"}, &out), 0);
    QVERIFY2(out.trimmed().endsWith("status: 0"), out.constData());

    // A separate parser reads the file before the tool's own import does, so a mistake shared by
    // export and import can still show up.
    QString errors;
    QCOMPARE(testsupport::runPython(kVobjectScript, {vcf, kSample}, &errors).trimmed(),
             QByteArray("32"));

    QCOMPARE(runTool({"contacts", "import", "vcard", vcf, "--groups", kSample, "-o", back}, &out), 0);
    QVERIFY2(out.trimmed().endsWith("status: 32"), out.constData());
    const QJsonArray read = contactsOf(back);
    const QJsonArray sample = contactsOf(kSample);
    // The sizes must match before the loop, which pairs contacts by position and so also checks
    // their order.
    QCOMPARE(read.size(), sample.size());
    for (int i = 0; i < sample.size(); ++i)
        QCOMPARE(essentials(read[i].toObject()), essentials(sample[i].toObject()));
}

void tst_ContactsVcardCommands::perContact()
{
    QFETCH(QString, format);
    QTemporaryDir dir;
    // The final slash lets the same string serve as the export target and as the prefix of each
    // file name below.
    const QString folder = dir.filePath("cards") + "/";
    QByteArray out;
    QCOMPARE(runTool({"contacts", "export", format, kSample, folder, "--per-contact", "--quiet"}, &out),
             0);
    // Hidden files are listed too, so a leftover with a leading dot would raise the count above
    // 32.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 32);
    for (const QString &file : files) {
        // Each card is imported on its own and must hold exactly one contact; one.json is written
        // again on each pass.
        QCOMPARE(runTool({"contacts", "import", "vcard", folder + file, "-o",
                          dir.filePath("one.json")}, &out), 0);
        QVERIFY2(out.trimmed().endsWith("status: 1"), qPrintable(file + ": " + out));
    }
}

void tst_ContactsVcardCommands::unreadableFile()
{
    QTemporaryDir dir;
    QByteArray out;
    // A failed import still prints its status line, here -1, while the process exits with 1.
    QCOMPARE(runTool({"contacts", "import", "vcard", dir.filePath("missing.vcf"), "-o",
                      dir.filePath("x.json")}, &out), 1);
    QVERIFY2(out.trimmed().endsWith("status: -1"), out.constData());
}

void tst_ContactsVcardCommands::nothingReadSaysWhy_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The explicit length is needed because the data holds zero bytes; without it the array would
    // end before the first one.
    QTest::newRow("zip as vCard") << "vcard" << QByteArray("PK\x03\x04\x14\x00\x08\x00", 8)
                                  << "no vCard found (the file starts with \"PK\\x03\\x04\")";
    QTest::newRow("vCard as CSV") << "csv" << QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n")
                                  << "the file holds vCards, not CSV";
    QTest::newRow("missing file") << "vcard" << QByteArray() << "No such file or directory";
}

// A file that gives no contact fails with one line naming the file and what was found in it.
void tst_ContactsVcardCommands::nothingReadSaysWhy()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = dir.filePath("x.in");
    // Empty bytes mean that the file is not created, which is how the "missing file" row gets its
    // error.
    if (!bytes.isEmpty())
        QVERIFY(testsupport::writeAll(file, bytes));
    // The process is started directly because runTool hands back standard output only, and the
    // message is on standard error.
    QProcess process;
    process.start(QStringLiteral(PDEXPORT_BIN_DIR "/pdexport"),
                  {"contacts", "import", format, file, "-o", dir.filePath("x.json")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 1);
    // The whole of standard error is compared, so a second line would fail the test. Both values
    // go into one arg call, so a percent sign in the path is not taken for a placeholder.
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()),
             QStringLiteral("pdexport: %1: %2\n").arg(file, message));
}

void tst_ContactsVcardCommands::importOutput_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // An empty message means that standard error must stay empty. The temporary folder is not
    // known when rows are built, so {dir} stands in for it until the test runs.
    QTest::newRow("missing folders are made") << "a/b/back.json" << 0 << "";
    QTest::newRow("a folder") << "folder" << 1 << "{dir}/folder is a folder; give the name of a file";
    QTest::newRow("under a file") << "file/back.json" << 1
                                  << "cannot make the folder {dir}/file: {dir}/file is not a folder";
}

// The -o file is output like an export's: its folder is made, a failure is one line, exit 1.
void tst_ContactsVcardCommands::importOutput()
{
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString vcf = dir.filePath("in.vcf");
    // The N line ends in a bare LF and the others in CRLF, and the import has to take both. N puts
    // the family name first, so "Lee;Ann" gives the first name Ann.
    QVERIFY(testsupport::writeAll(vcf, "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\nEND:VCARD\r\n"));
    // The folder and the file exist in each row, and the row's output path decides which of them
    // is in the way.
    QVERIFY(QDir().mkpath(dir.filePath("folder")));
    QVERIFY(testsupport::writeAll(dir.filePath("file"), "mine"));
    QProcess process;
    process.start(QStringLiteral(PDEXPORT_BIN_DIR "/pdexport"),
                  {"contacts", "import", "vcard", vcf, "-o", dir.filePath(output)});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), exitCode);
    const QString expected = message.isEmpty() ? QString() : "pdexport: " + message.replace("{dir}", dir.path()) + '\n';
    QCOMPARE(QString::fromUtf8(process.readAllStandardError()), expected);
    if (exitCode == 0)
        QCOMPARE(contactsOf(dir.filePath(output)).first().toObject().value("firstName").toString(), QStringLiteral("Ann"));
    // The file that blocks the path in the last row must keep its content, whatever the outcome.
    QCOMPARE(testsupport::readAll(dir.filePath("file")), QByteArray("mine"));
}

// No application object is made; waitForFinished does its own waiting and needs no event loop. The
// moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(tst_ContactsVcardCommands)
#include "tst_contactsvcardcommands.moc"
