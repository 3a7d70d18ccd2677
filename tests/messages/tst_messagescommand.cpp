/*
 * Starts the built pdexport program as a separate process and judges it by its exit code, its
 * printed status line and the files it leaves behind. Successful runs export the same sample phone
 * as CSV and as text and are compared byte for byte. Failing runs must exit with 1, while the
 * status line tells the cause apart: -2 for a stopped export, -1 for a target that cannot be
 * written.
 */
#include "msgfixtures.h"
#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace msgfixtures;

// The command-line tool's message export, run as a user would run it.
class TestMessagesCommand : public QObject
{
    Q_OBJECT

private slots:
    void exportsFile_data();
    void exportsFile();
    void failuresReachTheExitStatus_data();
    void failuresReachTheExitStatus();

private:
    static int run(const QStringList &arguments, QByteArray *output);
};

// Returns the exit code, or -100 if the program did not start, ran longer than 60 seconds or
// crashed. That value differs from the 0 and 1 expected below, so such a run fails the comparison.
int TestMessagesCommand::run(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.start(QStringLiteral(PDEXPORT_BIN_DIR "/pdexport"), arguments);
    if (!process.waitForFinished(60000))
        return -100;
    *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -100;
}

void TestMessagesCommand::exportsFile_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");
    // The later message comes first. Cells are quoted and separated by tabs, inner quotes are
    // doubled, a tab inside the text stays as it is, and no line break follows the last row.
    QTest::newRow("csv") << "csv"
                         << QStringLiteral(
                                "\"Type\"\t\"Name\"\t\"Phone\"\t\"Email\"\t\"Date\"\t\"Content\"\r\n"
                                "\"Sent\"\t\"Ann\"\t\"+15550001\"\t\"\"\t\"01-01-2001 00:01:00\"\t"
                                "\"memo;[Attachment]: LocalFile_1_0.txt\"\r\n"
                                "\"Received\"\t\"Ann\"\t\"+15550001\"\t\"\"\t\"01-01-2001 00:00:00\"\t"
                                "\"Say \"\"hi\"\"\tnow\"");
    QTest::newRow("txt") << "txt"
                         << QStringLiteral("Ann(+15550001)\r\n"
                                           "To Ann(+15550001) Date: 01-01-2001 00:01:00\r\n"
                                           "memo\r\n[Attachment]: LocalFile_1_0.txt\r\n\r\n"
                                           "Ann(+15550001)\r\n"
                                           "From Ann(+15550001) Date: 01-01-2001 00:00:00\r\n"
                                           "Say \"hi\"\tnow\r\n\r\n");
}

void TestMessagesCommand::exportsFile()
{
    QFETCH(QString, format);
    QFETCH(QString, text);
    QTemporaryDir temp;
    // The "out" folder is not created here, so the tool has to make it.
    const QString out = temp.filePath(QStringLiteral("out/messages.") + format);
    QByteArray output;
    QCOMPARE(run({QStringLiteral("messages"), QStringLiteral("export"), format,
                  testsupport::dataPath(QStringLiteral("messages/phone.json")), out,
                  QStringLiteral("--quiet")},
                 &output),
             0);
    QVERIFY2(output.trimmed().endsWith("status: 0"), output.constData());
    // utf16le puts the FF FE mark in front, so the file must begin with it.
    QCOMPARE(testsupport::readAll(out), utf16le(text));
    // The attachment lands in a folder beside the exported file, under the name that the message
    // text mentions.
    QCOMPARE(testsupport::readAll(temp.filePath(QStringLiteral("out/Attachment/LocalFile_1_0.txt"))),
             QByteArray("memo text\n"));
}

void TestMessagesCommand::failuresReachTheExitStatus_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QByteArray>("status");
    QTest::newRow("csv stopped") << "csv" << "m.csv" << "--cancel-after=1" << QByteArray("-2");
    QTest::newRow("txt stopped") << "txt" << "m.txt" << "--cancel-after=1" << QByteArray("-2");
    // An empty target resolves to the temporary folder itself, which cannot be opened as a file.
    QTest::newRow("csv into a folder") << "csv" << "" << "" << QByteArray("-1");
    QTest::newRow("txt into a folder") << "4" << "" << "" << QByteArray("-1");
}

void TestMessagesCommand::failuresReachTheExitStatus()
{
    QFETCH(QString, format);
    QFETCH(QString, target);
    QFETCH(QString, option);
    QFETCH(QByteArray, status);
    QTemporaryDir temp;
    QStringList arguments{QStringLiteral("messages"), QStringLiteral("export"), format,
                          testsupport::dataPath(QStringLiteral("messages/phone.json")),
                          temp.filePath(target), QStringLiteral("--quiet")};
    // "--cancel-after=1" is passed as two arguments, the option and its value; an empty option
    // adds nothing.
    if (!option.isEmpty())
        arguments += option.split(QLatin1Char('='));
    QByteArray output;
    QCOMPARE(run(arguments, &output), 1);
    QVERIFY2(output.trimmed().endsWith("status: " + status), output.constData());
}

QTEST_GUILESS_MAIN(TestMessagesCommand)
#include "tst_messagescommand.moc"
