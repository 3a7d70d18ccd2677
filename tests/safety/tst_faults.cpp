#include "safetysupport.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace safety;

namespace {

enum Family { ContactFile, ContactFolder, Messages, Records };

Family familyOf(const Export &e)
{
    if (e.before.first() == QLatin1String("records"))
        return Records;
    if (e.before.first() == QLatin1String("messages"))
        return Messages;
    return e.folder ? ContactFolder : ContactFile;
}

enum Fault { NotWritable, FileInTheWay, FullDisk };

// The status each export gives, whatever the fault: contact and message writers -1 (the file
// cannot be written), record-set exports 1. In a read-only folder the per-contact vCard export
// skips every card it cannot create and then reports the failure.
int expectedStatus(const Export &e)
{
    switch (familyOf(e)) {
    case ContactFile:
    case ContactFolder:
    case Messages:
        return -1;
    case Records: return 1;
    }
    return -100;
}

// What a rolled-back record-set export leaves: the audio copies, which go to the destination
// folder itself when it has no folder for them, and stay.
QStringList leftAfterRollback(const QString &folder)
{
    QStringList left = listing(folder);
    left.erase(std::remove_if(left.begin(), left.end(),
                              [](const QString &entry) {
                                  return !entry.contains(QLatin1Char('/'))
                                      && entry.section(QLatin1Char(' '), 0, -2).endsWith(".amr");
                              }),
               left.end());
    return left;
}

QString suffixOf(const Export &e)
{
    return e.before.value(2).section(QLatin1Char('-'), 0, 0)
        .replace(QLatin1String("vcard"), QLatin1String("vcf"));
}

QStringList documents(const QString &folder, const QString &suffix)
{
    QStringList out;
    for (const QString &entry : listing(folder)) {
        if (entry.section(QLatin1Char(' '), 0, -2).endsWith(QLatin1Char('.') + suffix))
            out << entry;
    }
    return out;
}

// The demo phone cut down, so that a stop can be asked at every progress call of every export.
QJsonObject smallPhone()
{
    QJsonObject phone = demoPhone();
    phone.insert("contacts", QJsonArray::fromVariantList(
                                 phone.value("contacts").toArray().toVariantList().mid(0, 4)));
    phone.insert("sessions", QJsonArray::fromVariantList(
                                 phone.value("sessions").toArray().toVariantList().mid(0, 2)));
    QJsonObject sets = phone.value("recordSets").toObject();
    for (auto it = sets.begin(); it != sets.end(); ++it) {
        QJsonObject set = it.value().toObject();
        set.insert("records", QJsonArray::fromVariantList(
                                  set.value("records").toArray().toVariantList().mid(0, 3)));
        it.value() = set;
    }
    phone.insert("recordSets", sets);
    return phone;
}

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fault_data();
    void fault();
    void stopAtEveryCall_data();
    void stopAtEveryCall();

private:
    QTemporaryDir m_root;
    QString m_data;
};

void TestFaults::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QString input = m_root.filePath(QStringLiteral("input"));
    QVERIFY(QDir().mkpath(input));
    QVERIFY(copyDemoPictures(input));
    m_data = input + QStringLiteral("/phone.json");
    QVERIFY(writeJson(m_data, smallPhone()));
}

void TestFaults::fault_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("fault");
    const QList<Export> exports = allExports();
    for (int i = 0; i < exports.size(); ++i) {
        const QString name = exportName(exports.at(i));
        QTest::addRow("%s, not writable", qPrintable(name)) << i << int(NotWritable);
        QTest::addRow("%s, a file in the way", qPrintable(name)) << i << int(FileInTheWay);
        QTest::addRow("%s, full disk", qPrintable(name)) << i << int(FullDisk);
    }
}

// Each fault gives the family's status, and nothing is left that a rollback removes.
void TestFaults::fault()
{
    QFETCH(int, index);
    QFETCH(int, fault);
    const Export e = allExports().at(index);
    const Family family = familyOf(e);

    QTemporaryDir sandbox;
    std::unique_ptr<Mount> mount;
    QString destination;
    if (fault == FileInTheWay) {
        destination = sandbox.filePath(QStringLiteral("file"));
        QVERIFY(testsupport::writeAll(destination, "in the way"));
    } else {
        mount.reset(new Mount(fault == NotWritable ? Mount::ReadOnly : Mount::Full));
        if (!mount->isValid())
            QSKIP("this process may not mount a tmpfs");
        destination = mount->path();
    }
    const QString parent = fault == FileInTheWay ? sandbox.path() : mount->path();
    const QStringList before = listing(parent);
    const QString out = e.folder || fault != FileInTheWay
        ? (e.folder ? destination : destination + QStringLiteral("/export.") + suffixOf(e))
        : destination + QStringLiteral("/export.") + suffixOf(e);

    const Run run = runTool(arguments(e, m_data, out));
    QVERIFY2(run.exitCode >= 0, run.errors);
    QCOMPARE(run.status, expectedStatus(e));

    if (family == Records || fault != FullDisk) {
        // A failed record-set export rolls back its document and the kind folder it made.
        QCOMPARE(family == Records ? leftAfterRollback(parent) : listing(parent), before);
    }
}

void TestFaults::stopAtEveryCall_data()
{
    QTest::addColumn<int>("index");
    const QList<Export> exports = allExports();
    for (int i = 0; i < exports.size(); ++i)
        QTest::addRow("%s", qPrintable(exportName(exports.at(i)))) << i;
}

// A stop asked at call N, for N = 1 up to the number of calls the whole export makes.
void TestFaults::stopAtEveryCall()
{
    QFETCH(int, index);
    const Export e = allExports().at(index);
    const Family family = familyOf(e);
    const QString suffix = suffixOf(e);

    QTemporaryDir full;
    QStringList fullArguments = arguments(e, m_data, e.folder ? full.path()
                                                             : full.filePath("export." + suffix));
    fullArguments.removeAll(QStringLiteral("--quiet"));
    fullArguments << QStringLiteral("--progress=all");
    const Run complete = runTool(fullArguments);
    QCOMPARE(complete.exitCode, 0);
    const QList<QByteArray> calls = complete.errors.trimmed().split('\n');
    QVERIFY(!calls.isEmpty());
    // The first call reports (total, 0).
    const int total = calls.first().split('/').value(1).toInt();
    const QStringList written = documents(full.path(), suffix);
    QVERIFY(!written.isEmpty());

    for (int n = 1; n <= calls.size(); ++n) {
        QTemporaryDir dir;
        const QString out = e.folder ? dir.path() : dir.filePath("export." + suffix);
        const Run run = runTool(arguments(e, m_data, out)
                                << QStringLiteral("--cancel-after") << QString::number(n));
        const QByteArray where = "stop at call " + QByteArray::number(n) + " of "
            + QByteArray::number(calls.size());
        QVERIFY2(run.exitCode >= 0, where + run.errors);
        switch (family) {
        case ContactFile:
        case ContactFolder:
        case Messages:
            // A stop after the last contact or session has nothing left to stop; what was
            // written so far stays.
            QVERIFY2(run.status == (n <= total ? -2 : 0), where);
            QVERIFY2(!documents(dir.path(), suffix).isEmpty() || family == ContactFolder, where);
            break;
        case Records:
            // Stopped: no document and no kind folder. Only the closing call may come too late.
            if (run.status == 1)
                QVERIFY2(leftAfterRollback(dir.path()).isEmpty(), where + "\n"
                             + listing(dir.path()).join('\n').toUtf8());
            else
                QVERIFY2(run.status == 0 && n == calls.size()
                             && documents(dir.path(), suffix).size() == written.size(), where);
            break;
        }
    }
}

QTEST_GUILESS_MAIN(TestFaults)
#include "tst_faults.moc"
