/*
 * Runs the pdexport command line tool as a separate process and judges it by its exit code, its
 * two output streams and the files it leaves behind. Each test writes its input into a fresh
 * temporary folder, starts the tool and compares the result, often from a table of arguments and
 * expected texts. In these tests exit code 2 goes with a command line or JSON input the tool
 * refuses, 1 with an export or import that fails or is stopped, and 0 with the rest. Later tests
 * follow whole paths: a round trip through CSV, the demo run twice, emoji output and a message
 * page.
 */
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

using Run = testsupport::ToolRun;
using testsupport::runTool;

// Trimming first drops the final newline, which would otherwise make the last piece empty. Empty
// input still splits into one empty piece, so the result is then an empty array.
QByteArray lastLine(const QByteArray &text)
{
    QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? QByteArray() : lines.last();
}

// Bo's note holds a comma, quotes and a line break, the three things a CSV field has to be quoted
// for. Chen has neither group nor note, and the count of three shows up again in the progress and
// status lines below.
const QByteArray kThreeContacts =
    "{\"groups\": {\"Family\": 1},"
    " \"contacts\": [{\"firstName\": \"Ann\", \"groupIds\": [1]},"
    "                {\"firstName\": \"Bo\", \"notes\": \"a, \\\"b\\\"\\nc\"},"
    "                {\"firstName\": \"Chen\"}]}";

} // namespace

class TestTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void helpAndVersion();
    void badInput_data();
    void badInput();
    void statusLine_data();
    void statusLine();
    void progressLines_data();
    void progressLines();
    void importWritesPhoneData();
    void importOfMissingFile();
    void recordSetByName();
    void demo();
    void emojiCommands_data();
    void emojiCommands();
    void messagesAsPage();

private:
    // Returns the full path so that it can go straight into the tool's arguments.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(name);
        testsupport::writeAll(path, bytes);
        return path;
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and again before each data row, so no row sees
// files of the one before. Replacing the pointer also deletes the previous folder.
void TestTool::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestTool::helpAndVersion()
{
    const Run help = runTool({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    // Help that was asked for goes to standard output with exit code 0; the call without arguments
    // further down is an error and leaves standard output empty.
    QVERIFY(help.out.contains("pdexport contacts export FORMAT DATA.json OUT [--per-contact]"));
    QVERIFY(help.out.contains("pdexport demo [DIR]"));
    QVERIFY(help.err.isEmpty());
    const Run version = runTool({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    // PDEXPORT_VERSION is a string literal set by the build and joined to its neighbours, so the
    // test follows a new version without an edit.
    QCOMPARE(version.out, QByteArray("pdexport " PDEXPORT_VERSION "\n"));
    const Run nothing = runTool({});
    QCOMPARE(nothing.exitCode, 2);
    QVERIFY(nothing.out.isEmpty());
}

// The data function runs before init() has made the row's folder, so the paths are not known yet.
// The rows carry {data}, {out} and {missing} instead, and badInput() fills them in.
void TestTool::badInput_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const QStringList exportCsv{"contacts", "export", "csv", "{data}", "{out}"};
    // The input is 14 characters long, so the unfinished array is reported at column 15, just past
    // the end.
    QTest::newRow("not JSON") << QByteArray("{\"contacts\": [") << exportCsv
                              << "{data}: not valid JSON (unterminated array at line 1, column 15)";
    // The message gives the path to the wrong value, with indexes counted from 0.
    QTest::newRow("wrong type") << QByteArray("{\"contacts\": [{\"phones\": [{\"value\": 5}]}]}") << exportCsv
                                << "{data}: contacts[0].phones[0].value: expected a string, found a number";
    QTest::newRow("missing file") << QByteArray() << QStringList{"contacts", "export", "csv", "{missing}", "{out}"}
                                  << "{missing}: cannot read the file: No such file or directory";
    QTest::newRow("unknown format") << kThreeContacts << QStringList{"contacts", "export", "xls", "{data}", "{out}"}
                                    << "unknown format \"xls\"";
    // The whole argument has to be a number: taking just the leading 9 would quietly select
    // vcard-gmail.
    QTest::newRow("code not a number") << kThreeContacts << QStringList{"contacts", "export", "9x", "{data}", "{out}"}
                                       << "unknown format \"9x\"";
    QTest::newRow("messages bad file") << QByteArray("[1]") << QStringList{"messages", "export", "csv", "{data}", "{out}"}
                                       << "{data}: expected one JSON object, found an array";
    QTest::newRow("unknown option") << kThreeContacts << QStringList{"contacts", "export", "csv", "{data}", "{out}", "--fast"}
                                    << "unknown option --fast";
    // Calls are counted from 1, so 0 would name no call to stop on.
    QTest::newRow("cancel-after zero") << kThreeContacts << QStringList{"contacts", "export", "csv", "{data}", "{out}", "--cancel-after", "0"}
                                       << "--cancel-after needs a whole number of at least 1";
    QTest::newRow("too few arguments") << kThreeContacts << QStringList{"contacts", "export", "csv", "{data}"}
                                       << "too few arguments for contacts export";
    QTest::newRow("unknown command") << kThreeContacts << QStringList{"contact", "export"}
                                     << "unknown command \"contact export\"";
    QTest::newRow("an area alone") << kThreeContacts << QStringList{"contacts"}
                                   << "contacts needs a command (it has: export, import); see pdexport help contacts";
    QTest::newRow("an area's unknown command") << kThreeContacts << QStringList{"emoji", "text", "x"}
                                               << "emoji has no command \"text\" (it has: html, pieces); see pdexport help emoji";
    // The name html is known, since messages can be written in it, but contacts cannot. A name
    // that does not fit is refused up front with exit code 2, while a bare number goes on to the
    // exporter, as the status rows show.
    QTest::newRow("a name a command does not write") << kThreeContacts << QStringList{"contacts", "export", "html", "{data}", "{out}"}
                                                     << "contacts export does not write html (it writes: csv 1, csv-aol 7, csv-hotmail 5, csv-outlook 6, vcard 2, vcard-gmail 9, vcard-yahoo 8)";
    QTest::newRow("messages in ics") << kThreeContacts << QStringList{"messages", "export", "ics", "{data}", "{out}"}
                                     << "messages export does not write ics (it writes: csv 1, txt 4, html 3)";
    // With --per-contact the list of formats shrinks to the vCard ones, so csv is refused although
    // the plain command takes it.
    QTest::newRow("per-contact csv") << kThreeContacts << QStringList{"contacts", "export", "csv", "{data}", "{out}", "--per-contact"}
                                     << "contacts export --per-contact does not write csv (it writes: vcard 2, vcard-gmail 9, vcard-yahoo 8)";
    // The minus sign must not make it an option: the complaint is about a format. Just the start
    // of the message is given, which is enough because badInput() compares the beginning.
    QTest::newRow("a negative code") << kThreeContacts << QStringList{"contacts", "export", "-5", "{data}", "{out}"}
                                     << "unknown format \"-5\" (contacts export takes: csv 1,";
    QTest::newRow("progress style") << kThreeContacts << QStringList{"contacts", "export", "csv", "{data}", "{out}", "--progress=bar"}
                                    << "--progress takes only \"all\", not \"bar\"";
    QTest::newRow("records without owner") << kThreeContacts << QStringList{"records", "export", "html", "{data}", "notes", "{out}"}
                                           << "records export needs --owner NAME and --kind NAME";
    // The same file serves as CSV and as groups file, and the message shows that the groups are
    // what gets refused.
    QTest::newRow("bad groups file") << QByteArray("{\"groups\": []}") << QStringList{"contacts", "import", "csv", "{data}", "--groups", "{data}", "-o", "{out}"}
                                     << "{data}: groups: expected an object, found an array";
}

void TestTool::badInput()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    const QString data = write(QStringLiteral("data.json"), json);
    const QString out = m_dir->filePath(QStringLiteral("out.csv"));
    const QString missing = m_dir->filePath(QStringLiteral("missing.json"));
    for (QString &argument : arguments) {
        argument.replace(QLatin1String("{data}"), data);
        argument.replace(QLatin1String("{out}"), out);
        argument.replace(QLatin1String("{missing}"), missing);
    }
    // {out} is left alone here because no row's message mentions it.
    message.replace(QLatin1String("{data}"), data).replace(QLatin1String("{missing}"), missing);

    const Run run = runTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    // One line break means one line of complaint, with no usage text after it.
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.startsWith(("pdexport: " + message).toUtf8()), run.err.constData());
    // Refused input must leave no output file, not even an empty one.
    QVERIFY(!QFileInfo::exists(out));
}

void TestTool::statusLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("reason");

    const QString contactFormats = QStringLiteral("csv 1, csv-aol 7, csv-hotmail 5, csv-outlook 6, vcard 2, vcard-gmail 9, vcard-yahoo 8");
    QTest::newRow("csv by name") << QStringList{"contacts", "export", "csv"} << QByteArray("status: 0") << 0 << true << QString();
    QTest::newRow("csv by code") << QStringList{"contacts", "export", "1"} << QByteArray("status: 0") << 0 << true << QString();
    // Unlike an unknown name, a number without a writer reaches the exporter: its status of -1 is
    // printed, the exit code is 1 rather than 2, and standard error gives the reason.
    QTest::newRow("code 0 passes through") << QStringList{"contacts", "export", "0"} << QByteArray("status: -1") << 1 << false
                                           << "format 0 is not written by this exporter (contacts export writes: " + contactFormats + ")";
    QTest::newRow("code 11 passes through") << QStringList{"contacts", "export", "11"} << QByteArray("status: -1") << 1 << false
                                            << "format 11 is not written by this exporter (contacts export writes: " + contactFormats + ")";
    QTest::newRow("code 99 passes through") << QStringList{"contacts", "export", "99"} << QByteArray("status: -1") << 1 << false
                                            << "format 99 is not written by this exporter (contacts export writes: " + contactFormats + ")";
    // Two calls: (3, 0) and (3, 1); the stop comes before the second contact.
    QTest::newRow("stopped") << QStringList{"contacts", "export", "csv", "--cancel-after", "2"} << QByteArray("status: -2") << 1 << true
                             << QStringLiteral("stopped after 1 of 3 contacts; {out} holds them");
    // For messages such a code counts as success, with status 0 and exit code 0, so the text on
    // standard error is the one sign that no file was written.
    QTest::newRow("messages of a code without writer") << QStringList{"messages", "export", "10"} << QByteArray("status: 0") << 0 << false
                                                       << QStringLiteral("format 10 is not written by this exporter, so nothing was written (messages export writes: csv 1, txt 4, html 3)");
}

void TestTool::statusLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, status);
    QFETCH(int, exitCode);
    QFETCH(bool, written);
    QFETCH(QString, reason);

    const QString data = write(QStringLiteral("data.json"), kThreeContacts);
    const QString out = m_dir->filePath(QStringLiteral("out.csv"));
    // The first three arguments are area, command and format; the paths must follow them, and the
    // row's options come last. The stopped row becomes: contacts export csv DATA OUT --quiet
    // --cancel-after 2.
    const Run run = runTool(arguments.mid(0, 3) + QStringList{data, out, QStringLiteral("--quiet")}
                            + arguments.mid(3));
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(lastLine(run.out), status);
    QVERIFY(run.out.endsWith('\n'));
    // The comparison is exact, so a row without a reason also proves that --quiet leaves standard
    // error empty. With a reason, --quiet silences the progress but not the explanation.
    QCOMPARE(QString::fromUtf8(run.err),
             reason.isEmpty() ? QString() : "pdexport: " + reason.replace(QLatin1String("{out}"), out) + '\n');
    // The stopped row expects a file despite exit code 1, because the contacts finished before the
    // stop are kept.
    QCOMPARE(QFileInfo::exists(out), written);
    // Nothing of the stage the export was written into stays beside it.
    QCOMPARE(m_dir->path(), QFileInfo(data).path());
    // Hidden folders are listed too, since a leftover working folder could have a name starting
    // with a dot. The input and output are plain files and do not count.
    QVERIFY(QDir(m_dir->path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestTool::progressLines_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("progress");
    QTest::addColumn<QByteArray>("status");
    // A contact writer reports before the first contact and after each one.
    QTest::newRow("whole export") << QStringList() << QByteArray("0/3\n1/3\n2/3\n3/3\n") << QByteArray("status: 0");
    // The first call reports 0/3, so stopping there ends the export before any contact is done.
    QTest::newRow("stop on the first call") << QStringList{"--cancel-after", "1"} << QByteArray("0/3\n")
                                            << QByteArray("status: -2");
    // Call 3 reports 2/3, one less than its number because counting starts at zero contacts. This
    // row also covers the form with an equals sign; the row above passes the number as a separate
    // argument.
    QTest::newRow("stop on the third call") << QStringList{"--cancel-after=3"} << QByteArray("0/3\n1/3\n2/3\n")
                                            << QByteArray("status: -2");
    QTest::newRow("quiet") << QStringList{"--quiet"} << QByteArray() << QByteArray("status: 0");
}

void TestTool::progressLines()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, progress);
    QFETCH(QByteArray, status);
    const QString data = write(QStringLiteral("data.json"), kThreeContacts);
    const Run run = runTool(QStringList{"contacts", "export", "csv", data,
                                        m_dir->filePath(QStringLiteral("out.csv"))} + options);
    QCOMPARE(lastLine(run.out), status);
    // Standard error is no terminal here: plain lines, and the final call may repeat the last.
    QVERIFY2(run.err.startsWith(progress), run.err.constData());
    // An empty expectation would match any start, so the quiet row checks separately that nothing
    // was printed. In the others a "[" would point to a drawn bar or a terminal escape.
    QVERIFY(progress.isEmpty() ? run.err.isEmpty() : !run.err.contains("["));
}

// Exports the three contacts to CSV and reads that file back, so a loss on either side shows as a
// difference from the input.
void TestTool::importWritesPhoneData()
{
    const QString data = write(QStringLiteral("data.json"), kThreeContacts);
    const QString csv = m_dir->filePath(QStringLiteral("contacts.csv"));
    QCOMPARE(runTool({"contacts", "export", "csv", data, csv, "--quiet"}).exitCode, 0);

    const QString json = m_dir->filePath(QStringLiteral("back.json"));
    // The phone data file is passed again as --groups so that Ann's group can be matched to id 1
    // once more.
    const Run run = runTool({"contacts", "import", "csv", csv, "--groups", data, "-o", json});
    QCOMPARE(run.exitCode, 0);
    // For an import a status of zero or more is the number of contacts read, not an error code.
    QCOMPARE(run.out, QByteArray("status: 3\n"));
    const QJsonObject back = QJsonDocument::fromJson(testsupport::readAll(json)).object();
    QCOMPARE(back.value(QStringLiteral("groups")).toObject().value(QStringLiteral("Family")).toInt(), 1);
    const QJsonArray contacts = back.value(QStringLiteral("contacts")).toArray();
    QCOMPARE(contacts.size(), 3);
    QCOMPARE(contacts.at(0).toObject().value(QStringLiteral("firstName")).toString(), QStringLiteral("Ann"));
    QCOMPARE(contacts.at(0).toObject().value(QStringLiteral("groupIds")).toArray(), QJsonArray{1});
    // The comma, the quotes and the line break all have to survive CSV quoting in both directions.
    QCOMPARE(contacts.at(1).toObject().value(QStringLiteral("notes")).toString(), QStringLiteral("a, \"b\"\nc"));

    // Without -o the JSON alone goes to standard output.
    const Run printed = runTool({"contacts", "import", "1", csv});
    QCOMPARE(printed.exitCode, 0);
    QCOMPARE(QJsonDocument::fromJson(printed.out).object().value(QStringLiteral("contacts")).toArray().size(), 3);
    // The status moves to standard error here, so that standard output can be parsed as JSON
    // without cutting a line off.
    QCOMPARE(printed.err, QByteArray("status: 3\n"));
}

void TestTool::importOfMissingFile()
{
    const QString json = m_dir->filePath(QStringLiteral("back.json"));
    const Run run = runTool({"contacts", "import", "csv", m_dir->filePath(QStringLiteral("none.csv")), "-o", json});
    // A missing CSV is a failed import with status -1 and exit code 1, whereas a missing phone
    // data file counts as bad input with exit code 2.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray("status: -1\n"));
    // A failed import must not leave a JSON file that could be taken for an empty phone.
    QVERIFY(!QFileInfo::exists(json));
}

void TestTool::recordSetByName()
{
    const QString data = write(QStringLiteral("data.json"),
                               "{\"recordSets\": {\"notes\": {\"dataType\": 7}, \"calls\": {\"dataType\": 3}}}");
    const Run run = runTool({"records", "export", "html", data, "memos", m_dir->path(), "--owner", "Me",
                             "--kind", "Memos"});
    QCOMPARE(run.exitCode, 2);
    // The message lists the sets the file does have in alphabetical order, calls before notes,
    // although the input names notes first.
    QCOMPARE(run.err, (QStringLiteral("pdexport: %1: no record set named \"memos\" (the file has: calls, notes)\n")
                           .arg(data)).toUtf8());
    // The name is checked before anything is created, so the output folder stays as it was.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("Memos"))));
}

void TestTool::demo()
{
    // The space in the folder name checks that paths are passed on and printed whole.
    const QString dir = m_dir->filePath(QStringLiteral("demo out"));
    // The sample's records, counted in app/demo/phone.json: 32 contacts; 4 conversations of
    // 14 + 4 + 6 + 1 messages; 5 chats of 12 + 4 + 2 + 3 + 1; 4 calls, 10 events, 13 bookmarks
    // and visits, 6 notes. Contacts are written in 8 results, messages in 3 and their index,
    // chats in 3, calls, events and bookmarks in 2, notes in 3.
    const QByteArray summary = "summary:\n"
                               "  contacts   32 contacts; 8 files written\n"
                               "  messages   4 conversations, 25 messages; 4 files written\n"
                               "  whatsapp   5 chats, 22 chat messages; 3 files written\n"
                               "  calls      4 calls; 2 files written\n"
                               "  calendar   10 events; 2 files written\n"
                               "  bookmarks  13 bookmarks and visits; 2 files written\n"
                               "  notes      6 notes; 3 files written\n"
                               "start page -> " + dir.toUtf8() + "/index.html\n";
    QByteArray first;
    // The second round writes into the folder the first one filled and must print exactly the same
    // text, so the output may hold no times, random names or running counters.
    for (int round = 0; round < 2; ++round) {
        const Run run = runTool({"demo", dir});
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.out.startsWith("sample phone -> " + dir.toUtf8() + "/sample/phone.json\n"), run.out.constData());
        QVERIFY2(run.out.endsWith(summary), run.out.constData());
        // Every result's line names what is there, inside the folder.
        const QList<QByteArray> lines = run.out.left(run.out.indexOf("summary:\n")).trimmed().split('\n');
        // The first line is the sample file itself, so at least one more has to follow; without
        // this check the loop could pass having seen no result.
        QVERIFY(lines.size() >= 2);
        for (const QByteArray &line : lines) {
            // The separator is four characters long, hence the 4 added below to reach the path. An
            // arrow at position 0 would mean a line without a label.
            const int arrow = line.indexOf(" -> ");
            QVERIFY2(arrow > 0, line.constData());
            const QString result = QString::fromUtf8(line.mid(arrow + 4));
            QVERIFY2(result.startsWith(dir + QLatin1Char('/')) && QFileInfo::exists(result), line.constData());
        }
        // The sample file in sample/ is the phone's data; none is written beside it.
        QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/phone")));
        if (round == 0)
            first = run.out;
        else
            QCOMPARE(run.out, first);
    }
    // A second run starts afresh: attachment numbering does not move on.
    QVERIFY(QFileInfo::exists(dir + QStringLiteral("/messages/csv/Attachment/LocalFile_3_1.jpg")));
    QVERIFY(!QFileInfo::exists(dir + QStringLiteral("/messages/csv/Attachment/LocalFile_3_2.jpg")));

    // The contacts CSV reads back with an independent reader, one row per sample contact.
    const QByteArray read = testsupport::runPython(QStringLiteral(
        "import csv, json, sys\n"
        "rows = list(csv.reader(open(sys.argv[1], encoding='utf-8-sig', newline='')))\n"
        "data = json.load(open(sys.argv[2], encoding='utf-8'))\n"
        "header = rows[0]\n"
        "assert all(len(r) == len(header) for r in rows), 'ragged rows'\n"
        "first = dict(zip(header, rows[1]))\n"
        "assert first['Notes'] == data['contacts'][0]['notes'], first['Notes']\n"
        "assert first['Company'] == data['contacts'][0]['company']\n"
        "names = [dict(zip(header, r))['FirstName'] for r in rows[1:]]\n"
        "assert names == [c.get('firstName', '') for c in data['contacts']], names\n"
        "print(len(rows) - 1)\n"),
        {dir + QStringLiteral("/contacts/contacts.csv"), dir + QStringLiteral("/sample/phone.json")});
    // The script prints the count as its last step, after the asserts, so a failed one leaves no
    // 32 to compare.
    QCOMPARE(read.trimmed(), QByteArray("32"));
}

void TestTool::emojiCommands_data()
{
    const QByteArray pictures = PDEXPORT_BIN_DIR "/Resource/Emoji_files/";
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    // Text around a picture is escaped for HTML, so "<" becomes &lt;, while the picture's own tag
    // is left intact.
    QTest::newRow("html") << QStringList{"emoji", "html", QStringLiteral("a<\U0001F604")}
                          << QByteArray("a&lt;<img src=\"" + pictures + "smiles_01_01.png\" />\n");
    // "1" followed by U+20E3 is one keycap emoji and must not be split into a digit and a mark. No
    // text stands before it, yet an empty text cell is still written; the colour goes to the text
    // cells and not to the picture's.
    QTest::newRow("html in a cell")
        << QStringList{"emoji", "html", QStringLiteral("1\u20E3b"), "--cell", "#ff0000"}
        << QByteArray("<td valign=\"middle\" style=\"color:#ff0000\"></td><td><img src=\"" + pictures
                      + "numbers_01_01.png\" /></td><td valign=\"middle\" style=\"color:#ff0000\">b</td>\n");
    // The lone space between the two emoji is dropped, while the spaces next to "x" and "y" stay
    // with their text. Four pieces result, each quoted on its own line.
    QTest::newRow("pieces") << QStringList{"emoji", "pieces", QStringLiteral("x \U0001F604 \U0001F604 y")}
                            << QByteArray("\"x \"\n\"_$<IMAGE>$_" + pictures + "smiles_01_01.png\"\n"
                                          "\"_$<IMAGE>$_" + pictures + "smiles_01_01.png\"\n\" y\"\n");
}

void TestTool::emojiCommands()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    const Run run = runTool(arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, out);
}

void TestTool::messagesAsPage()
{
    // The message points to its sender through handleId 1, which matches the id of the session's
    // one handle.
    const QString data = m_dir->filePath(QStringLiteral("phone.json"));
    QVERIFY(testsupport::writeAll(data, "{\"sessions\": [{\"handles\": [{\"id\": 1, \"address\": \"+1555\"}],"
                                        " \"messages\": [{\"handleId\": 1, \"date\": 0, \"text\": \"hi <b>\"}]}]}"));
    // For a page the output argument is a folder: the HTML file and its images are created inside
    // it.
    const QString out = m_dir->filePath(QStringLiteral("page"));
    const Run run = runTool({"messages", "export", "html", data, out, "--quiet"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(lastLine(run.out), QByteArray("status: 0"));
    const QByteArray page = testsupport::readAll(out + QStringLiteral("/Messages.html"));
    // No contact name is given in the input, so the heading falls back to the address.
    QVERIFY(page.contains("<h2>Name: &nbsp;&nbsp; +1555</h2>"));
    // The message text must come out escaped, or its <b> would turn the rest of the page bold.
    QVERIFY(page.contains("font-weight:800;\">hi &lt;b&gt;</span>"));
    // The page needs its pictures beside it, so they have to be there after the export too.
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/image/user-logo.png")));
}

// The tool runs in its own process and the test draws nothing, so a core application without a
// display is enough.
QTEST_GUILESS_MAIN(TestTool)
#include "tst_tool.moc"
