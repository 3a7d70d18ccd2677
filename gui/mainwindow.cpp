/*
 * Takes a backup or phone-data file from the device list to an exported folder. openPath() and
 * openDefaultFolders() fill m_entries and the list; selecting a row runs chooseDevice(), which
 * ends with a source in m_backup or m_contents, or with none, and showKinds() sets the tick boxes
 * to match. startExport() turns boxes and filters into options for m_runner, whose signals drive
 * the bar and the final report. The runner reads the source by reference, so the inputs are locked
 * during a run. updateActions() derives the buttons' state from all of this.
 */
#include "mainwindow.h"

#include "backupopener.h"
#include "datefield.h"
#include "exportreport.h"
#include "exportrunner.h"
#include "passworddialog.h"

#include "backup/backupcontents.h"
#include "backup/backupreader.h"
#include "backup/iosbackup.h"
#include "backup/secretbytes.h"
#include "job/phonedata.h"
#include "job/phonedataloader.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

// The settings keys; the password is never among them.
const QString kRecentKey = QStringLiteral("recentFolders");
const QString kExportKey = QStringLiteral("exportFolder");
constexpr int kRecentCount = 8;
// The bar counts in thousandths, since the export's totals outgrow an int.
constexpr int kBarSteps = 1000;

// The order of the list's columns, which the header labels must follow; ColumnCount stays last,
// since its value is the number of columns.
enum Column { NameColumn, VersionColumn, DateColumn, StateColumn, ColumnCount };

QString orUnknown(const QString &text)
{
    return text.isEmpty() ? MainWindow::tr("unknown") : text;
}

// The C locale keeps the form the same whatever the person's language is; the time is shown in the
// computer's own zone.
QString localDate(const QDateTime &utc)
{
    return utc.isValid() ? QLocale::c().toString(utc.toLocalTime(), QStringLiteral("yyyy-MM-dd hh:mm"))
                         : MainWindow::tr("unknown");
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_runner(new ExportRunner(this))
{
    setWindowTitle(tr("pdexport"));
    // The widgets come first: the menus attach to m_openSource, and the calls below use the fields
    // made here.
    buildWidgets();
    buildMenus();
    connect(m_runner, &ExportRunner::progressed, this, &MainWindow::exportProgressed);
    connect(m_runner, &ExportRunner::finished, this, &MainWindow::exportFinished);
    m_folder->setText(QSettings().value(kExportKey).toString());
    showKinds({}, tr("Choose a device first"));
    updateActions();
    resize(QSize(920, 680));
}

// m_runner is a child object, which QObject destroys only after this class's members are gone; its
// own destructor would stop the export too late for m_backup.
MainWindow::~MainWindow()
{
    // The export reads the backup; it ends before the backup goes.
    m_runner->stop();
    m_runner->wait();
}

void MainWindow::buildWidgets()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);

    // Each mnemonic letter is used once, the menus' F and H included.
    auto *devicesRow = new QHBoxLayout;
    auto *devicesLabel = new QLabel(tr("&Devices"), central);
    m_openSource = new QPushButton(tr("&Open…"), central);
    m_openSource->setAccessibleName(tr("Open…"));
    m_openSource->setToolTip(tr("Open a backup folder, a folder of backups or a phone-data file"));
    devicesRow->addWidget(devicesLabel);
    devicesRow->addStretch(1);
    devicesRow->addWidget(m_openSource);
    layout->addLayout(devicesRow);

    m_devices = new QTreeWidget(central);
    m_devices->setAccessibleName(tr("Devices"));
    m_devices->setColumnCount(ColumnCount);
    m_devices->setHeaderLabels({tr("Device"), tr("iOS"), tr("Backed up"), tr("State")});
    m_devices->setRootIsDecorated(false);
    m_devices->setUniformRowHeights(true);
    m_devices->setAllColumnsShowFocus(true);
    m_devices->header()->setStretchLastSection(true);
    m_devices->setMinimumHeight(110);
    devicesLabel->setBuddy(m_devices);
    // The signal also comes from setCurrentItem(), so filling the list opens the row that
    // addEntries() selects.
    connect(m_devices, &QTreeWidget::currentItemChanged, this, &MainWindow::chooseDevice);
    layout->addWidget(m_devices, 2);

    auto *choices = new QHBoxLayout;
    m_kindsBox = new QGroupBox(tr("Kinds"), central);
    m_kindsBox->setAccessibleName(tr("Kinds"));
    auto *kindsGrid = new QGridLayout(m_kindsBox);
    const QStringList kinds = BackupReader::kindNames();
    for (int i = 0; i < kinds.size(); ++i) {
        auto *box = new QCheckBox(kinds.at(i), m_kindsBox);
        box->setAccessibleName(kinds.at(i));
        box->setChecked(true);
        // Connected after the first tick, because updateActions() needs buttons that have not been
        // built yet.
        connect(box, &QCheckBox::toggled, this, &MainWindow::updateActions);
        m_kinds.insert(kinds.at(i), box);
        // Four boxes to a column, filled downwards: the sixth kind, with i = 5, lands in row 1 of
        // column 1, counted from 0.
        kindsGrid->addWidget(box, i % 4, i / 4);
    }
    choices->addWidget(m_kindsBox, 1);

    auto *filters = new QGroupBox(tr("Filters"), central);
    auto *form = new QFormLayout(filters);
    m_from = new DateField(tr("From"), filters);
    m_until = new DateField(tr("Until"), filters);
    m_conversations = new QLineEdit(filters);
    m_conversations->setAccessibleName(tr("Conversations"));
    m_conversations->setPlaceholderText(tr("names or numbers, separated by commas"));
    m_conversations->setClearButtonEnabled(true);
    m_from->edit()->setToolTip(tr("Messages, calls and visits from this day on; empty: no limit"));
    m_until->edit()->setToolTip(tr("Messages, calls and visits up to and including this day; empty: no limit"));
    m_conversations->setToolTip(tr("Only conversations and chats one of whose names or addresses holds one of these"));
    form->addRow(tr("F&rom:"), m_from);
    form->addRow(tr("&Until:"), m_until);
    form->addRow(tr("&Conversations:"), m_conversations);
    choices->addWidget(filters, 1);
    layout->addLayout(choices);

    auto *folderRow = new QHBoxLayout;
    auto *folderLabel = new QLabel(tr("Export &to:"), central);
    m_folder = new QLineEdit(central);
    m_folder->setAccessibleName(tr("Export to"));
    m_folder->setPlaceholderText(tr("a folder for the exported files"));
    folderLabel->setBuddy(m_folder);
    connect(m_folder, &QLineEdit::textChanged, this, &MainWindow::updateActions);
    m_chooseFolder = new QPushButton(tr("Choos&e…"), central);
    m_chooseFolder->setAccessibleName(tr("Choose…"));
    connect(m_chooseFolder, &QPushButton::clicked, this, &MainWindow::chooseFolder);
    folderRow->addWidget(folderLabel);
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_chooseFolder);
    layout->addLayout(folderRow);

    auto *runRow = new QHBoxLayout;
    m_export = new QPushButton(tr("E&xport"), central);
    m_export->setAccessibleName(tr("Export"));
    m_export->setDefault(true);
    m_export->setToolTip(tr("Export the chosen kinds into the folder (Enter)"));
    connect(m_export, &QPushButton::clicked, this, &MainWindow::startExport);
    m_progress = new QProgressBar(central);
    m_progress->setAccessibleName(tr("Progress"));
    m_progress->setRange(0, kBarSteps);
    m_progress->setValue(0);
    m_progress->setTextVisible(true);
    // An empty format shows no percentage until an export sets one.
    m_progress->setFormat(QString());
    m_stop = new QPushButton(tr("&Stop"), central);
    m_stop->setAccessibleName(tr("Stop"));
    m_stop->setToolTip(tr("Stop the export; finished results are kept (Esc)"));
    connect(m_stop, &QPushButton::clicked, this, &MainWindow::stopExport);
    m_openResult = new QPushButton(tr("O&pen"), central);
    m_openResult->setAccessibleName(tr("Open"));
    m_openResult->setToolTip(tr("Open the export's start page"));
    connect(m_openResult, &QPushButton::clicked, this, &MainWindow::openStartPage);
    runRow->addWidget(m_export);
    runRow->addWidget(m_progress, 1);
    runRow->addWidget(m_stop);
    runRow->addWidget(m_openResult);
    layout->addLayout(runRow);

    m_status = new QPlainTextEdit(central);
    m_status->setAccessibleName(tr("Status"));
    m_status->setReadOnly(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_status->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_status->setMinimumHeight(120);
    m_status->setTabChangesFocus(true);
    layout->addWidget(m_status, 3);
    setCentralWidget(central);

    // Enter starts the export wherever the focus is; Esc stops it.
    // The keypad's Enter comes with the keypad modifier.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::KeypadModifier | Qt::Key_Enter)}) {
        auto *enter = new QShortcut(QKeySequence(key), this);
        connect(enter, &QShortcut::activated, this, [this]() {
            // The shortcut works apart from the button, so a disabled Export has to be respected
            // here.
            if (m_export->isEnabled())
                startExport();
        });
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Connected without a check, since stopExport() returns by itself when nothing is running.
    connect(escape, &QShortcut::activated, this, &MainWindow::stopExport);

    // Tab walks the window as it reads: top to bottom, the kinds column by column.
    setTabOrder(m_devices, m_openSource);
    QWidget *previous = m_openSource;
    for (const QString &kind : kinds) {
        setTabOrder(previous, m_kinds.value(kind));
        previous = m_kinds.value(kind);
    }
    for (QWidget *next : QList<QWidget *>{m_from->edit(), m_from->calendarButton(), m_until->edit(),
                                          m_until->calendarButton(), m_conversations, m_folder, m_chooseFolder,
                                          m_export, m_stop, m_openResult, m_status}) {
        // A call fixes just one pair, the second widget after the first, so the pairs are chained
        // through previous; a new widget belongs in the list at the place where Tab should reach
        // it.
        setTabOrder(previous, next);
        previous = next;
    }
}

void MainWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *open = file->addAction(tr("&Open…"), this, &MainWindow::chooseSource);
    open->setShortcut(QKeySequence::Open);
    QAction *openData = file->addAction(tr("Open &Phone-Data File…"), this, &MainWindow::choosePhoneData);
    m_recent = file->addMenu(tr("Open &Recent"));
    // Needs m_recent, which the line above has just created.
    fillRecent();
    // The button beside the devices offers the same: a folder, a file, or one opened before.
    auto *openMenu = new QMenu(m_openSource);
    openMenu->addAction(tr("&Backup Folder…"), this, &MainWindow::chooseSource);
    openMenu->addAction(openData->text(), this, &MainWindow::choosePhoneData);
    // The same menu object hangs in both places, so fillRecent() has one menu to rebuild.
    openMenu->addMenu(m_recent);
    m_openSource->setMenu(openMenu);
    file->addSeparator();
    // Goes through close(), so that closeEvent() ends a running export first.
    QAction *quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&About pdexport"), this, [this]() {
        QMessageBox::about(this, tr("About pdexport"),
                           tr("<p><b>pdexport</b> %1</p><p>Turns an iPhone backup into files other programs "
                              "open: contacts, messages, calls, calendars, bookmarks, notes and chats.</p>")
                               .arg(QStringLiteral(PDEXPORT_VERSION)));
    });
}

void MainWindow::openPath(const QString &path)
{
    // The export reads the device chosen; another is opened once it has ended.
    if (isExporting())
        return;
    // Made absolute and clean, so that /a/../b and /b are remembered as one entry.
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Tested before the list is cleared: a wrong path leaves the devices shown as they were.
    if (!QFileInfo::exists(folder)) {
        setStatus(tr("%1: no such folder").arg(QDir::toNativeSeparators(path)));
        return;
    }
    m_devices->clear();
    m_entries.clear();
    addEntries(DeviceScan::scan(folder));
    // Comes after addEntries(), which may wait in a password dialog, and happens even when the
    // scan refused the path.
    remember(folder);
}

// Looks in the platform's usual places first, then in the path opened last, and asks for a folder
// when both give nothing. Unlike openPath(), it leaves the recent list as it is.
void MainWindow::openDefaultFolders()
{
    if (isExporting())
        return;
    m_devices->clear();
    m_entries.clear();
    QList<DeviceScan::Entry> entries;
    for (const QString &folder : DeviceScan::defaultFolders(DeviceScan::currentPlatform(),
                                                            QProcessEnvironment::systemEnvironment())) {
        if (QFileInfo(folder).isDir()) {
            // deviceFolders() is used in place of scan(), which would add a refused row for a
            // default folder that holds no device.
            for (const QString &device : IosBackup::deviceFolders(folder))
                entries.append(DeviceScan::check(device));
        }
    }
    const QStringList recent = QSettings().value(kRecentKey).toStringList();
    // A phone-data file at the head of the recent list fails isDir(), so only a folder is reopened
    // at the start.
    if (entries.isEmpty() && !recent.isEmpty() && QFileInfo(recent.first()).isDir())
        entries = DeviceScan::scan(recent.first());
    if (entries.isEmpty()) {
        setStatus(tr("No backups were found where this computer keeps them. Use Open… to choose a backup folder."));
        return;
    }
    addEntries(entries);
}

bool MainWindow::isExporting() const
{
    return m_runner->isRunning();
}

// Adds a row for each entry and then selects one, which opens it. The first accepted entry is
// preferred, then the first encrypted one, then the top row: for refused, encrypted, accepted it
// selects the third. m_entries and the rows grow together, so callers clear both before they call.
void MainWindow::addEntries(const QList<DeviceScan::Entry> &entries)
{
    QTreeWidgetItem *first = nullptr;
    QTreeWidgetItem *locked = nullptr;
    for (const DeviceScan::Entry &entry : entries) {
        auto *item = new QTreeWidgetItem(m_devices);
        // A folder that is no backup has no device to name: its own name stands there.
        const bool noBackup = entry.refusal == IosBackup::NotABackup && !entry.phoneData;
        item->setText(NameColumn, noBackup ? QFileInfo(entry.device.folder).fileName() : orUnknown(entry.device.name));
        item->setText(VersionColumn, entry.phoneData ? tr("phone data")
                                                     : noBackup ? QString() : orUnknown(entry.device.iosVersion));
        item->setText(DateColumn, noBackup ? QString() : localDate(entry.device.date));
        // An encrypted backup is only marked: its password opens it. Other refusals say why.
        QString state;
        if (entry.isEncrypted())
            state = tr("encrypted");
        // A backup that is encrypted and also refused for another reason shows both, joined by a
        // semicolon; one that only lacks its password keeps the single word.
        if (!entry.isAccepted() && entry.refusal != IosBackup::Encrypted)
            state = state.isEmpty() ? DeviceScan::shortReason(entry)
                                    : tr("%1; %2").arg(state, DeviceScan::shortReason(entry));
        item->setText(StateColumn, state);
        // The whole reason goes into the tip, as the State column holds the short form without the
        // folder.
        const QString tip = entry.reason.isEmpty() ? QDir::toNativeSeparators(entry.device.folder) : entry.reason;
        for (int column = 0; column < ColumnCount; ++column)
            item->setToolTip(column, tip);
        // The row stores its index in m_entries, so this has to come before the append: the first
        // row gets 0.
        item->setData(NameColumn, Qt::UserRole, m_entries.size());
        m_entries.append(entry);
        if (!first && entry.isAccepted())
            first = item;
        if (!locked && entry.refusal == IosBackup::Encrypted)
            locked = item;
    }
    // The last column is left out because it stretches to the edge.
    for (int column = 0; column + 1 < ColumnCount; ++column)
        m_devices->resizeColumnToContents(column);
    if (!first)
        first = locked ? locked : m_devices->topLevelItem(0);
    // Runs chooseDevice() before it returns, so an encrypted backup holds the caller here until
    // its dialog closes.
    m_devices->setCurrentItem(first);
}

// Drops the previous source before opening the new one, so that at most one of m_backup and
// m_contents is set. When nothing can be opened both stay empty, the kinds show the reason and
// Export is disabled. A phone-data file is still being read when this returns.
void MainWindow::chooseDevice()
{
    // Numbers the selection, an emptied list included; a phone-data read that began under an older
    // number discards its result.
    ++m_choice;
    m_backup.reset();
    m_contents.reset();
    m_startPage.clear();
    QTreeWidgetItem *item = m_devices->currentItem();
    if (!item) {
        showKinds({}, tr("Choose a device first"));
        updateActions();
        return;
    }
    const DeviceScan::Entry entry = m_entries.at(item->data(NameColumn, Qt::UserRole).toInt());
    if (entry.phoneData) {
        openPhoneData(entry);
        updateActions();
        return;
    }
    // The scan has already put into words what to do with a file that lies in no backup, so it is
    // not opened as a folder.
    if (!entry.isAccepted() && entry.refusal == IosBackup::NotABackup && QFileInfo(entry.device.folder).isFile()) {
        showKinds({}, DeviceScan::shortReason(entry));
        setStatus(entry.reason);
        updateActions();
        return;
    }
    auto backup = std::make_unique<IosBackup>();
    // Opened again: the folder may have changed since it was listed.
    if (!backup->open(entry.device.folder) && backup->refusal() == IosBackup::Encrypted)
        backup = unlock(entry);
    else if (backup->refusal() != IosBackup::Accepted)
        setStatus(backup->errorString());
    // unlock() gives null when the dialog was cancelled or the opening was refused, hence the null
    // test before refusal() is asked.
    if (!backup || backup->refusal() != IosBackup::Accepted) {
        showKinds({}, DeviceScan::shortReason(entry));
        updateActions();
        return;
    }
    m_backup = std::move(backup);
    BackupReader reader(*m_backup);
    // One pass gives each kind's count and, for a kind the backup lacks, the reason.
    QMap<QString, qint64> counts;
    QMap<QString, QString> missing;
    const QMap<QString, BackupReader::KindCount> kinds = reader.kindCounts();
    // A kind goes into one of the two maps. showKinds() takes a kind absent from counts as
    // unavailable and looks up its reason in missing. A negative message count is shown as 0.
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it) {
        if (!it->missing.isEmpty())
            missing.insert(it.key(), it->missing);
        else
            // Conversations and chats are counted by their messages, as a person scrolls them.
            counts.insert(it.key(), it.key() == QLatin1String("messages") || it.key() == QLatin1String("whatsapp")
                                        ? qMax<qint64>(it->items, 0) : it->records);
    }
    showKinds(counts, QString(), missing);
    const IosBackup::Device &device = m_backup->device();
    setStatus(tr("%1 (%2, iOS %3), backed up %4.\nChoose the kinds and a folder, then Export.")
                  .arg(orUnknown(device.name), orUnknown(device.model), orUnknown(device.iosVersion),
                       localDate(device.date)));
    updateActions();
}

namespace {

// A phone-data file read into the records the export takes, with the counts of its kinds.
struct PhoneDataRead {
    // Shared and not unique, because QFuture hands out copies of its result.
    std::shared_ptr<BackupContents> contents;
    QMap<QString, qint64> counts;
    // Filled when contents is null.
    QString error;
};

// Runs on a pool thread and so touches nothing of the window: QtConcurrent::run() keeps its own
// copies of the arguments, and all that was found goes back in the return value.
PhoneDataRead readPhoneData(const QString &path, const QStringList &kinds)
{
    PhoneDataRead result;
    PhoneData data;
    PhoneDataLoader loader;
    if (!loader.load(path, data)) {
        result.error = loader.errorString();
        return result;
    }
    // The records move over to what the export takes.
    auto contents = std::make_shared<BackupContents>();
    data.handOver(*contents);
    // An empty list adds no count here; unless the loop below supplies one, showKinds() then shows
    // the kind as absent.
    if (!contents->contacts.isEmpty())
        result.counts.insert(QStringLiteral("contacts"), contents->contacts.size());
    if (!contents->sessions.isEmpty())
        result.counts.insert(QStringLiteral("messages"), BackupExport::itemCount(*contents, QStringLiteral("messages")));
    // Each kind's set as the export finds it, so a host's "chats" count as the chats it exports.
    for (const QString &kind : kinds) {
        // A null set leaves the kind without a count. insert() replaces, so a set found for
        // contacts or messages overrides the count made above.
        if (const PRData *set = BackupExport::recordSet(*contents, kind))
            result.counts.insert(kind, kind == QLatin1String("whatsapp") ? BackupExport::itemCount(*contents, kind)
                                                                        : set->count(PRData::AllRecords));
    }
    result.contents = std::move(contents);
    return result;
}

} // namespace

// Starts the read and returns at once, with the kinds disabled; the lambda sets m_contents on the
// window's thread when the read has ended. Until then startExport() has no source and does
// nothing.
void MainWindow::openPhoneData(const DeviceScan::Entry &entry)
{
    setStatus(tr("Reading %1 …").arg(QDir::toNativeSeparators(entry.device.folder)));
    showKinds({}, tr("The file is being read"));
    // Read on a thread: a phone's file can take seconds. A device chosen meanwhile wins.
    const int choice = m_choice;
    auto *watcher = new QFutureWatcher<PhoneDataRead>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, choice, entry]() {
        // Deleted later, because the watcher is still delivering the signal that runs this lambda.
        watcher->deleteLater();
        const PhoneDataRead read = watcher->result();
        // By now the kinds and Status belong to a newer selection, so an outdated result is
        // dropped without touching them.
        if (choice != m_choice || isExporting())
            return;
        if (!read.contents) {
            showKinds({}, tr("The file cannot be read"));
            setStatus(read.error);
        } else {
            m_contents = read.contents;
            showKinds(read.counts, QString());
            setStatus(tr("%1: a phone-data file, saved %2.\nChoose the kinds and a folder, then Export.")
                          .arg(QDir::toNativeSeparators(entry.device.folder), localDate(entry.device.date)));
        }
        updateActions();
    });
    // Set after the connection is made, so that a read which ends at once is still reported.
    watcher->setFuture(QtConcurrent::run(readPhoneData, entry.device.folder, BackupReader::kindNames()));
}

// Runs the password dialog with a BackupOpener behind it and returns the opened backup, or null. A
// wrong password leaves the dialog open for another try; success or any other refusal closes it.
// The lambdas refer to locals of this call, and the dialog is their context object, so those
// connections end with it.
std::unique_ptr<IosBackup> MainWindow::unlock(const DeviceScan::Entry &entry)
{
    std::unique_ptr<IosBackup> opened;
    PasswordDialog dialog(entry.device.name, this);
    // Owned by the window: a cancel while the key is derived leaves it to finish on its own.
    auto *opener = new BackupOpener(this);
    connect(&dialog, &PasswordDialog::passwordEntered, &dialog, [&]() {
        dialog.setBusy(true);
        setStatus(tr("Checking the password of %1 …").arg(orUnknown(entry.device.name)));
        opener->start(entry.device.folder, dialog.takePassword());
    });
    // Tells a refusal that closed the dialog from a cancel by the person. Both end in reject(),
    // but after a refusal Status already holds the opener's words and must keep them.
    bool refused = false;
    connect(opener, &BackupOpener::finished, &dialog, [&]() {
        dialog.setBusy(false);
        if (opener->refusal() == IosBackup::Accepted) {
            opened = opener->takeBackup();
            dialog.accept();
            return;
        }
        setStatus(opener->errorString());
        if (opener->refusal() == IosBackup::WrongPassword) {
            dialog.setProblem(opener->errorString());
        } else {
            refused = true;
            dialog.reject();
        }
    });
    setStatus(tr("The backup of %1 is encrypted; its password opens it.").arg(orUnknown(entry.device.name)));
    // Cancelled: the backup stays as listed, encrypted, and Status says how to open it.
    if (dialog.exec() != QDialog::Accepted && !opened && !refused)
        setStatus(entry.reason);
    // A cancelled opener outlives this call. It deletes itself after its own finished(), together
    // with a backup it may still have opened, since nobody takes that one.
    if (opener->isRunning()) {
        opener->cancel();
        connect(opener, &BackupOpener::finished, opener, &QObject::deleteLater);
    } else {
        opener->deleteLater();
    }
    return opened;
}

// Sets the boxes for the current source. The reason a kind is unavailable is looked for in order:
// why, which holds for all kinds, then a kind the reader does not support, then a kind without a
// count, worded by missing where it has an entry. An empty tip is what marks a kind as available,
// so a count of 0 still leaves it available.
void MainWindow::showKinds(const QMap<QString, qint64> &counts, const QString &why,
                           const QMap<QString, QString> &missing)
{
    for (auto it = m_kinds.constBegin(); it != m_kinds.constEnd(); ++it) {
        QCheckBox *box = it.value();
        const QString &kind = it.key();
        QString tip;
        if (!why.isEmpty())
            tip = why;
        else if (!BackupReader::isReadable(kind))
            tip = tr("not read by this version");
        else if (!counts.contains(kind))
            tip = missing.value(kind, tr("not in this backup"));
        const bool available = tip.isEmpty();
        // In an English locale 1234 messages read "messages (1,234)". The plain name stays the key
        // in m_kinds, so startExport() does not see the number.
        box->setText(available ? tr("%1 (%2)").arg(kind, QLocale().toString(counts.value(kind))) : kind);
        // A kind that cannot be exported shows unticked; each device starts with all it holds.
        box->setChecked(available);
        // Enabling sends no toggled signal, and the tick above was signalled with the old enabled
        // state, so callers run updateActions() afterwards.
        box->setEnabled(available);
        box->setToolTip(tip);
        box->setAccessibleDescription(tip);
    }
}

// Checks the kinds, then the dates, then the folder. The first problem ends the call with a word
// in Status, and for a field with the focus on it. The remembered folder, the bar and the runner
// are touched only after all checks have passed.
void MainWindow::startExport()
{
    if (isExporting() || (!m_backup && !m_contents))
        return;
    BackupExport::Options options;
    // Disabled kinds do not count against it: with 10 kinds of which 7 are enabled and ticked, it
    // stays true.
    bool every = true;
    for (auto it = m_kinds.constBegin(); it != m_kinds.constEnd(); ++it) {
        if (!it.value()->isEnabled())
            continue;
        if (it.value()->isChecked())
            options.kinds.append(it.key());
        else
            every = false;
    }
    // Must come before the list is cleared below, where empty stands for all kinds and no longer
    // for none.
    if (options.kinds.isEmpty()) {
        setStatus(tr("Choose at least one kind to export."));
        return;
    }
    // Every kind the backup holds is what the tool exports without --only.
    if (every)
        options.kinds.clear();
    for (const DateField *field : {m_from, m_until}) {
        if (!field->isValid()) {
            setStatus(tr("%1 needs a date as yyyy-MM-dd, not \"%2\"")
                          .arg(field->edit()->accessibleName(), field->text()));
            field->edit()->setFocus();
            return;
        }
    }
    // An empty field gives a null date, which means no limit at that end.
    options.since = m_from->date();
    options.until = m_until->date();
    // "Ann, , 555" gives "Ann" and "555": the blank part passes SkipEmptyParts and is caught by
    // the trimmed test. A name that holds a comma is taken as two.
    for (const QString &text : m_conversations->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!text.trimmed().isEmpty())
            options.conversations.append(text.trimmed());
    }
    const QString typed = m_folder->text().trimmed();
    if (typed.isEmpty()) {
        setStatus(tr("Choose a folder to export to."));
        m_folder->setFocus();
        return;
    }
    // A relative folder is resolved against the working directory. The setting keeps the text as
    // typed, so the field shows the same words next time.
    const QString folder = QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(typed)).absoluteFilePath());
    QSettings().setValue(kExportKey, typed);
    m_startPage.clear();
    m_progress->setValue(0);
    m_progress->setFormat(tr("starting"));
    // The source is passed by reference and read until finished(), so neither member may be reset
    // during the run.
    if (m_backup) {
        setStatus(tr("Exporting %1 to %2 …").arg(orUnknown(m_backup->device().name), QDir::toNativeSeparators(folder)));
        m_runner->start(*m_backup, options, folder);
    } else {
        setStatus(tr("Exporting to %1 …").arg(QDir::toNativeSeparators(folder)));
        m_runner->start(*m_contents, QString(), options, folder);
    }
    // Comes after start(), because updateActions() asks the runner whether it is running.
    setExporting(true);
}

// Only asks for the stop. The window keeps its exporting state until exportFinished() arrives; the
// button goes grey now to show that the request was taken.
void MainWindow::stopExport()
{
    if (!isExporting())
        return;
    m_runner->stop();
    m_stop->setEnabled(false);
    m_status->appendPlainText(tr("Stopping …"));
}

// Called through the event queue, as the runner emits this signal from its worker thread.
void MainWindow::exportProgressed(const QString &step, qint64 done, qint64 total)
{
    if (!isExporting())
        return;
    // Multiplied in 64 bits and narrowed only once it is within the bar's range. With 250 of 2000
    // done the value is 125 and the title says 12%. A total of 0 leaves the bar at its start.
    const int value = total > 0 ? int(qBound<qint64>(0, done * kBarSteps / total, kBarSteps)) : 0;
    m_progress->setValue(value);
    // arg() fills %1 alone; %p is left for the progress bar, which puts its percentage there.
    m_progress->setFormat(step.isEmpty() ? tr("%p%") : tr("%1: %p%").arg(step));
    // The task bar shows how far it is while the window is hidden behind others.
    setWindowTitle(tr("pdexport (exporting, %1%)").arg(value * 100 / kBarSteps));
}

void MainWindow::exportFinished()
{
    const BackupExport *result = m_runner->result();
    const BackupExport::Outcome outcome = m_runner->outcome();
    // The runner drops its thread before it emits finished(), so isExporting() is already false
    // and the inputs and buttons come back here.
    setExporting(false);
    setWindowTitle(tr("pdexport"));
    if (!result)
        return;
    if (outcome == BackupExport::Done || outcome == BackupExport::SomeFailed) {
        m_progress->setValue(kBarSteps);
        m_progress->setFormat(tr("finished"));
    } else {
        // The bar's value is left where it was, so a stopped export still shows how far it came.
        m_progress->setFormat(outcome == BackupExport::Stopped ? tr("stopped: %p%") : tr("not exported"));
    }
    // The start page, or the folder itself when the export wrote none (a stop before it).
    m_startPage = result->startPage();
    // After the outcomes not named here the path stays empty, which keeps the result's Open button
    // disabled.
    if (m_startPage.isEmpty() && (outcome == BackupExport::Done || outcome == BackupExport::SomeFailed
                                  || outcome == BackupExport::Stopped))
        m_startPage = m_runner->folder();
    setStatus(ExportReport::text(*result, outcome));
    // The summary and how it ended come last; they are what a person looks for first.
    m_status->moveCursor(QTextCursor::End);
    m_status->ensureCursorVisible();
    // Needed a second time: when setExporting() called it, m_startPage was still empty from the
    // start of the run.
    updateActions();
}

// Locks whatever could change the source or the options during a run. The Open actions in the File
// menu stay enabled, but openPath() turns them away.
void MainWindow::setExporting(bool exporting)
{
    for (QWidget *widget : QList<QWidget *>{m_devices, m_openSource, m_kindsBox, m_from, m_until,
                                            m_conversations, m_folder, m_chooseFolder})
        widget->setEnabled(!exporting);
    // This menu also hangs in the menu bar, which disabling m_openSource does not cover.
    m_recent->setEnabled(!exporting);
    updateActions();
    // Follows updateActions(), as a disabled button cannot take the focus; the widget that had it
    // may just have been disabled.
    if (exporting)
        m_stop->setFocus();
}

// Works the buttons out afresh from the current state and not from single changes, so it may be
// called at any time once the widgets exist. Code that changes the source, the start page or the
// running state has to call it; ticks and the folder's text do so by signal.
void MainWindow::updateActions()
{
    const bool exporting = isExporting();
    bool anyKind = false;
    for (const QCheckBox *box : qAsConst(m_kinds))
        anyKind = anyKind || (box->isEnabled() && box->isChecked());
    m_export->setEnabled(!exporting && (m_backup || m_contents) && anyKind && !m_folder->text().trimmed().isEmpty());
    m_stop->setEnabled(exporting);
    // The path is looked up on the disk at each call, so a result deleted meanwhile disables the
    // button at the next update.
    m_openResult->setEnabled(!exporting && !m_startPage.isEmpty() && QFileInfo::exists(m_startPage));
    m_openResult->setAccessibleDescription(m_startPage);
}

// Replaces the whole text; a line that should follow what is already there is appended to m_status
// directly.
void MainWindow::setStatus(const QString &text)
{
    m_status->setPlainText(text);
}

void MainWindow::chooseFolder()
{
    const QString start = m_folder->text().isEmpty()
        ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
        : m_folder->text();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Export to"), start);
    // Empty after a cancel, which keeps the old text. Setting the text runs updateActions()
    // through textChanged.
    if (!folder.isEmpty())
        m_folder->setText(QDir::toNativeSeparators(folder));
}

void MainWindow::chooseSource()
{
    const QStringList recent = QSettings().value(kRecentKey).toStringList();
    const QString start = recent.isEmpty() ? QDir::homePath() : recent.first();
    const QString folder = QFileDialog::getExistingDirectory(this, tr("Open a backup folder"), start);
    if (!folder.isEmpty())
        openPath(folder);
}

void MainWindow::choosePhoneData()
{
    const QStringList recent = QSettings().value(kRecentKey).toStringList();
    // The latest entry may be a file or a folder; the folder that holds it serves as the start for
    // both.
    const QString start = recent.isEmpty() ? QDir::homePath() : QFileInfo(recent.first()).path();
    const QString file = QFileDialog::getOpenFileName(this, tr("Open a phone-data file"), start,
                                                      tr("Phone data (*.json);;All files (*)"));
    if (!file.isEmpty())
        openPath(file);
}

void MainWindow::openStartPage()
{
    // fromLocalFile() builds a file URL in which a # in a folder's name stays part of the path.
    // m_startPage may be a folder, which the desktop then opens in its file manager.
    if (!m_startPage.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(m_startPage)))
        m_status->appendPlainText(tr("No program opens %1 here.").arg(QDir::toNativeSeparators(m_startPage)));
}

void MainWindow::remember(const QString &folder)
{
    QSettings settings;
    QStringList recent = settings.value(kRecentKey).toStringList();
    // Removed before it is put in front, so that an entry is moved and not repeated: with a, b, c
    // listed, opening c gives c, a, b.
    recent.removeAll(folder);
    recent.prepend(folder);
    // The oldest entries are at the end and go first; a ninth path pushes out the last one.
    while (recent.size() > kRecentCount)
        recent.removeLast();
    settings.setValue(kRecentKey, recent);
    fillRecent();
}

void MainWindow::fillRecent()
{
    m_recent->clear();
    const QStringList recent = QSettings().value(kRecentKey).toStringList();
    for (const QString &folder : recent) {
        // The label has the platform's separators, while the action opens the path as stored,
        // captured by value because the list ends with this call.
        m_recent->addAction(QDir::toNativeSeparators(folder), this, [this, folder]() { openPath(folder); });
    }
    m_recent->setEnabled(!recent.isEmpty());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The wait blocks the window's thread until the export has come to its stop, so closing does
    // not cut it off in the middle of a write.
    if (isExporting()) {
        m_runner->stop();
        m_runner->wait();
    }
    event->accept();
}
