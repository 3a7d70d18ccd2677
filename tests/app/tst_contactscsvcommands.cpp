/*
 * Checks that contacts survive a round trip through the tool: JSON to a CSV layout with "contacts
 * export", then back to JSON with "contacts import csv". The data slot names the layouts with the
 * values expected back, and the test writes kPhone to a temporary folder, runs both commands in
 * that order and compares the one contact that returns.
 */
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the exit code, or -1 if the tool could not be started or did not end within two minutes;
// in that case *out keeps its earlier content. Otherwise *out is replaced by the standard output.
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

// The comma in the last name and the line break in the notes would split a field or a row if the
// writer did not quote them. In the raw string, \n stays two characters and becomes a line break
// when the JSON is parsed.
const QByteArray kPhone = R"({
  "groups": { "Family": 1 },
  "contacts": [ { "firstName": "Ann", "lastName": "Lee, Jr.", "notes": "two\nlines",
                  "phones": [ { "label": "home", "value": "+1 555 0110" } ],
                  "emails": [ { "label": "home", "value": "ann@example.net" } ] } ]
})";

} // namespace

class tst_ContactsCsvCommands : public QObject
{
    Q_OBJECT

private slots:
    void exportThenImport_data();
    void exportThenImport();
};

void tst_ContactsCsvCommands::exportThenImport_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("phoneLabel");
    QTest::addColumn<QString>("notes");

    QTest::newRow("csv") << "csv" << "home" << "two\nlines";
    QTest::newRow("csv-aol") << "csv-aol" << "home" << "two\nlines";
    // In this layout and the next the line break does not come back as one: the notes return with
    // a backslash and the letter n in its place.
    QTest::newRow("csv-hotmail") << "csv-hotmail" << "home" << "two\\nlines";
    QTest::newRow("csv-outlook") << "csv-outlook" << "home" << "two\\nlines";
}

// Each layout written by the tool reads back through "contacts import csv".
void tst_ContactsCsvCommands::exportThenImport()
{
    QFETCH(QString, format);
    QFETCH(QString, phoneLabel);
    QFETCH(QString, notes);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("phone.json"));
    const QString csv = dir.filePath(QStringLiteral("contacts.csv"));
    const QString back = dir.filePath(QStringLiteral("back.json"));
    QVERIFY(testsupport::writeAll(data, kPhone));

    QByteArray out;
    QCOMPARE(runTool({"contacts", "export", format, data, csv, "--quiet"}, &out), 0);
    QVERIFY2(out.trimmed().endsWith("status: 0"), out.constData());
    // The import is not told which layout the file has, so it must recognise all four by their
    // content. The JSON file serves again as the source of the groups.
    QCOMPARE(runTool({"contacts", "import", "csv", csv, "--groups", data, "-o", back}, &out), 0);
    // The printed status is separate from the exit code: here it is 1 while the process ends with
    // 0.
    QVERIFY2(out.trimmed().endsWith("status: 1"), out.constData());

    const QJsonArray contacts =
        QJsonDocument::fromJson(testsupport::readAll(back)).object().value("contacts").toArray();
    // A line break in the notes taken for the end of a row would show up as a second contact.
    QCOMPARE(contacts.size(), 1);
    const QJsonObject ann = contacts.first().toObject();
    QCOMPARE(ann.value("firstName").toString(), QStringLiteral("Ann"));
    QCOMPARE(ann.value("lastName").toString(), QStringLiteral("Lee, Jr."));
    QCOMPARE(ann.value("notes").toString(), notes);
    const QJsonObject phone = ann.value("phones").toArray().first().toObject();
    QCOMPARE(phone.value("value").toString(), QStringLiteral("+1 555 0110"));
    // A label may come back as a custom label or as a standard one; the custom one counts if it is
    // filled.
    QCOMPARE(phone.value("customLabel").toString().isEmpty() ? phone.value("label").toString()
                                                             : phone.value("customLabel").toString(),
             phoneLabel);
}

// No application object is needed: QProcess is used with blocking calls alone, which work without
// an event loop.
QTEST_APPLESS_MAIN(tst_ContactsCsvCommands)
#include "tst_contactscsvcommands.moc"
