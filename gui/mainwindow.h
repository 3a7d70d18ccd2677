#pragma once

#include "devicescan.h"

#include <QList>
#include <QMainWindow>
#include <QMap>
#include <QString>

#include <memory>

class BackupContents;
class DateField;
class ExportRunner;
class IosBackup;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// The window: the devices of the opened folders, the kinds and filters of an export, where it
// goes, and what it wrote. Every part a person uses carries an accessible name.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // A backup folder, a folder of device folders or a phone-data file; it lists their devices
    // and chooses the first.
    void openPath(const QString &path);
    // The folders where the platform's desktop keeps backups; the last folder opened when none exists.
    void openDefaultFolders();
    bool isExporting() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWidgets();
    void buildMenus();
    void addEntries(const QList<DeviceScan::Entry> &entries);
    void chooseDevice();
    // Asks for the password of the encrypted device until it opens or the person cancels.
    std::unique_ptr<IosBackup> unlock(const DeviceScan::Entry &entry);
    // Reads a phone-data file into the records the export takes, or says in Status why not.
    void openPhoneData(const DeviceScan::Entry &entry);
    void showKinds(const QMap<QString, qint64> &counts, const QString &why,
                   const QMap<QString, QString> &missing = {});
    void startExport();
    void stopExport();
    void exportProgressed(const QString &step, qint64 done, qint64 total);
    void exportFinished();
    void setExporting(bool exporting);
    void updateActions();
    void setStatus(const QString &text);
    void chooseFolder();
    void chooseSource();
    void choosePhoneData();
    void openStartPage();
    void remember(const QString &folder);
    void fillRecent();

    QTreeWidget *m_devices = nullptr;
    QPushButton *m_openSource = nullptr;
    QGroupBox *m_kindsBox = nullptr;
    QMap<QString, QCheckBox *> m_kinds;
    DateField *m_from = nullptr;
    DateField *m_until = nullptr;
    QLineEdit *m_conversations = nullptr;
    QLineEdit *m_folder = nullptr;
    QPushButton *m_chooseFolder = nullptr;
    QPushButton *m_export = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_openResult = nullptr;
    QPlainTextEdit *m_status = nullptr;
    QMenu *m_recent = nullptr;

    ExportRunner *m_runner = nullptr;
    QList<DeviceScan::Entry> m_entries;
    std::unique_ptr<IosBackup> m_backup;
    std::shared_ptr<BackupContents> m_contents;
    int m_choice = 0;    // counts the devices chosen, so a late result of an earlier one is dropped
    QString m_startPage;
};
