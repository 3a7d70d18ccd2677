/*
 * Tests the reason text that three exporters keep for their last failed or stopped call, along
 * with the status they return. One table of cases drives all of them: reason() prepares the
 * obstacle a row asks for, fills in the placeholders, runs the chosen exporter and compares status
 * and text. Obstacles are real ones, such as read-only folders, folders in place of files and
 * /dev/full, so the system's own wording is part of the check. A last test makes sure that a
 * success clears the reason.
 */
#include "frame/dataexporter.h"
#include "frame/smsdataexporter.h"
#include "frame/whatsappdataexporter.h"
#include "host/msgsession.h"
#include "host/prdata.h"
#include "host/prnoteitem.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Selects which exporter class a row of reason_data() runs.
enum Entry { Contacts, Messages, Records };

// A folder nothing can be written into: a read-only tmpfs where this process may mount one,
// else a folder without write permission (which binds every user but root).
class ReadOnlyFolder
{
public:
    // Tries the mount first because it also refuses root, whom permission bits do not stop. The
    // 8-bit path from encodeName() is what the system call takes. If the mount fails and the
    // process is root, m_valid stays false and the caller has to skip.
    ReadOnlyFolder()
    {
        const QByteArray path = QFile::encodeName(m_dir.path());
        if (::mount("tmpfs", path.constData(), "tmpfs", MS_RDONLY, "size=16k") == 0)
            m_mounted = m_valid = true;
        else if (::geteuid() != 0)
            m_valid = QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    }
    // Runs before m_dir is destroyed, so the mount is gone or the permissions are back by the time
    // QTemporaryDir removes the folder. MNT_DETACH takes the mount out of the tree even if
    // something still uses it.
    ~ReadOnlyFolder()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
        else
            QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    // The system's words for writing here.
    QString words() const { return m_mounted ? "Read-only file system" : "Permission denied"; }

private:
    QTemporaryDir m_dir;
    // Decides how the destructor undoes the change and which system message words() returns.
    bool m_mounted = false;
    bool m_valid = false;
};

// Answers the first progress call with a stop, which is why the expected texts say "after 0 of".
bool stopAtOnce(void *, int, int)
{
    return true;
}

} // namespace

// Every entry class keeps why its last call failed, naming the file or folder and the system's
// words, while the status it returns stays what it was.
class TestFailureReasons : public QObject
{
    Q_OBJECT

private slots:
    void reason_data();
    void reason();
    void successClearsTheReason();
};

// Paths and reasons hold placeholders, since the real folders exist only once reason() runs: {dir}
// is a fresh folder, {ro} a read-only one, and {words} the system's message for writing there. The
// status values differ between the exporters, so they are listed per row.
void TestFailureReasons::reason_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("blocker"); // what stands in {dir} first: "dir:NAME", "file:NAME", "full:NAME"
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");

    QTest::newRow("contacts, read-only folder") << int(Contacts) << int(FT_CSV) << 2 << "{ro}/c.csv" << "" << false
        << -1 << "cannot write {ro}/c.csv: {words}";
    // A folder stands where the file should go, so opening the path for writing fails.
    QTest::newRow("contacts, path is a folder") << int(Contacts) << int(FT_VCARD) << 2 << "{dir}/out" << "dir:out" << false
        << -1 << "cannot write {dir}/out: Is a directory";
    QTest::newRow("contacts, /dev/full") << int(Contacts) << int(FT_CSV_OUTLOOK) << 2 << "/dev/full" << "" << false
        << -1 << "cannot write /dev/full: No space left on device";
    QTest::newRow("contacts, unknown format") << int(Contacts) << 12 << 2 << "{dir}/c.csv" << "" << false
        << -1 << "format 12 is not written by this exporter";
    QTest::newRow("contacts, stop") << int(Contacts) << int(FT_CSV_AOL) << 2 << "{dir}/c.csv" << "" << true
        << -2 << "stopped after 0 of 2 contacts";
    QTest::newRow("cards, read-only folder") << int(Contacts) << int(FT_VCARD) << 1 << "{ro}/cards/" << "" << false
        << -1 << "cannot make the folder {ro}/cards/: {words}";
    QTest::newRow("cards, card path is a folder") << int(Contacts) << int(FT_VCARD_GMAIL) << 1 << "{dir}/" << "dir:1_Ann Lee.vcf" << false
        << -1 << "cannot write {dir}/1_Ann Lee.vcf: Is a directory";
    // Only Bob's card is linked to /dev/full. Nothing blocks Ann's, so the failure belongs to the
    // second card, and the message must name that one. The blank before ".vcf" is there because
    // Bob has no last name.
    QTest::newRow("cards, /dev/full") << int(Contacts) << int(FT_VCARD_YAHOO) << 1 << "{dir}/" << "full:2_Bob .vcf" << false
        << -1 << "cannot write {dir}/2_Bob .vcf: No space left on device";
    QTest::newRow("cards, other file mode") << int(Contacts) << int(FT_VCARD) << 3 << "{dir}/" << "" << false
        << -1 << "file mode 3 is neither 1 (a file per contact) nor 2 (one file)";
    QTest::newRow("cards, stop") << int(Contacts) << int(FT_VCARD) << 1 << "{dir}/" << "" << true
        << -2 << "stopped after 0 of 2 contacts";
    QTest::newRow("messages csv, read-only folder") << int(Messages) << int(FT_CSV) << 0 << "{ro}/m.csv" << "" << false
        << -1 << "cannot write {ro}/m.csv: {words}";
    QTest::newRow("messages txt, path is a folder") << int(Messages) << int(FT_TXT) << 0 << "{dir}/out" << "dir:out" << false
        << -1 << "cannot write {dir}/out: Is a directory";
    QTest::newRow("messages csv, /dev/full") << int(Messages) << int(FT_CSV) << 0 << "/dev/full" << "" << false
        << -1 << "cannot write /dev/full: No space left on device";
    QTest::newRow("messages page, read-only folder") << int(Messages) << int(FT_HTML) << 0 << "{ro}/page" << "" << false
        << -1 << "cannot make the folder {ro}/page: {words}";
    // The message names the path that was wanted and also the part of it that is in the way, here
    // the plain file {dir}/f.
    QTest::newRow("messages page, under a file") << int(Messages) << int(FT_HTML) << 0 << "{dir}/f/page" << "file:f" << false
        << -1 << "cannot make the folder {dir}/f/page: {dir}/f is not a folder";
    // An unknown format gives 0 here, while the contacts exporter gives -1. With 0 as the status,
    // the reason is what shows that nothing was written.
    QTest::newRow("messages, unknown format") << int(Messages) << int(FT_ICS) << 0 << "{dir}/m" << "" << false
        << 0 << "format 10 is not written by this exporter";
    QTest::newRow("messages, stop") << int(Messages) << int(FT_TXT) << 0 << "{dir}/m.txt" << "" << true
        << -2 << "stopped after 0 of 1 conversations";
    // Records go into a folder "Notes" below the given path, so that is the folder the message
    // names. The status is 1 for this failure and also for the stop below, so only the reason
    // tells them apart.
    QTest::newRow("records, read-only folder") << int(Records) << int(FT_CSV) << 0 << "{ro}" << "" << false
        << 1 << "cannot make the folder {ro}/Notes: {words}";
    QTest::newRow("records, kind folder is a file") << int(Records) << int(FT_HTML) << 0 << "{dir}" << "file:Notes" << false
        << 1 << "cannot make the folder {dir}/Notes: {dir}/Notes is not a folder";
    QTest::newRow("records, unknown format") << int(Records) << int(FT_VCARD) << 0 << "{dir}" << "" << false
        << 0 << "format 2 is not written by this exporter";
    QTest::newRow("records, stop") << int(Records) << int(FT_TXT) << 0 << "{dir}" << "" << true
        << 1 << "stopped after 0 of 1 records";
}

void TestFailureReasons::reason()
{
    QFETCH(int, entry);
    QFETCH(int, format);
    QFETCH(int, mode);
    QFETCH(QString, path);
    QFETCH(QString, blocker);
    QFETCH(bool, stop);
    QFETCH(int, status);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    std::unique_ptr<ReadOnlyFolder> readOnly;
    // The read-only folder is made only for rows that need it, so the others still run where it
    // cannot be set up. QSKIP ends just the current row.
    if (path.contains(QLatin1String("{ro}"))) {
        readOnly = std::make_unique<ReadOnlyFolder>();
        if (!readOnly->isValid())
            QSKIP("no folder here refuses this process");
        path.replace(QLatin1String("{ro}"), readOnly->path());
        // {words} occurs only in rows that use {ro}, so replacing it inside this branch is enough.
        reason.replace(QLatin1String("{ro}"), readOnly->path()).replace(QLatin1String("{words}"), readOnly->words());
    }
    path.replace(QLatin1String("{dir}"), dir.path());
    reason.replace(QLatin1String("{dir}"), dir.path());
    // Splits the blocker at its first colon: "dir:1_Ann Lee.vcf" gives the kind "dir" and the name
    // "1_Ann Lee.vcf". An empty blocker gives an empty kind, and none of the branches below
    // applies.
    const QString kind = blocker.section(QLatin1Char(':'), 0, 0);
    const QString blocked = dir.filePath(blocker.section(QLatin1Char(':'), 1));
    if (kind == QLatin1String("dir"))
        QVERIFY(QDir().mkpath(blocked));
    else if (kind == QLatin1String("file"))
        QVERIFY(testsupport::writeAll(blocked, "in the way"));
    else if (kind == QLatin1String("full"))
        QVERIFY(QFile::link(QStringLiteral("/dev/full"), blocked));
    // Rows that do not stop pass a null callback, so the exporters also run without progress
    // reports here.
    const ProgressCallback callback = stop ? stopAtOnce : nullptr;

    int result = 0;
    QString said;
    if (entry == Contacts) {
        // Two contacts match the "of 2 contacts" in the expected texts. Ids and names also fix the
        // card file names, "1_Ann Lee.vcf" and "2_Bob .vcf".
        IosContact ann;
        ann.id = 1;
        ann.firstName = QStringLiteral("Ann");
        ann.lastName = QStringLiteral("Lee");
        IosContact bob;
        bob.id = 2;
        bob.firstName = QStringLiteral("Bob");
        const QList<const IosContact *> contacts{&ann, &bob};
        const QMap<QString, qint64> groups;
        DataExporter exporter(contacts, groups);
        exporter.setProgressCallback(callback, nullptr);
        result = exporter.export2(path, DATA_FT(format), mode);
        said = exporter.failureReason();
    } else if (entry == Messages) {
        // One session with one message is enough for "0 of 1 conversations".
        MsgSession session;
        auto *item = new MsgItem;
        item->text = QStringLiteral("hello");
        session.messages.append(item);
        const QList<const MsgSession *> sessions{&session};
        SMSDataExporter exporter(sessions, {});
        exporter.setProgressCallback(callback, nullptr);
        result = exporter.export2(path, DATA_FT(format), mode);
        said = exporter.failureReason();
    } else {
        // The item has five values to match the five column titles. Only the title and the body
        // are filled in.
        PRData data(PRData::Notes, {QStringLiteral("Title"), QStringLiteral("Created"),
                                    QStringLiteral("Modified"), QStringLiteral("Folder"),
                                    QStringLiteral("Body")});
        data.addItem(new PRNoteItem({QStringLiteral("a"), QString(), QString(), QString(),
                                     QStringLiteral("body")}));
        WhatsAppDataExporter exporter;
        exporter.setProgressCallback(callback, nullptr);
        result = exporter.export2(&data, path, DATA_FT(format), QStringLiteral("Ann"),
                                  QStringLiteral("Notes"), 1, true);
        said = exporter.failureReason();
    }
    // The status is compared first. QCOMPARE leaves the function on a mismatch, so the text is
    // looked at only when the status is right.
    QCOMPARE(result, status);
    QCOMPARE(said, reason);
}

// The reason is of the last call: one that wrote its output leaves none.
void TestFailureReasons::successClearsTheReason()
{
    QTemporaryDir dir;
    // An empty contact list is still written successfully, so the second export can return 0
    // without any contacts being set up.
    const QList<const IosContact *> contacts;
    const QMap<QString, qint64> groups;
    DataExporter exporter(contacts, groups);
    // The failed call comes first, and the check after it confirms that there is a reason to
    // clear. Without that, the final comparison would also pass for an exporter that stored none.
    QCOMPARE(exporter.export2(dir.filePath(QStringLiteral("c.csv")), DATA_FT(99), 2), -1);
    QVERIFY(!exporter.failureReason().isEmpty());
    QCOMPARE(exporter.export2(dir.filePath(QStringLiteral("c.csv")), FT_CSV, 2), 0);
    QCOMPARE(exporter.failureReason(), QString());
}

QTEST_GUILESS_MAIN(TestFailureReasons)
#include "tst_failurereasons.moc"
