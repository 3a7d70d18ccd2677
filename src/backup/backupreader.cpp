#include "backupreader.h"

#include "backupcontents.h"
#include "backupdatabase.h"
#include "backupdates.h"
#include "backupkindreader.h"
#include "callsreader.h"
#include "calendarreader.h"
#include "contactsreader.h"
#include "messagesreader.h"
#include "notesreader.h"
#include "safarireader.h"
#include "whatsappreader.h"

#include "host/ioscontact.h"
#include "host/utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A plain function, so its address can stand in the constant table; each call makes a fresh
// reader.
template <class Reader>
std::unique_ptr<BackupKindReader> make()
{
    return std::make_unique<Reader>();
}

// One row a kind, in reading order: contacts first, so the others can name numbers.
// needsNames: the kind shows contact names, so contacts are read for it even when not asked.
struct KindRow {
    const char *name;
    // A null here would mark a kind that is named but not read, so the loops below test it before
    // calling.
    std::unique_ptr<BackupKindReader> (*make)();
    bool needsNames;
};

const KindRow kKinds[] = {
    {"contacts", &make<ContactsReader>, false},
    {"messages", &make<MessagesReader>, true},
    {"calls", &make<CallsReader>, true},
    {"calendar", &make<CalendarReader>, false},
    {"bookmarks", &make<SafariReader>, false},
    {"notes", &make<NotesReader>, false},
    {"whatsapp", &make<WhatsappReader>, true},
};

// Callbacks every this many rows keep progress live without costing time per row.
constexpr qint64 kProgressStep = 4096;

// Why a kind is missing when none of its databases is even listed.
const QString kNotInBackup = QStringLiteral("not in this backup");

// Copies keep names a file system takes everywhere.
constexpr int kMaxNameBytes = 100;

} // namespace

// Only a reference is kept, so the backup must outlive this object.
BackupReader::BackupReader(const IosBackup &backup)
    : m_backup(backup)
{
}

BackupReader::~BackupReader() = default;

// The context is handed back with each call. With a null callback progress() never asks to stop.
void BackupReader::setProgressCallback(ProgressCallback callback, void *context)
{
    m_callback = callback;
    m_callbackContext = context;
}

QStringList BackupReader::kindNames()
{
    QStringList names;
    for (const KindRow &row : kKinds)
        names.append(QLatin1String(row.name));
    return names;
}

// False for a name outside the table as well as for a row without a factory; case matters.
bool BackupReader::isReadable(const QString &kind)
{
    for (const KindRow &row : kKinds) {
        if (kind == QLatin1String(row.name))
            return row.make != nullptr;
    }
    return false;
}

QMap<QString, qint64> BackupReader::counts()
{
    QMap<QString, qint64> result;
    for (const KindRow &row : kKinds) {
        if (!row.make)
            continue;
        const qint64 count = row.make()->count(*this);
        // A count of 0 stays in the map; only a negative one leaves the kind out.
        if (count >= 0)
            result.insert(QLatin1String(row.name), count);
    }
    return result;
}

QMap<QString, BackupReader::KindCount> BackupReader::kindCounts()
{
    QMap<QString, KindCount> result;
    for (const KindRow &row : kKinds)
        result.insert(QLatin1String(row.name), kindCount(QLatin1String(row.name)));
    return result;
}

BackupReader::KindCount BackupReader::kindCount(const QString &kind)
{
    for (const KindRow &row : kKinds) {
        if (kind != QLatin1String(row.name))
            continue;
        if (!row.make)
            break;
        KindCount count = row.make()->tally(*this);
        if (!count.missing.isEmpty())
            count.records = 0;
        return count;
    }
    KindCount unread;
    unread.missing = QStringLiteral("not read by this version");
    return unread;
}

std::unique_ptr<BackupDatabase> BackupReader::openForCount(const IosBackup::File &file, const QStringList &tables,
                                                           QString &missing) const
{
    // A file the index lists tells more than one it does not.
    const auto because = [&missing](const QString &reason) {
        if (missing.isEmpty() || (missing == kNotInBackup && reason != kNotInBackup))
            missing = reason;
        return nullptr;
    };
    const QString name = file.relativePath.section(QLatin1Char('/'), -1);
    if (!file.isListed())
        return because(kNotInBackup);
    if (!file.exists())
        return because(QStringLiteral("listed in the index but absent from the folder (%1)").arg(name));
    QString problem;
    std::unique_ptr<BackupDatabase> database = m_backup.openDatabase(file, &problem);
    if (!database)
        return because(QStringLiteral("the database cannot be read (%1: %2)").arg(name, problem));
    for (const QString &table : tables) {
        if (!database->hasTable(table))
            return because(QStringLiteral("the database lacks its table %1 (%2)").arg(table, name));
    }
    return database;
}

bool BackupReader::read(BackupContents &contents)
{
    m_stopped = false;
    const auto wanted = [this](const KindRow &row) {
        return m_options.kinds.isEmpty() || m_options.kinds.contains(QLatin1String(row.name));
    };
    bool namesNeeded = false;
    for (const KindRow &row : kKinds)
        namesNeeded = namesNeeded || (row.make && row.needsNames && wanted(row));

    for (const KindRow &row : kKinds) {
        if (!row.make)
            continue;
        const bool isContacts = qstrcmp(row.name, "contacts") == 0;
        if (!wanted(row) && !(isContacts && namesNeeded))
            continue;
        m_kind = QLatin1String(row.name);
        if (isContacts && !wanted(row)) {
            // Read only for the names; the records themselves are not asked for.
            BackupContents names;
            if (!row.make()->read(*this, names)) {
                m_stopped = true;
                break;
            }
            for (const IosContact *contact : qAsConst(names.contacts))
                m_matcher.add(*contact);
            contents.warnings += names.warnings;
            continue;
        }
        if (!row.make()->read(*this, contents)) {
            m_stopped = true;
            break;
        }
        // The matcher is only worth its hash tables when a later kind names numbers.
        if (isContacts && namesNeeded) {
            for (const IosContact *contact : qAsConst(contents.contacts))
                m_matcher.add(*contact);
        }
    }
    m_kind.clear();
    if (m_stopped) {
        const QStringList warnings = contents.warnings;
        contents.clear();
        contents.warnings = warnings;
        return false;
    }
    return true;
}

bool BackupReader::inDateRange(const QDateTime &utc) const
{
    // Without limits even an undated row passes; with either limit set it is refused, as it can't
    // be placed.
    if (m_options.since.isNull() && m_options.until.isNull())
        return true;
    if (!utc.isValid())
        return false;
    // The limits are days on this machine's clock: 23:30 UTC on 31 May already counts as 1 June
    // two hours east of UTC.
    const QDate day = BackupDates::toLocal(utc).date();
    return (m_options.since.isNull() || day >= m_options.since)
        && (m_options.until.isNull() || day <= m_options.until);
}

bool BackupReader::isConversationWanted(const QStringList &namesAndAddresses) const
{
    if (m_options.conversations.isEmpty())
        return true;
    for (const QString &wanted : m_options.conversations) {
        const QString digits = ContactMatcher::phoneDigits(wanted);
        // A number asked for in any spelling: only digits and the usual separators.
        bool isNumber = !digits.isEmpty();
        // A single other character turns the digit comparison off: "(0171) 55-12" counts as a
        // number, "Room 12" doesn't and is compared only as text.
        for (const QChar c : wanted)
            isNumber = isNumber && (c.isDigit() || QStringLiteral("+-. ()/").contains(c));
        for (const QString &text : namesAndAddresses) {
            // The plain text test covers every entry; the digit test leaves out e-mail addresses.
            if (text.contains(wanted, Qt::CaseInsensitive)
                || (isNumber && !ContactMatcher::isEmailAddress(text)
                    && ContactMatcher::phoneDigits(text).contains(digits)))
                return true;
        }
    }
    return false;
}

void BackupReader::warn(BackupContents &contents, const QString &kind, const QString &text) const
{
    // One arg() call with all three texts replaces the markers in a single pass, so a percent sign
    // in a text from the backup isn't taken for a marker.
    contents.warnings.append(QStringLiteral("%1: %2 (%3)").arg(kind, text, m_backup.iosVersionText()));
}

std::unique_ptr<BackupDatabase> BackupReader::openDatabase(const IosBackup::File &file,
                                                           const QString &kind,
                                                           const QStringList &tables,
                                                           BackupContents &contents) const
{
    const QString name = file.relativePath.section(QLatin1Char('/'), -1);
    if (!file.exists()) {
        if (file.isListed())
            warn(contents, kind, QStringLiteral("%1 is listed in the backup but its file is missing").arg(name));
        return nullptr;
    }
    QString problem;
    std::unique_ptr<BackupDatabase> database = m_backup.openDatabase(file, &problem);
    if (!database) {
        warn(contents, kind, QStringLiteral("%1 cannot be read (%2); skipped").arg(name, problem));
        return nullptr;
    }
    for (const QString &table : tables) {
        if (!database->hasTable(table)) {
            warn(contents, kind, QStringLiteral("%1 has no table %2 as expected; skipped").arg(name, table));
            return nullptr;
        }
    }
    return database;
}

// Checked up front because a SELECT naming an unknown column fails as a whole when it is prepared.
bool BackupReader::requireColumns(const BackupDatabase &database, const QString &table,
                                  const QStringList &columns, const QString &kind,
                                  BackupContents &contents) const
{
    for (const QString &column : columns) {
        if (database.pickColumn(table, {column}).isEmpty()) {
            warn(contents, kind, QStringLiteral("table %1 has no column %2 as expected; skipped")
                                     .arg(table, column));
            return false;
        }
    }
    return true;
}

// Calls back at 0, at the total and at each multiple of 4096, and passes on the callback's answer.
// In between it returns false at once, so a reader can call it for every row.
bool BackupReader::progress(qint64 done, qint64 total)
{
    if (!m_callback)
        return false;
    if (done != 0 && done != total && done % kProgressStep != 0)
        return false;
    // Both counts are narrowed to int, and done is held to the total: 12 of 10 is reported as 10
    // of 10. The total goes to the callback first.
    const int clampedTotal = int(qBound<qint64>(0, total, INT_MAX));
    const int clampedDone = int(qBound<qint64>(0, done, clampedTotal));
    return m_callback(m_callbackContext, clampedTotal, clampedDone);
}

QString BackupReader::copyToMedia(const IosBackup::File &file, const QString &name,
                                  QString *problem) const
{
    const auto fail = [problem](const QString &reason) {
        if (problem)
            *problem = reason;
        return QString();
    };
    if (!file.exists()) {
        // A listed entry whose place on disk is a folder is not a missing file but a refused one.
        bool hex = file.fileId.size() > 2;
        for (const QChar c : file.fileId)
            hex = hex && c.isDigit() != (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
        const QString onDisk = QDir(m_backup.device().folder)
                                   .filePath(file.fileId.left(2) + QLatin1Char('/') + file.fileId);
        if (hex && QFileInfo(onDisk).isDir())
            return fail(QStringLiteral("is a folder in the backup, not a file"));
        return fail(QStringLiteral("is not in the backup"));
    }
    const QFileInfo source(file.path);
    if (source.isSymLink())
        return fail(QStringLiteral("is a link in the backup, not a file"));
    if (!source.isFile())
        return fail(QStringLiteral("is not a plain file in the backup"));
    const QString target = freeMediaPath(name, file.fileId);
    if (target.isEmpty())
        return fail(QStringLiteral("cannot be copied: no media folder"));
    QString reason;
    if (!m_backup.copyFile(file, target, &reason))
        return fail(m_backup.isEncrypted() ? reason : QStringLiteral("cannot be copied into %1").arg(m_options.mediaFolder));
    return target;
}

QString BackupReader::writeToMedia(const QByteArray &bytes, const QString &name) const
{
    const QString target = freeMediaPath(name, QStringLiteral("file"));
    QFile file(target);
    // The empty target is tested before open() is tried. NewOnly makes the open fail if the name
    // was taken in the meantime.
    if (target.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || file.write(bytes) != bytes.size())
        return QString();
    return target;
}

QString BackupReader::freeMediaPath(const QString &name, const QString &fallback) const
{
    if (m_options.mediaFolder.isEmpty() || !QDir().mkpath(m_options.mediaFolder))
        return QString();
    // Only the last part of a name from the backup is used, cleaned, so the copy stays in the folder.
    QString base = Utils::safeFileName(QFileInfo(name).fileName());
    if (base == QLatin1String("_") || base.startsWith(QLatin1Char('.')))
        base = fallback + base;
    QString stem = QFileInfo(base).completeBaseName();
    QString suffix = QFileInfo(base).suffix();
    if (suffix.size() > 10)
        suffix.clear();
    stem = Utils::fittedFileName(stem, QString(), kMaxNameBytes);
    const QString dot = suffix.isEmpty() ? QString() : QStringLiteral(".");
    const QDir dir(m_options.mediaFolder);
    QString target = dir.filePath(stem + dot + suffix);
    for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n)
        target = dir.filePath(QStringLiteral("%1 (%2)%3%4").arg(stem).arg(n).arg(dot, suffix));
    return target;
}

QString BackupReader::pathInDomain(const QString &path)
{
    // A backslash separates folders on Windows and a NUL ends a path in C calls, so both are
    // refused.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1Char('\\'))
        || path.contains(QChar(0)))
        return QString();
    // Such paths are refused, not repaired: "a/../b", "a//b" and "a/", whose last part is empty,
    // all give an empty text.
    for (const QStringRef &part : path.splitRef(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String("."))
            return QString();
    }
    return path;
}

QString BackupReader::withoutNul(QString text)
{
    if (text.contains(QChar(0)))
        text.remove(QChar(0));
    return text;
}
