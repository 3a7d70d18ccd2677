/*
 * Tests DataExporter, which chooses a writer by format code: codes it does not handle, the CSV
 * writer it runs, paths that cannot be written, and the small helpers beside export2(). Each test
 * builds its own exporter from two contacts and one group prepared by init(). Progress calls are
 * recorded, so the tests can also tell that a refused export reported nothing.
 */
#include "frame/dataexporter.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

typedef QList<QPair<int, int>> Calls;

// Records each progress call and answers with a fixed flag. The object is passed to the exporter
// as the context pointer, so it must outlive the export. Returning true asks the exporter to stop.
struct Progress {
    Calls calls;
    bool stop = false;

    static bool callback(void *context, int total, int current)
    {
        auto *self = static_cast<Progress *>(context);
        self->calls.append({total, current});
        return self->stop;
    }
};

} // namespace

class TestDataExporter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every test function and every data row.
    void init();
    void cleanup();

    void unhandledCodeWritesNothing_data();
    void unhandledCodeWritesNothing();
    void csvCodeRunsGenericWriter_data();
    void csvCodeRunsGenericWriter();
    void unwritablePathFails();
    void makeLikeFileName_data();
    void makeLikeFileName();
    void extendItemCountSurvivesExports();
    void groupMapIsCopied();

private:
    QTemporaryDir m_dir;
    IosContact m_ann;
    IosContact m_bob;
    // Points at m_ann and m_bob without owning them. init() assigns the list anew each time, so it
    // does not grow from row to row.
    QList<const IosContact *> m_contacts;
    QMap<QString, qint64> m_groups;
};

void TestDataExporter::init()
{
    QVERIFY(m_dir.isValid());
    m_ann.firstName = QStringLiteral("Ann");
    m_bob.firstName = QStringLiteral("Bob");
    m_contacts = {&m_ann, &m_bob};
    m_groups = {{QStringLiteral("Friends"), 4}};
}

// The temporary folder is shared by all tests, and unhandledCodeWritesNothing() expects it to be
// empty, so files left by an earlier test have to go.
void TestDataExporter::cleanup()
{
    for (const QString &name : QDir(m_dir.path()).entryList(QDir::Files))
        QFile::remove(m_dir.filePath(name));
}

void TestDataExporter::unhandledCodeWritesNothing_data()
{
    // Codes are carried as int so that values like 0, 11 and -1 can go through the same cast to
    // DATA_FT as the named ones.
    QTest::addColumn<int>("code");
    QTest::newRow("FT_HTML") << int(FT_HTML);
    QTest::newRow("FT_TXT") << int(FT_TXT);
    QTest::newRow("FT_ICS") << int(FT_ICS);
    QTest::newRow("0") << 0;
    QTest::newRow("11") << 11;
    QTest::newRow("-1") << -1;
}

void TestDataExporter::unhandledCodeWritesNothing()
{
    QFETCH(int, code);
    DataExporter entry(m_contacts, m_groups);
    Progress progress;
    entry.setProgressCallback(&Progress::callback, &progress);
    const QString path = m_dir.filePath(QStringLiteral("out.file"));
    QCOMPARE(entry.export2(path, DATA_FT(code), 2), -1);
    QVERIFY(!QFileInfo::exists(path));
    // The whole folder is checked as well as the path, so a file or folder made under another name
    // would be noticed too.
    QVERIFY(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    QVERIFY(progress.calls.isEmpty());
}

void TestDataExporter::csvCodeRunsGenericWriter_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("result");
    QTest::addColumn<Calls>("calls");
    QTest::addColumn<QByteArray>("rows");

    // A row starts with its line break instead of ending with one. The empty first field is the
    // prefix, then comes the first name. One comma before it and 29 after it make 31 fields.
    const QByteArray both = "\n,Ann" + QByteArray(29, ',') + "\n,Bob" + QByteArray(29, ',');
    // The total stays 2 while the current value runs 0, 1, 2, and the final 2 is reported twice.
    QTest::newRow("one file") << 2 << false << 0 << Calls{{2, 0}, {2, 1}, {2, 2}, {2, 2}}
                              << both;
    QTest::newRow("file mode is ignored") << 1 << false << 0
                                          << Calls{{2, 0}, {2, 1}, {2, 2}, {2, 2}} << both;
    // The first call already asks to stop. The result is -2 and the file holds the header line but
    // no contact.
    QTest::newRow("stopped") << 2 << true << -2 << Calls{{2, 0}} << QByteArray();
}

void TestDataExporter::csvCodeRunsGenericWriter()
{
    QFETCH(int, fileMode);
    QFETCH(bool, stop);
    QFETCH(int, result);
    QFETCH(Calls, calls);
    QFETCH(QByteArray, rows);

    DataExporter entry(m_contacts, m_groups);
    Progress progress;
    progress.stop = stop;
    entry.setProgressCallback(&Progress::callback, &progress);
    const QString path = m_dir.filePath(QStringLiteral("contacts.csv"));
    // An entry object runs any number of calls; the second finds everything as the first did.
    for (int run = 0; run < 2; ++run) {
        // The recorder is shared by both runs. Without clearing, the second comparison would also
        // see the calls of the first.
        progress.calls.clear();
        QCOMPARE(entry.export2(path, FT_CSV, fileMode), result);
        QCOMPARE(progress.calls, calls);
        const QByteArray bytes = testsupport::readAll(path);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF\"Prefix\",\"FirstName\","));
        // Joining the last header column with the rows proves that nothing stands between them or
        // after them. For the stopped case the file must end with the header.
        QVERIFY(bytes.endsWith(",\"Groups 1\"" + rows));
    }
}

void TestDataExporter::unwritablePathFails()
{
    DataExporter entry(m_contacts, m_groups);
    Progress progress;
    entry.setProgressCallback(&Progress::callback, &progress);
    // The folder "missing" does not exist, and the exporter is expected to fail rather than create
    // it, before any progress is reported.
    QCOMPARE(entry.export2(m_dir.filePath(QStringLiteral("missing/contacts.csv")), FT_CSV, 2), -1);
    QVERIFY(progress.calls.isEmpty());
    // On Linux /dev/full can be opened, but writes to it fail for lack of space. This reaches the
    // failure after opening, and is checked only where the device exists.
    if (QFileInfo::exists(QStringLiteral("/dev/full")))
        QCOMPARE(entry.export2(QStringLiteral("/dev/full"), FT_CSV, 2), -1);
}

void TestDataExporter::makeLikeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cleaned");
    // Forbidden characters are removed, not replaced, so the letters around them move together.
    QTest::newRow("each forbidden character once")
        << QStringLiteral("a\\b:c/d*e\"f?g<h>i|j") << QStringLiteral("abcdefghij");
    QTest::newRow("letters, digits and spaces stay")
        << QStringLiteral("  Ann Lee 2024 ") << QStringLiteral("  Ann Lee 2024 ");
    // A name made only of such characters ends up empty, a result callers have to expect.
    QTest::newRow("only forbidden characters") << QStringLiteral("\\:/*\"?<>|") << QString();
    QTest::newRow("repeats and neighbours") << QStringLiteral("a<<b>>c..d_e-f")
                                            << QStringLiteral("abc..d_e-f");
    QTest::newRow("non-ASCII stays") << QString::fromUtf8("Zoë: 李|🎉")
                                     << QString::fromUtf8("Zoë 李🎉");
    QTest::newRow("empty") << QString() << QString();
}

void TestDataExporter::makeLikeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, cleaned);
    DataExporter entry(m_contacts, m_groups);
    // The string is changed in place, which is why name itself is compared afterwards.
    entry.makeLikeFileName(name);
    QCOMPARE(name, cleaned);
}

// The count is set by the caller, and neither a successful nor a refused export may reset it.
void TestDataExporter::extendItemCountSurvivesExports()
{
    DataExporter entry(m_contacts, m_groups);
    QCOMPARE(entry.getExtendItemCount(), 0);
    entry.setExtendItemCount(5);
    QCOMPARE(entry.export2(m_dir.filePath(QStringLiteral("contacts.csv")), FT_CSV, 2), 0);
    QCOMPARE(entry.getExtendItemCount(), 5);
    QCOMPARE(entry.export2(m_dir.filePath(QStringLiteral("x")), FT_HTML, 2), -1);
    QCOMPARE(entry.getExtendItemCount(), 5);
}

void TestDataExporter::groupMapIsCopied()
{
    DataExporter entry(m_contacts, m_groups);
    QMap<QString, qint64> copy = entry.getMapGroupId();
    QCOMPARE(copy, m_groups);
    // Changing the returned map must leave the exporter's own map as it was.
    copy.insert(QStringLiteral("Work"), 9);
    QCOMPARE(entry.getMapGroupId(), m_groups);
}

QTEST_GUILESS_MAIN(TestDataExporter)
#include "tst_dataexporter.moc"
