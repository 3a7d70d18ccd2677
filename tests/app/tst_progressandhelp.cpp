/*
 * Tests the tool's progress output and its help. The bar is checked first as a pure function of
 * count, time and width, then as the running tool draws it on a pseudo-terminal, and last as plain
 * lines when standard error is not a terminal. Generated phone files supply a known number of
 * contacts, which fixes how many progress calls an export makes. The help checks walk the linked
 * command table, so a new row there is tested without a new case here, while a second set pins
 * fixed texts and exit codes.
 */
#include "commandhelp.h"
#include "commandtable.h"
#include "progressreporter.h"

#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

using Run = testsupport::ToolRun;
using testsupport::runTool;

// Runs the tool with standard error on a pseudo-terminal of the given width; returns what the
// terminal received.
QByteArray runOnTerminal(const QStringList &arguments, int columns, int *exitCode)
{
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = 24;
    int terminal = -1;
    // The child gets the new terminal as standard input, output and error alike, so what it prints
    // to standard output is in the returned bytes too. The size is passed here so that it holds
    // before the tool starts.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid == 0) {
        // These byte arrays own the text that argv points into, so the list is completed before a
        // pointer is taken and lives until execv.
        std::vector<QByteArray> words{PDEXPORT_BIN_DIR "/pdexport"};
        for (const QString &argument : arguments)
            words.push_back(argument.toUtf8());
        std::vector<char *> argv;
        for (QByteArray &word : words)
            argv.push_back(word.data());
        // execv needs a null pointer after the last argument. It returns only on failure; _exit
        // then ends the child without running the exit handlers it inherited from the test, and
        // the caller sees 127.
        argv.push_back(nullptr);
        ::execv(argv.front(), argv.data());
        ::_exit(127);
    }
    // Linux reports the closing of the child's side as a read error, not as end of file, so zero
    // and negative results both end the loop. Reading comes before waitpid because a child blocked
    // on a full terminal buffer would never exit.
    QByteArray seen;
    char buffer[4096];
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;)
        seen.append(buffer, int(got));
    ::close(terminal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return seen;
}

// Contacts are named C0, C1 and so on and have no other field. The file goes when dir is
// destroyed, so dir must outlive the use of the path.
QString phoneWith(const QTemporaryDir &dir, int contacts)
{
    QJsonArray list;
    for (int i = 0; i < contacts; ++i)
        list.append(QJsonObject{{"firstName", QStringLiteral("C%1").arg(i)}});
    const QString path = dir.filePath(QStringLiteral("phone.json"));
    testsupport::writeAll(path, QJsonDocument(QJsonObject{{"contacts", list}}).toJson());
    return path;
}

} // namespace

class TestProgressAndHelp : public QObject
{
    Q_OBJECT

private slots:
    void barLine_data();
    void barLine();
    void onTerminal_data();
    void onTerminal();
    void withoutTerminal_data();
    void withoutTerminal();
    void helpOfEveryCommand();
    void helpForms_data();
    void helpForms();
};

// In the first row 40 - 1 - 13 - 2 leaves 24 cells for the bar, and 50 of 200 fills a quarter of
// them, 6.
void TestProgressAndHelp::barLine_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("current");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("width");
    QTest::addColumn<QByteArray>("line");
    // " 50/200  50/s" is 13 columns; the bar takes the rest but the last column and brackets.
    QTest::newRow("40 columns") << 200 << 50 << 1.0 << 40
                                << QByteArray("[######------------------] 50/200  50/s");
    // After 0.1 seconds no rate is expected, so " 4/4" takes 4 columns and 20 - 1 - 4 - 2 leaves
    // 13 cells, filled because the count is complete.
    QTest::newRow("no rate yet") << 4 << 4 << 0.1 << 20 << QByteArray("[#############] 4/4");
    // 50000 in 2 seconds is 25000 a second, shortened to 25k. The text and its leading space take
    // 20 of 29 usable columns; the 7 cells left inside brackets are expected to give no bar.
    QTest::newRow("thousands a second") << 100000 << 50000 << 2.0 << 30
                                        << QByteArray("50000/100000  25k/s");
    QTest::newRow("too narrow for a bar") << 10 << 3 << 0.0 << 6 << QByteArray("3/10");
}

void TestProgressAndHelp::barLine()
{
    QFETCH(int, total);
    QFETCH(int, current);
    QFETCH(double, seconds);
    QFETCH(int, width);
    QFETCH(QByteArray, line);
    const QByteArray drawn = ProgressReporter::barLine(total, current, seconds, width);
    QCOMPARE(drawn, line);
    // Strictly less, because a character in the last column can make a terminal wrap, after which
    // a carriage return no longer reaches the start of the drawn line.
    QVERIFY(drawn.size() < width);
}

void TestProgressAndHelp::onTerminal_data()
{
    QTest::addColumn<int>("columns");
    QTest::newRow("40 columns") << 40;
    QTest::newRow("200 columns") << 200;
}

// Every redraw fits the terminal's width, so it stays on one line; the last shows the count.
void TestProgressAndHelp::onTerminal()
{
    QFETCH(int, columns);
    QTemporaryDir dir;
    const QString data = phoneWith(dir, 3000);
    int exitCode = -1;
    const QByteArray seen = runOnTerminal({"contacts", "export", "vcard", data,
                                           dir.filePath(QStringLiteral("c.vcf"))},
                                          columns, &exitCode);
    QCOMPARE(exitCode, 0);
    // Standard output shares the terminal, so the text from the status line on is cut off; the
    // erase sequences go next because they take up no column.
    QByteArray progress = seen.left(seen.indexOf("status: "));
    progress.replace("\x1b[K", "");
    // The terminal turns each line break into "\r\n".
    progress.replace("\r\n", "\n");
    // Line breaks are rewritten before this split; otherwise the carriage return of a final one
    // would leave a piece holding just a newline, and last() would pick it.
    QList<QByteArray> draws = progress.split('\r');
    draws.removeAll(QByteArray());
    QVERIFY(draws.size() >= 2);
    for (const QByteArray &draw : draws)
        QVERIFY2(draw.trimmed().size() < columns, draw.constData());
    const QByteArray last = draws.last().trimmed();
    QVERIFY2(last.startsWith('[') && last.contains("] 3000/3000"), last.constData());
    // The bar is as wide as the terminal lets it be, but for the last column.
    QCOMPARE(last.size(), columns - 1);
}

void TestProgressAndHelp::withoutTerminal_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("lines");
    // A line at each whole percent (0 to 100) and none for the writer's repeated last call.
    QTest::newRow("by percent") << QStringList() << 101;
    // One line per call: before the first contact, after each, and once more at the end.
    QTest::newRow("every call") << QStringList{"--progress=all"} << 1002;
}

void TestProgressAndHelp::withoutTerminal()
{
    QFETCH(QStringList, options);
    QFETCH(int, lines);
    QTemporaryDir dir;
    const QString data = phoneWith(dir, 1000);
    const Run run = runTool(QStringList{"contacts", "export", "csv", data,
                                        dir.filePath(QStringLiteral("c.csv"))} + options);
    QCOMPARE(run.exitCode, 0);
    const QList<QByteArray> printed = run.err.trimmed().split('\n');
    QCOMPARE(printed.size(), lines);
    QCOMPARE(printed.first(), QByteArray("0/1000"));
    QCOMPARE(printed.last(), QByteArray("1000/1000"));
    // One line per percent, counted from 0, puts 50 percent at index 50; with --progress=all that
    // index would hold a different count.
    if (options.isEmpty())
        QCOMPARE(printed.at(50), QByteArray("500/1000"));
}

void TestProgressAndHelp::helpOfEveryCommand()
{
    // The table ends with a row whose area is null.
    for (const CommandRow *row = CommandTable::rows(); row->area; ++row) {
        const QString name = CommandHelp::commandName(*row);
        const Run asked = runTool(QStringList{"help"} + name.split(QLatin1Char(' ')));
        QCOMPARE(asked.exitCode, 0);
        const QString text = QString::fromUtf8(asked.out);
        QVERIFY2(text.startsWith(QStringLiteral("Usage: pdexport %1 %2\n").arg(name, QLatin1String(row->synopsis))),
                 qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("\nArguments:\n")), qPrintable(name));
        QVERIFY2(text.contains(QLatin1String("\nExample:\n  pdexport ") + name), qPrintable(name));
        // A trailing "=" in the table marks an option that takes a value; it is dropped before the
        // search, as the help text need not show it in that form.
        for (const QString &option : QString::fromLatin1(row->options).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(text.contains(QLatin1String("\n  ") + option.chopped(option.endsWith(QLatin1Char('=')) ? 1 : 0)),
                     qPrintable(name + QLatin1Char(' ') + option));
        if (row->isExport)
            QVERIFY(text.contains(QLatin1String("\n  --cancel-after N")) && text.contains(QLatin1String("\n  --keep-partial")));
        if (QLatin1String(row->synopsis).contains(QLatin1String("FORMAT")))
            QVERIFY2(text.contains(QLatin1String("\nFormats (a name or its number): ")), qPrintable(name));
        // Both other ways to ask give the same text.
        QCOMPARE(runTool(name.split(QLatin1Char(' ')) << QStringLiteral("--help")).out, asked.out);
    }
}

void TestProgressAndHelp::helpForms_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("starts");
    QTest::newRow("an area") << QStringList{"contacts", "--help"} << 0
                             << QByteArray("Usage: pdexport contacts export FORMAT DATA.json OUT [--per-contact]\n");
    QTest::newRow("help of an area") << QStringList{"help", "emoji"} << 0 << QByteArray("Usage: pdexport emoji html TEXT");
    QTest::newRow("help with options after") << QStringList{"records", "export", "ics", "--help"} << 0
                                              << QByteArray("Usage: pdexport records export FORMAT");
    QTest::newRow("short version") << QStringList{"-V"} << 0 << QByteArray("pdexport " PDEXPORT_VERSION "\n");
    QTest::newRow("help alone") << QStringList{"help"} << 0 << QByteArray("Usage:\n  pdexport contacts export");
    QTest::newRow("help of nothing known") << QStringList{"help", "calls"} << 2 << QByteArray();
}

void TestProgressAndHelp::helpForms()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, starts);
    const Run run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.startsWith(starts), run.out.constData());
    if (arguments == QStringList{"contacts", "--help"})
        QVERIFY(run.out.contains("\nUsage: pdexport contacts import FORMAT FILE"));
    // The message names "calls", so another row with exit code 2 would need its own expected text.
    // The row's empty start matches any output, which leaves the check to the exit code and this
    // line.
    if (exitCode == 2)
        QCOMPARE(run.err, QByteArray("pdexport: no command \"calls\"; see pdexport --help\n"));
}

QTEST_GUILESS_MAIN(TestProgressAndHelp)
#include "tst_progressandhelp.moc"
