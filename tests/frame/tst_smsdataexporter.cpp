/*
 * Runs SMSDataExporter::export2 on small sessions built in memory and judges it by its result, its
 * progress calls and the files it leaves. One test shows that codes without a message writer
 * change nothing yet still return 0; the other shows that the order chosen with setFirstToLast(),
 * which is called before the export, reaches the CSV, TXT and HTML output. The exporter works from
 * plain pointers to a session on the stack, so the session is declared first and outlives it.
 */
#include "frame/smsdataexporter.h"
#include "messages/msgfixtures.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestSmsDataExporter : public QObject
{
    Q_OBJECT

private slots:
    void unhandledCodeWritesNothing_data();
    void unhandledCodeWritesNothing();
    void orderReachesEveryWriter_data();
    void orderReachesEveryWriter();
};

namespace {

// Counts progress calls in the int that context points to. It returns false so that counting never
// stops the export.
bool countCall(void *context, int, int)
{
    ++*static_cast<int *>(context);
    return false;
}

} // namespace

void TestSmsDataExporter::unhandledCodeWritesNothing_data()
{
    QTest::addColumn<int>("code");
    // The codes are held as int so that the named formats and the bare numbers 0 and 11 can share
    // one column; the test casts them to DATA_FT.
    for (int code : {int(FT_VCARD), int(FT_CSV_HOTMAIL), int(FT_CSV_OUTLOOK), int(FT_CSV_AOL),
                     int(FT_VCARD_YAHOO), int(FT_VCARD_GMAIL), int(FT_ICS), 0, 11})
        QTest::addRow("%d", code) << code;
}

void TestSmsDataExporter::unhandledCodeWritesNothing()
{
    QFETCH(int, code);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MsgSession session;
    const QList<const MsgSession *> sessions{&session};
    SMSDataExporter entry(sessions, {});
    int calls = 0;
    entry.setProgressCallback(&countCall, &calls);
    // 0 is also the result of a finished export, so it proves little alone. The empty folder and
    // the unused callback show that nothing was done.
    QCOMPARE(entry.export2(dir.filePath(QStringLiteral("messages")), DATA_FT(code), 0), 0);
    QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QCOMPARE(calls, 0);
}

void TestSmsDataExporter::orderReachesEveryWriter_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("firstToLast");
    // Two orders times three formats give six rows.
    for (const bool forward : {false, true}) {
        QTest::addRow("csv %s", forward ? "first to last" : "last to first") << int(FT_CSV) << forward;
        QTest::addRow("txt %s", forward ? "first to last" : "last to first") << int(FT_TXT) << forward;
        QTest::addRow("html %s", forward ? "first to last" : "last to first") << int(FT_HTML) << forward;
    }
}

// The host's list order read from its end by default, from its start when asked, in every format.
void TestSmsDataExporter::orderReachesEveryWriter()
{
    QFETCH(int, code);
    QFETCH(bool, firstToLast);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MsgSession session;
    msgfixtures::addHandle(session, 1, QStringLiteral("+15550100100"));
    msgfixtures::addMessage(session, 1, 60, QStringLiteral("alpha"));
    msgfixtures::addMessage(session, 1, 120, QStringLiteral("bravo"));
    msgfixtures::addMessage(session, 1, 180, QStringLiteral("charlie"));
    // Index 1 is the second message added, "bravo". Deselected, it must be missing from the output
    // in either order.
    session.messages[1]->selected = false;
    const QList<const MsgSession *> sessions{&session};
    SMSDataExporter entry(sessions, {});
    entry.setFirstToLast(firstToLast);
    // For HTML the path names a folder, in which Messages.html is written; for CSV and TXT it is
    // the file itself.
    const QString out = dir.filePath(code == FT_HTML ? QStringLiteral("pages") : QStringLiteral("messages.file"));
    QCOMPARE(entry.export2(out, DATA_FT(code), 0), 0);
    QFile file(code == FT_HTML ? out + QStringLiteral("/Messages.html") : out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // CSV and TXT are UTF-16 behind a two-byte mark. The length counts 16-bit units, not bytes: a
    // 12-byte file has (12 - 2) / 2 = 5.
    const QString text = code == FT_HTML
        ? QString::fromUtf8(bytes)
        : QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const int alpha = text.indexOf(QStringLiteral("alpha"));
    const int charlie = text.indexOf(QStringLiteral("charlie"));
    // indexOf() gives -1 for missing text, and -1 would pass for "comes first" in the comparison
    // below, so both must be found before their order means anything.
    QVERIFY(alpha > 0 && charlie > 0);
    // Reading from the end puts "charlie" before "alpha", so the comparison is false, as
    // firstToLast is in that row.
    QCOMPARE(alpha < charlie, firstToLast);
    QVERIFY(!text.contains(QStringLiteral("bravo")));
}

QTEST_GUILESS_MAIN(TestSmsDataExporter)
#include "tst_smsdataexporter.moc"
