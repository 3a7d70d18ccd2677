/*
 * Drives the main window and the password dialog with synthetic mouse and key events on backups
 * built in temporary folders, then checks what the window shows and what its exports leave on
 * disk. Tests reach widgets by accessible name through named(), so those names are part of what is
 * tested. The usual yardstick for an export is the command-line tool run on the same data, with
 * contentsOf() turning both result folders into comparable maps. An export goes on while the event
 * loop turns, so waitUntilDone() has to come before results are read. init() gives each test empty
 * settings, so that folders remembered in one test don't show up in the next.
 */
#include "devicescan.h"
#include "mainwindow.h"
#include "passworddialog.h"

#include "support/backupencryptor.h"
#include "support/backupfixtures.h"
#include "support/syntheticbackup.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Folder name of the second device. It sorts after the first device's, so the second device is the
// last row; refusedDevice() finds its row that way.
const char kSecondId[] = "ffeeddccbbaa99887766554433221100ffeeddcc";

// The widget a screen reader knows by that name, as a person finds it.
template <class Widget>
Widget *named(const QWidget &window, const QString &name)
{
    // The search covers children at any depth but not the given widget itself. The first match
    // wins, so a name has to be unique for its widget type below that parent; passing a group box
    // narrows the search to it.
    const QList<Widget *> found = window.findChildren<Widget *>();
    for (Widget *widget : found) {
        if (widget->accessibleName() == name)
            return widget;
    }
    // The type counts as well as the name: a label called "Export to" would not be found in a
    // search for a QLineEdit.
    return nullptr;
}

// Replaces what a field holds, as a person does: select all, then type.
void typeInto(QLineEdit *field, const QString &text)
{
    // An empty text types nothing and leaves the old one selected, so this cannot be used to clear
    // a field that holds something. QCOMPARE returns from this helper alone: a mismatch marks the
    // test as failed, but the caller runs on.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QCOMPARE(field->text(), text);
}

QString statusOf(const QWidget &window)
{
    // The whole pane as one string with '\n' between lines; the tests split it or compare its
    // start and end, so they depend on the order of the lines.
    return named<QPlainTextEdit>(window, QStringLiteral("Status"))->toPlainText();
}

QStringList rowTexts(const QTreeWidget &devices, int column)
{
    QStringList texts;
    // Rows are read in the order shown, so comparing the result with a list also checks the
    // sorting. A cell without text gives an empty string and still takes its place.
    for (int i = 0; i < devices.topLevelItemCount(); ++i)
        texts << devices.topLevelItem(i)->text(column);
    return texts;
}

// Every file under the folder by relative path with its bytes; a calendar's DTSTAMP, the
// moment it was written, left out.
QMap<QString, QByteArray> contentsOf(const QString &folder)
{
    // A QMap keeps its keys sorted, so two folders compare alike whatever order the file system
    // lists them in. Relative paths as keys let folders in different places be compared.
    QMap<QString, QByteArray> files;
    // Hidden and system files are included, so a stray dot file shows up as a difference. Folders
    // are walked but not recorded: an empty one leaves no entry.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray bytes = testsupport::readAll(path);
        if (path.endsWith(QLatin1String(".ics"))) {
            // Splitting at '\n' leaves the '\r' of a CRLF ending on its line, so the join restores
            // the other bytes exactly: "A\r\nDTSTAMP:1\r\nB" becomes "A\r\nB".
            QList<QByteArray> lines = bytes.split('\n');
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [](const QByteArray &line) { return line.startsWith("DTSTAMP:"); }),
                        lines.end());
            bytes = lines.join('\n');
        }
        files.insert(QDir(folder).relativeFilePath(path), bytes);
    }
    return files;
}

QStringList stageLeftovers(const QString &folder)
{
    QStringList found;
    // Looks for folders as well as files, since either may carry the stage prefix. AllEntries
    // would also bring "." and "..", hence the last flag.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().startsWith(QLatin1String(".pdexport-")))
            found << it.filePath();
    }
    return found;
}

// Waits, as a person watches, until the export has ended and Stop is grey again.
bool waitUntilDone(const MainWindow &window, int milliseconds = 120000)
{
    // Looked up once before the loop; the window has to outlive the wait.
    const QPushButton *stop = named<QPushButton>(window, QStringLiteral("Stop"));
    QElapsedTimer timer;
    timer.start();
    // Goes on while either sign says the export is running. If none was started it returns true at
    // once, so a test that needs an export to have begun checks isExporting() first.
    while (window.isExporting() || stop->isEnabled()) {
        // A stuck export ends in false after two minutes by default, which the caller's QVERIFY
        // reports, instead of hanging the whole run.
        if (timer.elapsed() > milliseconds)
            return false;
        // qWait() runs the event loop between looks. A plain sleep would block the window's own
        // thread, and its events would go unhandled.
        QTest::qWait(20);
    }
    return true;
}

// A person at the password dialog: every few moments, while it is up, act is given the dialog
// and whether it waits for a password (false while one is checked).
void answerPasswords(QTimer &person, QObject *context, const std::function<void(PasswordDialog &, bool)> &act)
{
    // Has to be set up before openPath(), during which the dialog comes and goes; the timer ticks
    // in the event loop running meanwhile. The caller keeps the timer and stops it when openPath()
    // has returned.
    person.setInterval(20);
    // The lambda holds its own copy of act, but whatever act captured by reference has to live as
    // long as the timer ticks. The connection also ends when context is destroyed.
    QObject::connect(&person, &QTimer::timeout, context, [act]() {
        // With no modal widget up, or one of another kind, the cast gives null and the tick does
        // nothing. Whether OK is enabled serves as the sign that the dialog waits for a password.
        if (auto *dialog = qobject_cast<PasswordDialog *>(QApplication::activeModalWidget()))
            act(*dialog, named<QPushButton>(*dialog, QStringLiteral("OK"))->isEnabled());
    });
    person.start();
}

// A small backup opened in a shown window, as most tests begin.
struct Opened {
    // The order of the members matters: the folder is made before the backup that is written into
    // it, and the window goes first on destruction, while the files it opened still exist.
    QTemporaryDir dir;
    SyntheticBackup made{dir.path()};
    MainWindow window;
    Opened()
    {
        // Filled before the window opens it, because the window takes its counts from what the
        // backup holds at that time.
        BackupFixtures::fillSmall(made);
        window.show();
        window.openPath(made.folder());
    }
};

} // namespace

// Qt Test calls the private slots itself: initTestCase() once at the start, init() before each
// test and each of its data rows. A slot ending in _data is not a test; it supplies the rows that
// QFETCH reads in the slot of the same name.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void listsDevices_data();
    void listsDevices();
    void kindsOfTheBackup();
    void exportMatchesTool_data();
    void exportMatchesTool();
    void stopDuringLongExport_data();
    void stopDuringLongExport();
    void folderItCannotWrite_data();
    void folderItCannotWrite();
    void refusedDevice_data();
    void refusedDevice();
    void encryptedDevice_data();
    void encryptedDevice();
    void cancelWhilePasswordIsChecked();
    void phoneDataFile();
    void hostChatsCountAsWhatsapp();
    void brokenPhoneDataFile();
    void tabWalksTheWindow();
    void filterKeepingNothing();
    void badDateSaysSo();
    void remembersFolders();
    void passwordDialog();
    void defaultFolders_data();
    void defaultFolders();

private:
    // Folder that holds the current test's settings. It is a member because it must last for the
    // whole test; replacing it in init() deletes the previous folder with its files.
    std::unique_ptr<QTemporaryDir> m_settings;
};

void TestWindow::initTestCase()
{
    // The person's own settings stay untouched: Qt's test mode keeps them in a folder of its own.
    QStandardPaths::setTestModeEnabled(true);
    // A QSettings made without arguments derives its file from these two names, so they have to be
    // set before the first one is created.
    QCoreApplication::setOrganizationName(QStringLiteral("pdexport-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("pdexport-gui"));
}

void TestWindow::init()
{
    // Each test starts with settings of its own, as on a machine the window never ran on.
    m_settings = std::make_unique<QTemporaryDir>();
    // setPath() affects only QSettings objects made afterwards, so this comes before any window
    // exists. Both formats are redirected, so the folder applies whichever of the two is used.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings->path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->path());
    // Proves that the redirection worked. Keys left from an earlier test would make
    // remembersFolders() pass or fail for the wrong reason.
    QVERIFY(QSettings().allKeys().isEmpty());
}

void TestWindow::listsDevices_data()
{
    // versions does double duty: its length is the number of rows expected, and its order is the
    // order in which they must be listed.
    QTest::addColumn<bool>("parentFolder");
    QTest::addColumn<QStringList>("versions");
    QTest::newRow("a device folder") << false << QStringList{"17.2"};
    QTest::newRow("a folder of two devices") << true << QStringList{"17.2", "15.1"};
}

void TestWindow::listsDevices()
{
    QFETCH(bool, parentFolder);
    QFETCH(QStringList, versions);
    QTemporaryDir dir;
    SyntheticBackup first(dir.path());
    QVERIFY(first.ok());
    // The second device is a temporary object, needed just for the files it writes; they stay in
    // the folder after the object is gone.
    if (parentFolder)
        QVERIFY(SyntheticBackup(dir.path(), QStringLiteral("15.1"), QLatin1String(kSecondId)).ok());
    MainWindow window;
    window.show();
    // openPath() takes either a single device's folder or a folder holding several; the two data
    // rows cover one case each.
    window.openPath(parentFolder ? dir.path() : first.folder());
    QCOMPARE(window.windowTitle(), QStringLiteral("pdexport"));
    QTreeWidget *devices = named<QTreeWidget>(window, QStringLiteral("Devices"));
    QVERIFY(devices);
    // Sorted by folder name: 0123… before ffee….
    QCOMPARE(rowTexts(*devices, 0), QStringList(QVector<QString>(versions.size(), QStringLiteral("Ann's iPhone")).toList()));
    // Both devices bear the same name, so the version column is what tells the rows apart and
    // shows their order.
    QCOMPARE(rowTexts(*devices, 1), versions);
    QCOMPARE(rowTexts(*devices, 2).first(), QStringLiteral("2024-03-14 09:26"));
    // Column 3 carries a remark such as "encrypted" or the reason for a refusal. It stays empty
    // for a device that can be exported.
    QCOMPARE(rowTexts(*devices, 3), QStringList(QVector<QString>(versions.size(), QString()).toList()));
    // The first row is chosen without a click, which is why Status already describes it below.
    QCOMPARE(devices->currentItem(), devices->topLevelItem(0));
    QVERIFY(statusOf(window).startsWith(QStringLiteral("Ann's iPhone (iPhone14,2, iOS 17.2), backed up 2024-03-14 09:26.")));
    // Moving down with the keyboard has to change the current row and Status together, as a click
    // would.
    if (parentFolder) {
        devices->setFocus();
        QTest::keyClick(devices, Qt::Key_Down);
        QCOMPARE(devices->currentItem(), devices->topLevelItem(1));
        QVERIFY(statusOf(window).contains(QStringLiteral("iOS 15.1")));
    }
}

void TestWindow::kindsOfTheBackup()
{
    Opened opened;
    QGroupBox *kinds = named<QGroupBox>(opened.window, QStringLiteral("Kinds"));
    QVERIFY(kinds);
    QMap<QString, QString> texts;
    QMap<QString, QString> tips;
    for (const QCheckBox *box : kinds->findChildren<QCheckBox *>()) {
        // A greyed box is stored as an empty string whatever its label says, so one map checks
        // both the counts and which kinds can be chosen.
        texts.insert(box->accessibleName(), box->isEnabled() ? box->text() : QString());
        tips.insert(box->accessibleName(), box->toolTip());
    }
    // Two people, five messages, two calls, one event, one bookmark; no notes, no chats.
    const QMap<QString, QString> wanted{{"contacts", "contacts (2)"}, {"messages", "messages (5)"},
                                        {"calls", "calls (2)"}, {"calendar", "calendar (1)"},
                                        {"bookmarks", "bookmarks (1)"}, {"notes", QString()},
                                        {"whatsapp", QString()}};
    // Comparing whole maps also fails on a box that is missing or one that was added, so a new
    // kind needs its entry above.
    QCOMPARE(texts, wanted);
    QCOMPARE(tips.value(QStringLiteral("notes")), QStringLiteral("not in this backup"));
    QCOMPARE(tips.value(QStringLiteral("whatsapp")), QStringLiteral("not in this backup"));
    QCOMPARE(tips.value(QStringLiteral("messages")), QString());
}

void TestWindow::exportMatchesTool_data()
{
    // unchecked and toolOptions describe one selection from two sides: the boxes a person clears,
    // and the options that give the tool the same result. They have to be changed together. absent
    // lists the folders that must not exist afterwards.
    QTest::addColumn<QStringList>("unchecked");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QString>("conversations");
    QTest::addColumn<QStringList>("toolOptions");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("every kind") << QStringList() << QString() << QString() << QString() << QStringList()
                                << QStringList{"notes", "whatsapp"};
    // With these three cleared, contacts and messages remain, as the small backup has no notes and
    // no chats. That is why --only names just two kinds.
    QTest::newRow("contacts and messages")
        << QStringList{"calls", "calendar", "bookmarks"} << QString() << QString() << QString()
        << QStringList{"--only", "contacts,messages"} << QStringList{"calls", "calendar", "bookmarks"};
    QTest::newRow("from the 3rd until the 11th") << QStringList() << "2023-03-03" << "2023-03-11" << QString()
                                                 << QStringList{"--since", "2023-03-03", "--until", "2023-03-11"}
                                                 << QStringList{"notes"};
    // The field takes several conversations in one text. "Mary, 0100" has to act like two
    // --conversation options, with the blank after the comma not counted as part of the name.
    QTest::newRow("two conversations by comma") << QStringList{"calls"} << QString() << "2023-03-20" << "Mary, 0100"
        << QStringList{"--only", "contacts,messages,calendar,bookmarks", "--until", "2023-03-20", "--conversation",
                       "Mary", "--conversation", "0100"}
        << QStringList{"calls"};
}

// The window's folder holds, byte for byte, what the tool writes with the same kinds and filters.
void TestWindow::exportMatchesTool()
{
    QFETCH(QStringList, unchecked);
    QFETCH(QString, from);
    QFETCH(QString, until);
    QFETCH(QString, conversations);
    QFETCH(QStringList, toolOptions);
    QFETCH(QStringList, absent);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    BackupFixtures::fillSmall(made);
    // Neither parent folder exists yet, so the window and the tool each have to make the missing
    // levels of the path.
    const QString windowOut = dir.filePath(QStringLiteral("window/export"));
    const QString toolOut = dir.filePath(QStringLiteral("tool/export"));

    MainWindow window;
    window.show();
    window.openPath(made.folder());
    QGroupBox *kinds = named<QGroupBox>(window, QStringLiteral("Kinds"));
    for (const QString &kind : unchecked) {
        QCheckBox *box = named<QCheckBox>(*kinds, kind);
        // Kinds that are in the backup start out checked. The check matters because a click
        // toggles: on a cleared box it would switch the kind on.
        QVERIFY(box && box->isChecked());
        // Aims near the left edge, at the box itself, since a click in the blank space after a
        // short label does not toggle it. For a width of 200 the centre is at x = 99, and 99 -
        // (100 - 6) = 5.
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center() - QPoint(box->width() / 2 - 6, 0));
        QVERIFY(!box->isChecked());
    }
    // Rows without a filter pass empty strings. These type nothing, so the fields stay as the new
    // window shows them.
    QTest::keyClicks(named<QLineEdit>(window, QStringLiteral("From")), from);
    QTest::keyClicks(named<QLineEdit>(window, QStringLiteral("Until")), until);
    QTest::keyClicks(named<QLineEdit>(window, QStringLiteral("Conversations")), conversations);
    QLineEdit *folder = named<QLineEdit>(window, QStringLiteral("Export to"));
    typeInto(folder, windowOut);
    QPushButton *exportButton = named<QPushButton>(window, QStringLiteral("Export"));
    QVERIFY(exportButton->isEnabled());
    QTest::mouseClick(exportButton, Qt::LeftButton);
    // Needed before the wait, because waitUntilDone() also returns true when no export ever began.
    QVERIFY(window.isExporting());
    QVERIFY(waitUntilDone(window));
    QProgressBar *progress = named<QProgressBar>(window, QStringLiteral("Progress"));
    // A finished export fills the bar to its end; stopDuringLongExport() checks the opposite for a
    // stopped one.
    QCOMPARE(progress->value(), progress->maximum());
    const QString status = statusOf(window);
    QVERIFY2(!status.contains(QStringLiteral("failed")), qPrintable(status));

    // The tool reads the same backup but writes to a folder of its own, so neither export can
    // supply a file that the other failed to write.
    const testsupport::ToolRun run = testsupport::runTool(
        QStringList{QStringLiteral("backup"), QStringLiteral("export"), made.folder(), toolOut, QStringLiteral("--quiet")}
        + toolOptions);
    QVERIFY2(run.exitCode == 0, run.out + run.err);
    const QMap<QString, QByteArray> fromWindow = contentsOf(windowOut);
    // Two empty exports would be equal too; these two files show that something was really
    // written.
    QVERIFY(fromWindow.contains(QStringLiteral("phone/phone.json")));
    QVERIFY(fromWindow.contains(QStringLiteral("index.html")));
    // The names are compared first. After that each key is known to be in both maps, and the loop
    // below can name the one file whose bytes differ.
    QCOMPARE(fromWindow.keys(), contentsOf(toolOut).keys());
    const QMap<QString, QByteArray> fromTool = contentsOf(toolOut);
    for (auto it = fromWindow.constBegin(); it != fromWindow.constEnd(); ++it)
        QVERIFY2(it.value() == fromTool.value(it.key()), qPrintable(it.key()));
    // Kinds that were cleared, or have no data, must not leave even an empty folder; contentsOf()
    // would not show one.
    for (const QString &kind : absent)
        QVERIFY2(!QFileInfo::exists(QDir(windowOut).filePath(kind)), qPrintable(kind));

    QPushButton *open = named<QPushButton>(window, QStringLiteral("Open"));
    QVERIFY(open->isEnabled());
    // The button's accessible description holds the path of the start page, so it can be checked
    // without opening a browser.
    QCOMPARE(open->accessibleDescription(), QDir(windowOut).filePath(QStringLiteral("index.html")));
    QVERIFY(status.contains(QStringLiteral("start page -> ") + QDir(windowOut).filePath(QStringLiteral("index.html"))));
}

void TestWindow::stopDuringLongExport_data()
{
    // Each row starts and stops the export in one manner: by mouse with the two buttons, or with
    // Enter in the folder field and Esc in the window.
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("Stop button") << false;
    QTest::newRow("Enter, then Esc") << true;
}

// Stopped midway: the person's own file stays, no stage is left, finished results are whole.
void TestWindow::stopDuringLongExport()
{
    QFETCH(bool, byKeyboard);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    // Much larger than the small backup, so that the export is still running when the test stops
    // it. If it ever ends too soon, the check on isExporting() before the stop says so.
    BackupFixtures::fillManyMessages(made, 400, 500);
    const QString out = dir.filePath(QStringLiteral("export"));
    // The target exists beforehand and holds a foreign file, so the export works inside a folder
    // that is not its own to clear.
    QVERIFY(QDir().mkpath(out));
    const QByteArray mine = "my own notes, not pdexport's\n";
    QVERIFY(testsupport::writeAll(QDir(out).filePath(QStringLiteral("mine.txt")), mine));

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openPath(made.folder());
    QLineEdit *folder = named<QLineEdit>(window, QStringLiteral("Export to"));
    typeInto(folder, out);
    QProgressBar *progress = named<QProgressBar>(window, QStringLiteral("Progress"));
    QPushButton *stop = named<QPushButton>(window, QStringLiteral("Stop"));
    QVERIFY(!stop->isEnabled());
    if (byKeyboard)
        QTest::keyClick(folder, Qt::Key_Return);
    else
        QTest::mouseClick(named<QPushButton>(window, QStringLiteral("Export")), Qt::LeftButton);
    QVERIFY(window.isExporting());
    QVERIFY(stop->isEnabled());
    // The window answers while it runs: each turn of its event loop comes back at once.
    QElapsedTimer turn;
    // Longest turn of the event loop so far, in milliseconds.
    qint64 slowest = 0;
    // Waits for the first progress, so that the stop comes in the middle of the work and not
    // before it. The loop also ends if the export does, which the check below then reports.
    while (window.isExporting() && progress->value() == 0) {
        // A free event loop brings qWait(10) back after little more than 10 ms. If the window's
        // thread were blocked for 1500 ms, elapsed() would show about that, over the limit of
        // 1000.
        turn.start();
        QTest::qWait(10);
        slowest = qMax(slowest, turn.elapsed());
    }
    QVERIFY2(slowest < 1000, qPrintable(QString::number(slowest)));
    QVERIFY2(window.isExporting(), "the export ended before it could be stopped");
    if (byKeyboard)
        QTest::keyClick(&window, Qt::Key_Escape);
    else
        QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(waitUntilDone(window));
    QVERIFY(!window.isExporting());
    const QString status = statusOf(window);
    QVERIFY2(status.contains(QStringLiteral("Stopped")), qPrintable(status));
    // The bar must not jump to its end on a stop, or it would look like a finished export.
    QVERIFY(progress->value() < progress->maximum());
    QCOMPARE(testsupport::readAll(QDir(out).filePath(QStringLiteral("mine.txt"))), mine);
    QCOMPARE(stageLeftovers(out), QStringList());
    // Each result the Status names as written is there.
    for (const QString &line : status.split(QLatin1Char('\n'))) {
        // A result line reads "name -> path". In "start page -> /x/index.html" the arrow is found
        // at 10, and the path starts at 10 + 4, past the four characters of " -> ". Lines without
        // an arrow give -1 and are passed over, and so are those marked stopped or failed, which
        // promise no file.
        const int arrow = line.indexOf(QLatin1String(" -> "));
        if (arrow > 0 && !line.contains(QLatin1String("(stopped")) && !line.contains(QLatin1String("(failed")))
            QVERIFY2(QFileInfo::exists(line.mid(arrow + 4).trimmed()), qPrintable(line));
    }
    // After a stop the window is ready for another export without being opened again.
    QVERIFY(named<QPushButton>(window, QStringLiteral("Export"))->isEnabled());
    QVERIFY(!stop->isEnabled());
}

void TestWindow::folderItCannotWrite_data()
{
    // {dir} and {backup} stand for folders that don't exist while the rows are built; the test
    // puts in the real paths.
    QTest::addColumn<QString>("target");
    // "a file" is a regular file, so no folder can be made below it.
    QTest::newRow("below a file") << "{dir}/a file/export";
    QTest::newRow("inside the backup") << "{backup}/export";
    // On Linux not even root can make a folder here, so the row does not depend on who runs the
    // tests.
    QTest::newRow("in the kernel's folder") << "/proc/pdexport-export";
}

// Status says why; no dialog waits for the person, nothing is made, the window can go on.
void TestWindow::folderItCannotWrite()
{
    QFETCH(QString, target);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    BackupFixtures::fillSmall(made);
    QVERIFY(testsupport::writeAll(dir.filePath(QStringLiteral("a file")), "text\n"));
    // replace() changes target in place; it is this run's own copy, fetched from the row.
    target.replace(QLatin1String("{dir}"), dir.path()).replace(QLatin1String("{backup}"), made.folder());
    // Taken after all the preparation, for the whole temporary folder with the backup in it. The
    // comparison near the end therefore covers what the window did and what the tool did.
    const auto before = SyntheticBackup::hashes(dir.path());

    MainWindow window;
    window.show();
    window.openPath(made.folder());
    typeInto(named<QLineEdit>(window, QStringLiteral("Export to")), target);
    QTest::mouseClick(named<QPushButton>(window, QStringLiteral("Export")), Qt::LeftButton);
    // Works whether the folder is refused at the click or only once the export has begun, since
    // the wait returns at once when nothing runs.
    QVERIFY(waitUntilDone(window));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    const QString status = statusOf(window);
    QVERIFY2(status.endsWith(QStringLiteral("\nNothing was written.")), qPrintable(status));
    // The reason in the words the tool gives for the same folder.
    const testsupport::ToolRun run = testsupport::runTool({QStringLiteral("backup"), QStringLiteral("export"), made.folder(),
                                                           target, QStringLiteral("--quiet")});
    // The tool ends with 2 for a folder it refuses, against 1 for a filter that keeps nothing, as
    // in filterKeepingNothing().
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.startsWith("pdexport: "));
    // "pdexport: " is 10 characters long, so mid(10) leaves the bare reason, and trimmed() drops
    // the line break at its end. The window shows that same sentence as its first line.
    QCOMPARE(status.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(run.err.mid(10)).trimmed());
    QVERIFY2(status.contains(QFileInfo(target).path()) || status.contains(target), qPrintable(status));
    QCOMPARE(SyntheticBackup::hashes(dir.path()), before);
    // Needed beside the hashes, because the target in /proc lies outside the folder they cover.
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!named<QPushButton>(window, QStringLiteral("Open"))->isEnabled());
    QVERIFY(named<QPushButton>(window, QStringLiteral("Export"))->isEnabled());
}

void TestWindow::refusedDevice_data()
{
    // fault selects the damage the test does to a sound backup. state is the remark expected in
    // the device's row and at the end of Status.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("state");
    QTest::newRow("not a backup") << "no index" << "not an iPhone backup (it holds no Manifest.db)";
    QTest::newRow("unfinished") << "unfinished"
                                << "the backup did not finish (Status.plist says \"uploading\"); make the backup again";
    QTest::newRow("iOS 9") << "old" << "a backup made by iOS 9 or earlier (Manifest.mbdb); pdexport reads backups of "
                                       "iOS 10 or later";
}

// A refused device is listed with its reason; choosing it says why in Status and exports nothing.
void TestWindow::refusedDevice()
{
    QFETCH(QString, fault);
    QFETCH(QString, state);
    QTemporaryDir dir;
    SyntheticBackup good(dir.path());
    // The damaged device is second by name, next to a good one, so listing the parent folder shows
    // that one refusal doesn't hide the other device.
    SyntheticBackup bad(dir.path(), fault == QLatin1String("old") ? QStringLiteral("9.3.5") : QStringLiteral("17.2"),
                        QLatin1String(kSecondId));
    BackupFixtures::fillSmall(bad);
    if (fault == QLatin1String("no index")) {
        QVERIFY(QFile::remove(QDir(bad.folder()).filePath(QStringLiteral("Manifest.db"))));
        // A name that merely begins like the old index. It must not be taken for Manifest.mbdb, so
        // the reason stays "not an iPhone backup" and not "iOS 9 or earlier".
        QVERIFY(testsupport::writeAll(QDir(bad.folder()).filePath(QStringLiteral("Manifest.mbdb.txt")), "x"));
    } else if (fault == QLatin1String("unfinished")) {
        bad.writePlist(QStringLiteral("Status.plist"), {{QStringLiteral("SnapshotState"), QStringLiteral("uploading")}}, false);
    } else if (fault == QLatin1String("old")) {
        // One rename does both parts of this fault: the new index is gone and a file with the old
        // index's name is there.
        QVERIFY(QFile::rename(QDir(bad.folder()).filePath(QStringLiteral("Manifest.db")),
                              QDir(bad.folder()).filePath(QStringLiteral("Manifest.mbdb"))));
    }
    MainWindow window;
    window.show();
    // The folder without an index is opened directly, the other two through their parent.
    const QString path = fault == QLatin1String("no index") ? bad.folder() : dir.path();
    window.openPath(path);
    QTreeWidget *devices = named<QTreeWidget>(window, QStringLiteral("Devices"));
    // The damaged device is the last row in either case: the only one, or the one sorted after the
    // good device.
    QTreeWidgetItem *row = devices->topLevelItem(devices->topLevelItemCount() - 1);
    QVERIFY2(row->text(3).startsWith(state), qPrintable(row->text(3)));
    // Named by its folder where it is no backup, else by its device.
    QCOMPARE(row->text(0), fault == QLatin1String("no index") ? QFileInfo(bad.folder()).fileName() : QStringLiteral("Ann's iPhone"));
    devices->setCurrentItem(row);
    QVERIFY(statusOf(window).startsWith(QDir::toNativeSeparators(bad.folder()) + QStringLiteral(": ")));
    QVERIFY(statusOf(window).endsWith(state));
    // With a folder filled in, Export can be grey only because of the device and not for want of a
    // target.
    typeInto(named<QLineEdit>(window, QStringLiteral("Export to")), dir.filePath(QStringLiteral("out")));
    QVERIFY(!named<QPushButton>(window, QStringLiteral("Export"))->isEnabled());
    // Enter in the list is another way a person might try to start; it must do no more than the
    // grey button.
    QTest::keyClick(devices, Qt::Key_Return);
    QVERIFY(!window.isExporting());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
    for (const QCheckBox *box : named<QGroupBox>(window, QStringLiteral("Kinds"))->findChildren<QCheckBox *>())
        QVERIFY(!box->isEnabled());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestWindow::encryptedDevice_data()
{
    // Passwords typed in turn. When the list is used up and the dialog still asks, the person
    // cancels, so an empty list means cancelling at once.
    QTest::addColumn<QStringList>("attempts");
    QTest::newRow("wrong, then right") << QStringList{"horse", "correct horse"};
    QTest::newRow("cancelled") << QStringList();
}

// Listed under its name and marked; chosen, it asks for the password until it opens (and then
// exports what the tool exports with that password) or the person cancels.
void TestWindow::encryptedDevice()
{
    QFETCH(QStringList, attempts);
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    BackupFixtures::fillSmall(made);
    // The tool exports the backup as it was before it was encrypted.
    QTemporaryDir plainDir;
    // A second backup with the same contents, left unencrypted, because encrypt() changes the
    // first one in its own folder.
    SyntheticBackup plain(plainDir.path());
    BackupFixtures::fillSmall(plain);
    BackupEncryptor encryptor;
    QVERIFY2(encryptor.encrypt(made.folder()), qPrintable(encryptor.error()));

    MainWindow window;
    window.show();
    QString problemSeen;
    QString statusSeen;
    int tried = 0;
    QTimer person;
    answerPasswords(person, &window, [&](PasswordDialog &dialog, bool waiting) {
        // OK is grey while a password is being checked; such ticks are skipped, so no attempt is
        // typed into a busy dialog.
        if (!waiting)
            return;
        QLabel *problem = named<QLabel>(dialog, QStringLiteral("Password problem"));
        // Reached on the first waiting tick after an attempt has failed. Both texts are taken
        // once, before the next attempt is typed. For wrong then right: tried is 0 on the first
        // entry, 1 here, and 2 when the dialog closes.
        if (tried > 0 && problemSeen.isEmpty()) {
            problemSeen = problem->text();
            statusSeen = statusOf(window);
        }
        // Also ends the test if the last password is refused against expectation; without it the
        // dialog would stay up forever.
        if (tried == attempts.size()) {
            QTest::mouseClick(named<QPushButton>(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
            return;
        }
        QLineEdit *field = named<QLineEdit>(dialog, QStringLiteral("Backup password"));
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        // keyClicks() adds to what is there, so each attempt relies on the field having been
        // emptied after the last one. tried is raised before OK is clicked, so a tick during that
        // click already sees the new count.
        QTest::keyClicks(field, attempts.at(tried++));
        QTest::mouseClick(named<QPushButton>(dialog, QStringLiteral("OK")), Qt::LeftButton);
    });
    // Returns when the dialog is finished with, opened or cancelled, so the results can be checked
    // right after.
    window.openPath(made.folder());
    person.stop();
    QTreeWidget *devices = named<QTreeWidget>(window, QStringLiteral("Devices"));
    QCOMPARE(devices->topLevelItem(0)->text(0), QStringLiteral("Ann's iPhone"));
    // The mark describes the backup on disk, so it stays after the right password has opened it.
    QCOMPARE(devices->topLevelItem(0)->text(3), QStringLiteral("encrypted"));
    QCOMPARE(tried, attempts.size());
    QGroupBox *kinds = named<QGroupBox>(window, QStringLiteral("Kinds"));
    if (attempts.isEmpty()) {
        QVERIFY2(statusOf(window).endsWith(QStringLiteral("this backup is encrypted; open it with its password (or turn off "
                                                          "\"Encrypt local backup\" in Finder, iTunes or Apple Devices, then "
                                                          "back up again)")),
                 qPrintable(statusOf(window)));
        QVERIFY(!named<QCheckBox>(*kinds, QStringLiteral("contacts"))->isEnabled());
        QVERIFY(!named<QPushButton>(window, QStringLiteral("Export"))->isEnabled());
        return;
    }
    // The problem was shown in the dialog and in the window behind it at the same time; both were
    // read while the dialog was up.
    QCOMPARE(problemSeen, QStringLiteral("wrong password for this backup"));
    QCOMPARE(statusSeen, QStringLiteral("wrong password for this backup"));
    QCOMPARE(named<QCheckBox>(*kinds, QStringLiteral("messages"))->text(), QStringLiteral("messages (5)"));

    const QString windowOut = dir.filePath(QStringLiteral("window"));
    const QString toolOut = dir.filePath(QStringLiteral("tool"));
    typeInto(named<QLineEdit>(window, QStringLiteral("Export to")), windowOut);
    QTest::mouseClick(named<QPushButton>(window, QStringLiteral("Export")), Qt::LeftButton);
    QVERIFY(waitUntilDone(window));
    const testsupport::ToolRun run = testsupport::runTool({QStringLiteral("backup"), QStringLiteral("export"), plain.folder(),
                                                           toolOut, QStringLiteral("--quiet")});
    QVERIFY2(run.exitCode == 0, run.out + run.err);
    const QMap<QString, QByteArray> fromWindow = contentsOf(windowOut);
    QVERIFY(fromWindow.contains(QStringLiteral("phone/phone.json")));
    QCOMPARE(fromWindow, contentsOf(toolOut));
    // The password lives in memory only: the settings never hold it.
    QSettings().sync();
    QVERIFY(!testsupport::readAll(QSettings().fileName()).contains("horse"));
}

// Cancel while the key is derived: the dialog goes at once, the window answers, and the backup
// stays closed when the derivation ends.
void TestWindow::cancelWhilePasswordIsChecked()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    BackupFixtures::fillSmall(made);
    BackupEncryptor::Options slow;
    // So many iterations make the derivation last longer than several ticks of the 20 ms timer, so
    // that one of them finds the dialog while it is checking.
    slow.passwordIterations = 3000000;
    BackupEncryptor encryptor(slow);
    QVERIFY2(encryptor.encrypt(made.folder()), qPrintable(encryptor.error()));

    MainWindow window;
    window.show();
    bool cancelled = false;
    QTimer person;
    answerPasswords(person, &window, [&](PasswordDialog &dialog, bool waiting) {
        // The right password is typed, so the cancel alone can be why the backup stays closed.
        if (waiting) {
            QTest::keyClicks(named<QLineEdit>(dialog, QStringLiteral("Backup password")), QStringLiteral("correct horse"));
            QTest::mouseClick(named<QPushButton>(dialog, QStringLiteral("OK")), Qt::LeftButton);
            return;
        }
        QTest::mouseClick(named<QPushButton>(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
        cancelled = true;
    });
    window.openPath(made.folder());
    person.stop();
    // Shows that the dialog was met during a check. Without this the test could pass after the
    // derivation had simply run its course.
    QVERIFY(cancelled);
    QVERIFY(statusOf(window).contains(QStringLiteral("this backup is encrypted; open it with its password")));
    QVERIFY(!named<QPushButton>(window, QStringLiteral("Export"))->isEnabled());
    // The derivation ends on its own; the window stays as the person left it.
    QTest::qWait(200);
    QVERIFY(!named<QCheckBox>(window, QStringLiteral("contacts"))->isEnabled());
}

// A phone-data file the tool read from a backup opens as one device with the backup's counts,
// and exports the same kinds' files as the backup's own export.
// The sample phone names its chats "chats"; the export takes them as the chats they are, and
// the window counts them so: 5 chats of 12, 4, 2, 3 and 1 messages.
void TestWindow::hostChatsCountAsWhatsapp()
{
    MainWindow window;
    // The macro has to be a string literal from the build, as it is joined with the path at
    // compile time.
    window.openPath(QStringLiteral(PDEXPORT_SOURCE_DIR "/app/demo/phone.json"));
    QGroupBox *kinds = named<QGroupBox>(window, QStringLiteral("Kinds"));
    // The label counts messages, not chats: 12 + 4 + 2 + 3 + 1 = 22. The check is repeated for up
    // to 20 seconds because the file is read in the background.
    QTRY_COMPARE_WITH_TIMEOUT(named<QCheckBox>(*kinds, QStringLiteral("whatsapp"))->text(),
                              QStringLiteral("whatsapp (22)"), 20000);
    QVERIFY(named<QCheckBox>(*kinds, QStringLiteral("whatsapp"))->isEnabled());
}

void TestWindow::phoneDataFile()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    BackupFixtures::fillSmall(made);
    const QString data = dir.filePath(QStringLiteral("ann/phone.json"));
    // The tool makes the phone-data file from the backup, so both exports below go back to the
    // same records.
    const testsupport::ToolRun read = testsupport::runTool({QStringLiteral("backup"), QStringLiteral("read"), made.folder(),
                                                            QStringLiteral("-o"), data, QStringLiteral("--quiet")});
    QVERIFY2(read.exitCode == 0, read.out + read.err);

    MainWindow window;
    window.show();
    window.openPath(data);
    QTreeWidget *devices = named<QTreeWidget>(window, QStringLiteral("Devices"));
    // The row is named after the file, "phone" for phone.json, and its second column says "phone
    // data" in place of an iOS version.
    QCOMPARE(rowTexts(*devices, 0), QStringList{"phone"});
    QCOMPARE(rowTexts(*devices, 1), QStringList{"phone data"});
    QGroupBox *kinds = named<QGroupBox>(window, QStringLiteral("Kinds"));
    // The file is read on a thread; the counts come when it is read.
    QTRY_COMPARE_WITH_TIMEOUT(named<QCheckBox>(*kinds, QStringLiteral("contacts"))->text(), QStringLiteral("contacts (2)"),
                              20000);
    QCOMPARE(named<QCheckBox>(*kinds, QStringLiteral("messages"))->text(), QStringLiteral("messages (5)"));
    QCOMPARE(named<QCheckBox>(*kinds, QStringLiteral("calls"))->text(), QStringLiteral("calls (2)"));
    QVERIFY(!named<QCheckBox>(*kinds, QStringLiteral("notes"))->isEnabled());

    const QString windowOut = dir.filePath(QStringLiteral("window"));
    const QString toolOut = dir.filePath(QStringLiteral("tool"));
    typeInto(named<QLineEdit>(window, QStringLiteral("Export to")), windowOut);
    QTest::mouseClick(named<QPushButton>(window, QStringLiteral("Export")), Qt::LeftButton);
    QVERIFY(waitUntilDone(window));
    const QString status = statusOf(window);
    QVERIFY2(status.contains(QStringLiteral("Done: every result was written.")), qPrintable(status));
    const testsupport::ToolRun run = testsupport::runTool({QStringLiteral("backup"), QStringLiteral("export"), made.folder(),
                                                           toolOut, QStringLiteral("--quiet")});
    QVERIFY2(run.exitCode == 0, run.out + run.err);
    // The file does not name the phone, so its record sets are "iPhone's"; the rest is alike.
    const QMap<QString, QByteArray> fromWindow = contentsOf(windowOut);
    QMap<QString, QByteArray> fromTool;
    const QMap<QString, QByteArray> toolFiles = contentsOf(toolOut);
    // The tool's paths are rewritten to the name the window uses, so that the two key lists can
    // match. The key is copied first, since replace() changes the string it is called on.
    for (auto it = toolFiles.constBegin(); it != toolFiles.constEnd(); ++it)
        fromTool.insert(QString(it.key()).replace(QStringLiteral("Ann's iPhone's"), QStringLiteral("iPhone's")), it.value());
    QCOMPARE(fromWindow.keys(), fromTool.keys());
    // Paths are compared for the whole export, bytes for these four files. contains() comes first
    // because value() gives empty bytes for a missing key, and two missing files would count as
    // equal.
    for (const char *same : {"contacts/contacts.csv", "contacts/contacts.vcf", "messages/csv/messages.csv",
                             "messages/txt/messages.txt"})
        QVERIFY2(fromWindow.contains(QLatin1String(same)) && fromWindow.value(QLatin1String(same)) == fromTool.value(QLatin1String(same)),
                 same);
}

// A file that is not phone data: Status names the file and the problem, and nothing can be exported.
void TestWindow::brokenPhoneDataFile()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("phone.json"));
    // Valid JSON with a number where a name belongs, so the file parses and fails on its contents;
    // the message has to point to the entry, contacts[0].
    QVERIFY(testsupport::writeAll(data, "{\"contacts\": [{\"firstName\": 7}]}"));
    MainWindow window;
    window.show();
    window.openPath(data);
    // Repeated until it holds, because the file is read in the background and the message comes
    // after openPath() has returned.
    QTRY_VERIFY(statusOf(window).startsWith(data + QStringLiteral(": ")));
    QVERIFY2(statusOf(window).contains(QStringLiteral("contacts[0]")), qPrintable(statusOf(window)));
    typeInto(named<QLineEdit>(window, QStringLiteral("Export to")), dir.filePath(QStringLiteral("out")));
    QVERIFY(!named<QPushButton>(window, QStringLiteral("Export"))->isEnabled());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// Tab goes through every part a person can use, top to bottom, skipping what is greyed out.
void TestWindow::tabWalksTheWindow()
{
    Opened opened;
    // QApplication::focusWidget() is null unless a window of the program is active, and the loop
    // below uses it at each step.
    QVERIFY(QTest::qWaitForWindowActive(&opened.window));
    QTemporaryDir &dir = opened.dir;
    MainWindow &window = opened.window;
    // Export is grey without a folder and Tab would pass over it; the walk expects to stop there.
    typeInto(named<QLineEdit>(window, QStringLiteral("Export to")), dir.filePath(QStringLiteral("out")));
    QTreeWidget *devices = named<QTreeWidget>(window, QStringLiteral("Devices"));
    devices->setFocus();
    QStringList walked;
    // There are 16 stops, and two more steps show that Tab goes from Status round to Devices again
    // and is not swallowed by the text pane.
    for (int i = 0; i < 18; ++i) {
        walked << QApplication::focusWidget()->accessibleName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Stop and Open are grey before an export; notes and chats are not in this backup.
    const QStringList wanted{"Devices", "Open…", "contacts", "messages", "calls", "calendar", "bookmarks",
                             "From", "From calendar", "Until", "Until calendar", "Conversations", "Export to",
                             "Choose…", "Export", "Status", "Devices", "Open…"};
    QCOMPARE(walked, wanted);
}

// A conversation filter that matches no one: Status says so as the tool does, and no folder is made.
void TestWindow::filterKeepingNothing()
{
    Opened opened;
    QVERIFY(QTest::qWaitForWindowActive(&opened.window));
    const QString out = opened.dir.filePath(QStringLiteral("out"));
    QTemporaryDir &dir = opened.dir;
    SyntheticBackup &made = opened.made;
    MainWindow &window = opened.window;
    // Leaves messages as the one kind checked, the counterpart of "--only messages" for the tool
    // below.
    for (const char *kind : {"contacts", "calls", "calendar", "bookmarks"})
        named<QCheckBox>(window, QLatin1String(kind))->setChecked(false);
    QTest::keyClicks(named<QLineEdit>(window, QStringLiteral("Conversations")), QStringLiteral("Zed"));
    typeInto(named<QLineEdit>(window, QStringLiteral("Export to")), out);
    // Key_Enter is the one on the number pad; stopDuringLongExport() uses Key_Return. Both have to
    // start an export from this field.
    QTest::keyClick(named<QLineEdit>(window, QStringLiteral("Export to")), Qt::Key_Enter);
    QVERIFY(waitUntilDone(window));
    const testsupport::ToolRun run = testsupport::runTool({QStringLiteral("backup"), QStringLiteral("export"), made.folder(),
                                                           dir.filePath(QStringLiteral("tool")), QStringLiteral("--quiet"),
                                                           QStringLiteral("--only"), QStringLiteral("messages"),
                                                           QStringLiteral("--conversation"), QStringLiteral("Zed")});
    // Exit code 1 means that nothing matched, while a refused folder gives 2.
    QCOMPARE(run.exitCode, 1);
    // Status holds the tool's sentence and nothing else. mid(10) cuts the "pdexport: " in front,
    // as in folderItCannotWrite().
    QCOMPARE(statusOf(window), QString::fromUtf8(run.err.mid(10)).trimmed());
    QVERIFY(statusOf(window).contains(QStringLiteral("Zed")));
    QVERIFY(!QFileInfo::exists(out));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("tool"))));
}

void TestWindow::badDateSaysSo()
{
    Opened opened;
    QTemporaryDir &dir = opened.dir;
    MainWindow &window = opened.window;
    // A date in another order is refused with a message, not reinterpreted.
    QTest::keyClicks(named<QLineEdit>(window, QStringLiteral("From")), QStringLiteral("3/14/2023"));
    typeInto(named<QLineEdit>(window, QStringLiteral("Export to")), dir.filePath(QStringLiteral("out")));
    QTest::mouseClick(named<QPushButton>(window, QStringLiteral("Export")), Qt::LeftButton);
    // Checked directly after the click, with no wait: the date is looked at before any export
    // starts.
    QVERIFY(!window.isExporting());
    QCOMPARE(statusOf(window), QStringLiteral("From needs a date as yyyy-MM-dd, not \"3/14/2023\""));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
}

// A second window finds the folder exported to and the backups opened before.
void TestWindow::remembersFolders()
{
    QTemporaryDir dir;
    SyntheticBackup made(dir.path());
    BackupFixtures::fillSmall(made);
    const QString out = dir.filePath(QStringLiteral("out"));
    {
        // The inner scope destroys this window before the next is made, so what the second one
        // knows can only have come from the settings.
        MainWindow window;
        window.show();
        window.openPath(dir.path());
        typeInto(named<QLineEdit>(window, QStringLiteral("Export to")), out);
        QTest::mouseClick(named<QPushButton>(window, QStringLiteral("Export")), Qt::LeftButton);
        QVERIFY(window.isExporting());
        QVERIFY(waitUntilDone(window));
    }
    MainWindow again;
    QCOMPARE(named<QLineEdit>(again, QStringLiteral("Export to"))->text(), out);
    // One entry exactly: the folder that was opened, not the device folder found inside it.
    QCOMPARE(QSettings().value(QStringLiteral("recentFolders")).toStringList(), QStringList{dir.path()});
    // Without a backup folder of the platform's, the last folder opened is listed.
    again.openDefaultFolders();
    // Nothing was passed to openPath() here; the row comes from the remembered folder.
    QCOMPARE(named<QTreeWidget>(again, QStringLiteral("Devices"))->topLevelItemCount(), 1);
}

void TestWindow::passwordDialog()
{
    // The dialog is driven without being shown, so no modal loop starts and no timer is needed.
    PasswordDialog dialog(QStringLiteral("Ann's iPhone"));
    QLineEdit *field = named<QLineEdit>(dialog, QStringLiteral("Backup password"));
    QVERIFY(field);
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QVERIFY(named<QPushButton>(dialog, QStringLiteral("OK")));
    QVERIFY(named<QPushButton>(dialog, QStringLiteral("Cancel")));
    QTest::keyClicks(field, QStringLiteral("secret"));
    QCOMPARE(dialog.password(), QStringLiteral("secret"));
    dialog.setProblem(QStringLiteral("wrong password for this backup"));
    QCOMPARE(named<QLabel>(dialog, QStringLiteral("Password problem"))->text(),
             QStringLiteral("wrong password for this backup"));
    // Setting a problem also empties the field, so the next password is typed from the start and
    // not added to the wrong one.
    QCOMPARE(dialog.password(), QString());
}

void TestWindow::defaultFolders_data()
{
    // The platform goes through the table as an int and is cast back to the enum in the test.
    QTest::addColumn<int>("platform");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QStringList>("folders");
    QTest::newRow("macOS") << int(DeviceScan::MacOs) << QStringList{"HOME=/Users/ann"}
                           << QStringList{"/Users/ann/Library/Application Support/MobileSync/Backup"};
    // The variables hold backslashes and the folders come back with forward slashes, Qt's own form
    // for paths. The folder under APPDATA is listed before the one under USERPROFILE.
    QTest::newRow("Windows") << int(DeviceScan::Windows)
                             << QStringList{"APPDATA=C:\\Users\\ann\\AppData\\Roaming", "USERPROFILE=C:\\Users\\ann"}
                             << QStringList{"C:/Users/ann/AppData/Roaming/Apple Computer/MobileSync/Backup",
                                            "C:/Users/ann/Apple/MobileSync/Backup"};
    // A variable that isn't set drops its folder from the list; it does not give a path with an
    // empty start.
    QTest::newRow("Windows without a profile") << int(DeviceScan::Windows) << QStringList{"APPDATA=D:\\Roaming"}
                                               << QStringList{"D:/Roaming/Apple Computer/MobileSync/Backup"};
    // An empty list is the right answer here, even with HOME set: there is no default folder to
    // look in.
    QTest::newRow("Linux") << int(DeviceScan::Other) << QStringList{"HOME=/home/ann"} << QStringList();
}

void TestWindow::defaultFolders()
{
    QFETCH(int, platform);
    QFETCH(QStringList, environment);
    QFETCH(QStringList, folders);
    // Starts empty, not with the variables of the running process, so the rules of each platform
    // can be tested on any machine.
    QProcessEnvironment given;
    // Splits at the first '=': "HOME=/home/ann" gives "HOME" and "/home/ann". The second section()
    // runs to the end, so a value could itself contain '='.
    for (const QString &pair : environment)
        given.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    QCOMPARE(DeviceScan::defaultFolders(DeviceScan::Platform(platform), given), folders);
}

// Supplies main() with a QApplication, which widgets need. The moc file is included at the end
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
