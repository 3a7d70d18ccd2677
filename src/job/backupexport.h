#pragma once

#include "pdexport_global.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BackupContents;
class IosBackup;
class PRData;

// The whole export of a phone into one folder, as `pdexport backup export` writes it: the
// phone-data file, every kind's files, the conversation and chat pages with their index, the
// media and a start page. It works from the records in memory, read from an opened backup or
// handed over by the host; steps that only read the records run side by side. Each result is
// staged, so an earlier file is replaced only when its step succeeded, and a stop (from the
// progress function or from any thread) keeps the finished steps and leaves nothing
// half-written.
class PDEXPORT_EXPORT BackupExport
{
public:
    struct Options {
        QStringList kinds;            // empty: every kind the source holds
        QDate since;                  // null: open
        QDate until;                  // up to and including that day; null: open
        QStringList conversations;    // only conversations one of whose names or addresses holds one
        int jobs = 0;                 // steps at once; 0: as many as the machine has cores
        bool convertMedia = true;     // false: attachments stay as the phone stored them
        bool phoneDataFile = true;    // false: no phone-data file, for a host that keeps its own
    };

    // Where the export stands; total and done count work units across every step.
    struct Progress {
        QString step;                 // what runs, in words: "reading messages", "writing the conversation pages"
        qint64 done = 0;
        qint64 total = 0;
    };
    // Called from the thread that runs the export, also while the backup is read; returning
    // true asks it to stop.
    using ProgressFunction = std::function<bool(const Progress &)>;

    // One result of the export.
    struct Step {
        QString kind;                 // "phone" (the phone-data file), "contacts", "messages", "whatsapp", ...
        QString words;                // how the tool names it: "contacts export csv"
        QString what;                 // what it holds, in a person's words: "contacts (AOL CSV)"
        QString path;                 // the file or folder written, absolute
        enum State { Written, Failed, Stopped, NotRun } state = NotRun;
        int status = 0;               // the library's status of a failed step, else 0
        QString problem;              // why it failed, in words
    };

    // What was read and written per kind, in the words `backup info` uses.
    struct KindSummary {
        QString kind;
        qint64 read = 0;              // contacts, conversations, chats, calls, events, notes, bookmarks
        qint64 items = 0;             // messages of the conversations or chats, locked notes; 0 elsewhere
        qint64 written = 0;           // results of the kind written (files, or folders of pages)
        QStringList left;             // what was left out, one line each (a locked note by its title)
        QString counted;              // read and items in words: "2 conversations, 10004 messages"
    };
    // The records and items of a kind in words, as backup info and the summary say them.
    static QString countWords(const QString &kind, qint64 records, qint64 items = -1);
    // The items alone: "28 messages", "26 chat messages", "6 locked notes".
    static QString itemWords(const QString &kind, qint64 items);
    // One result as the tool and the window list it: "contacts export csv -> PATH", with
    // "  (failed, status N)" (or "  (failed)" for a step that never ran) after a failed one.
    static QString stepLine(const Step &step, const QString &path);
    // What a stop kept: written of total results whole, or none.
    static QString stoppedLine(int written, int total);
    // "1 file written", "8 files written".
    static QString writtenWords(qint64 files);
    // The messages of the conversations (kind "messages") or of the chats ("whatsapp"), the
    // locked notes left out ("notes").
    static qint64 itemCount(const BackupContents &contents, const QString &kind);
    // The record set the export takes for a kind: the one named by it, else one of its data
    // type that no other kind is named by ("chats" for whatsapp); null when there is none.
    static const PRData *recordSet(const BackupContents &contents, const QString &kind);

    enum Outcome {
        Done,              // every step written
        SomeFailed,        // at least one step failed; the others were written
        Stopped,           // stopped; finished steps kept
        NothingMatched,    // a filter kept nothing; errorString() names it, nothing written
        CannotWrite,       // the folder cannot be written or lies inside the backup; nothing read
        ReadFailed         // the backup could not be read; errorString() says why
    };

    // An export of an opened backup, which must outlive the export.
    explicit BackupExport(const IosBackup &backup);
    // An export of records the host holds; they stay the host's. owner names the files
    // ("Ann's calls.html"); empty gives "iPhone". A kind's record set is the one named by the
    // kind ("whatsapp"), else one of the kind's data type under a name of the host's ("chats").
    BackupExport(const BackupContents &contents, const QString &owner);
    ~BackupExport();
    BackupExport(const BackupExport &) = delete;
    BackupExport &operator=(const BackupExport &) = delete;

    void setOptions(const Options &options);
    const Options &options() const;
    void setProgressFunction(ProgressFunction progress);
    // Pictures of the people the conversations name, keyed by number or address, which the
    // pages show beside the contacts' own photos; the host's picture wins for its address.
    void setPictures(const QMap<QString, QImage> &pictures);

    // Runs the whole export into folder; blocks until done or stopped. Steps run on a pool of
    // their own; at jobs 1 one after another in the calling thread.
    Outcome run(const QString &folder);
    // Asks a running export to stop as soon as it can; safe from any thread. A stop asked
    // for before run() belongs to no run.
    void requestStop();

    // What the last run did; read them once run() has returned.
    QList<Step> steps() const;
    QList<KindSummary> summary() const;
    QStringList warnings() const;       // once each
    QString startPage() const;          // the folder's index.html, when written
    QString errorString() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
