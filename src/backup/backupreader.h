#pragma once

#include "contactmatcher.h"
#include "iosbackup.h"

#include "host/datatypes.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class BackupContents;
class BackupDatabase;

// Reads the kinds of data of an opened backup into host records, kind by kind from the table
// in backupreader.cpp, reporting progress through the library's callback and stopping on
// request. The kind readers get the backup, the options, the contact matcher and the helpers
// every kind needs from here.
class PDEXPORT_EXPORT BackupReader
{
public:
    struct Options {
        QStringList kinds;      // empty: every kind
        QDate since;            // limits dated rows of messages, calls and visits; null: open
        QDate until;            // up to and including that day
        QString mediaFolder;    // where files the records refer to are copied
        QStringList conversations;  // only conversations one of whose names or addresses holds one
    };

    explicit BackupReader(const IosBackup &backup);
    ~BackupReader();

    void setOptions(const Options &options) { m_options = options; }
    void setProgressCallback(ProgressCallback callback, void *context);

    // Every kind name, in reading order.
    static QStringList kindNames();
    // Whether this version reads the kind (the others are named but not read yet).
    static bool isReadable(const QString &kind);

    // What the backup holds of a kind, counted as a read gives it.
    struct KindCount {
        qint64 records = 0;   // contacts, conversations, chats, calls, events, bookmarks and visits, notes
        qint64 items = -1;    // messages of the conversations or chats, locked notes; -1: the kind has none
        QString missing;      // why the backup gives nothing of the kind; empty when it holds it
    };
    // Records per kind the backup holds; a kind it lacks is left out.
    QMap<QString, qint64> counts();
    // Every kind by name: what the backup holds, or why it lacks the kind.
    QMap<QString, KindCount> kindCounts();
    KindCount kindCount(const QString &kind);
    // Reads the chosen kinds. False when stopped; contents then holds nothing.
    bool read(BackupContents &contents);
    bool wasStopped() const { return m_stopped; }
    // The kind being read, for a progress display; empty before and after read().
    const QString &currentKind() const { return m_kind; }

    // For the kind readers.
    const IosBackup &backup() const { return m_backup; }
    const Options &options() const { return m_options; }
    // The contacts' numbers and addresses, filled only when a kind that shows names is read.
    const ContactMatcher &matcher() const { return m_matcher; }
    bool inDateRange(const QDateTime &utc) const;
    // Whether a conversation with these names, numbers and addresses is asked for: one of them
    // holds a text of the conversation option (without case; a number also by its digits).
    bool isConversationWanted(const QStringList &namesAndAddresses) const;
    // Adds "KIND: TEXT (iOS N)" to the warnings.
    void warn(BackupContents &contents, const QString &kind, const QString &text) const;
    // Opens a kind's database: null, with a warning unless it is simply absent, when it cannot
    // be read or lacks one of the tables.
    std::unique_ptr<BackupDatabase> openDatabase(const IosBackup::File &file, const QString &kind,
                                                 const QStringList &tables,
                                                 BackupContents &contents) const;
    // Opens a kind's database for counting: null when it is not listed, absent, unreadable or
    // lacks one of the tables, with the reason in missing unless it already holds a better one.
    std::unique_ptr<BackupDatabase> openForCount(const IosBackup::File &file, const QStringList &tables,
                                                 QString &missing) const;
    // True when every column is there; else one warning naming the first one missing.
    bool requireColumns(const BackupDatabase &database, const QString &table,
                        const QStringList &columns, const QString &kind,
                        BackupContents &contents) const;
    // Reports done of total rows (now and then, and at the end); true when asked to stop.
    bool progress(qint64 done, qint64 total);
    // Copies a backup file, streamed, into the media folder under a free name made from the
    // last part of name; the copy's path, or empty with the reason ("is not in the backup",
    // a folder or a link refused, not writable) when nothing was copied.
    QString copyToMedia(const IosBackup::File &file, const QString &name, QString *problem = nullptr) const;

    // A path a database gives inside a domain, when it stays there: no "..", ".", empty part
    // or leading slash; else an empty text.
    static QString pathInDomain(const QString &path);
    // The text without NUL characters, which no page or document can hold.
    static QString withoutNul(QString text);
    // Writes bytes made from the backup (a contact card, a thumbnail) into the media folder
    // under a free name made from name; the path, or empty when it cannot be written.
    QString writeToMedia(const QByteArray &bytes, const QString &name) const;

private:
    QString freeMediaPath(const QString &name, const QString &fallback) const;

    const IosBackup &m_backup;
    Options m_options;
    ContactMatcher m_matcher;
    ProgressCallback m_callback = nullptr;
    void *m_callbackContext = nullptr;
    bool m_stopped = false;
    QString m_kind;
};
