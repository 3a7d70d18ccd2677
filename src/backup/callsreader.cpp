/*
 * Turns the phone's call history into one record of six text cells per call, gathered from two
 * databases that hold the same table. Counting and tallying ask each database only for its number
 * of rows, while reading walks the rows, skips repeated unique IDs and calls outside the reader's
 * date range, and formats the rest. The known IDs, cached duration texts and bad-date count carry
 * over from one database to the next. Records collect in a local set that reaches the contents
 * only at the very end, so a cancelled read adds no calls.
 */
#include "callsreader.h"

#include "backupcontents.h"
#include "backupdatabase.h"
#include "backupdates.h"
#include "backupquery.h"
#include "backupreader.h"

#include "host/prdata.h"

#include <QHash>
#include <QSet>

namespace {

// The phone's call types and how the record names them; 0 is an app, named by its provider.
struct ServiceRow {
    int callType;
    QString name;
};

const ServiceRow kServices[] = {
    {1, QStringLiteral("Phone")},
    {8, QStringLiteral("FaceTime video")},
    {16, QStringLiteral("FaceTime audio")},
};

const QString kKind = QStringLiteral("calls");
const QString kDomain = QStringLiteral("HomeDomain");
// The order matters to read(): a call stored in both files under one unique ID is taken from the
// earlier file.
const char *const kFiles[] = {"Library/CallHistoryDB/CallHistory.storedata",
                              "Library/CallHistoryDB/CallHistoryTemp.storedata"};
const QString kTable = QStringLiteral("ZCALLRECORD");

// Hours are not padded or capped, minutes and seconds take two digits: 3725 gives 1, 62 % 60 = 2
// and 5, so "1:02:05".
QString duration(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3").arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// An absent column becomes the literal NULL, so the SELECT stays valid and the cells after it keep
// their positions.
QString column(const BackupDatabase &database, const char *name)
{
    const QString found = database.pickColumn(kTable, {QLatin1String(name)});
    return found.isEmpty() ? QStringLiteral("NULL") : found;
}

} // namespace

qint64 CallsReader::count(BackupReader &reader)
{
    // Stays -1 while neither file exists; an existing file lifts it to 0 even if it cannot be
    // opened, so "no history" and "nothing readable" stay apart.
    qint64 total = -1;
    for (const char *path : kFiles) {
        const IosBackup::File file = reader.backup().file(kDomain, QLatin1String(path));
        if (!file.exists())
            continue;
        // The open needs somewhere to report to; a throwaway keeps counting from touching the real
        // contents.
        BackupContents scratch;
        std::unique_ptr<BackupDatabase> database = reader.openDatabase(file, kKind, {kTable}, scratch);
        total = qMax<qint64>(total, 0);
        if (!database)
            continue;
        BackupQuery query(*database, QStringLiteral("SELECT count(*) FROM ZCALLRECORD"));
        total += query.next() ? query.integer(0) : 0;
    }
    return total;
}

BackupReader::KindCount CallsReader::tally(BackupReader &reader)
{
    BackupReader::KindCount result;
    bool found = false;
    for (const char *path : kFiles) {
        std::unique_ptr<BackupDatabase> database =
            reader.openForCount(reader.backup().file(kDomain, QLatin1String(path)), {kTable}, result.missing);
        if (!database)
            continue;
        found = true;
        BackupQuery query(*database, QStringLiteral("SELECT count(*) FROM ZCALLRECORD"));
        result.records += query.next() ? query.integer(0) : 0;
    }
    // One usable database is enough for a tally, so what the other one lacked is no longer
    // reported.
    if (found)
        result.missing.clear();
    return result;
}

bool CallsReader::read(BackupReader &reader, BackupContents &contents)
{
    auto set = std::make_unique<PRData>(3, QStringList{QStringLiteral("Name"), QStringLiteral("Number"),
                                                       QStringLiteral("Date"), QStringLiteral("Duration"),
                                                       QStringLiteral("Type"), QStringLiteral("Service")});
    // Declared outside the loop so that a call in the second file is recognised from the first.
    QSet<QString> seen;
    // Durations repeat (most calls last minutes): each text is made once and shared by its calls.
    QHash<qint64, QString> durations;
    int badDates = 0;
    qint64 records = 0;
    for (const char *path : kFiles) {
        const IosBackup::File file = reader.backup().file(kDomain, QLatin1String(path));
        std::unique_ptr<BackupDatabase> database = reader.openDatabase(file, kKind, {kTable}, contents);
        // The null test must come first, since the column check dereferences the database. Either
        // failure skips this file only.
        if (!database
            || !reader.requireColumns(*database, kTable, {QStringLiteral("ZDATE"), QStringLiteral("ZADDRESS")},
                                      kKind, contents))
            continue;
        BackupQuery count(*database, QStringLiteral("SELECT count(*) FROM ZCALLRECORD"));
        const qint64 total = count.next() ? count.integer(0) : 0;
        qint64 done = 0;
        // A true result from progress means stop; read() then returns false and the unfinished set
        // is freed.
        if (reader.progress(0, total))
            return false;
        // Cells are read by position below: 0 date, 1 address, 2 duration, 3 originated, 4
        // answered, 5 call type, 6 name, 7 provider, 8 unique ID. Keep both lists in step.
        BackupQuery query(*database, QStringLiteral("SELECT ZDATE, ZADDRESS, %1, %2, %3, %4, %5, %6, %7 "
                                                    "FROM ZCALLRECORD ORDER BY Z_PK")
                                         .arg(column(*database, "ZDURATION"), column(*database, "ZORIGINATED"),
                                              column(*database, "ZANSWERED"), column(*database, "ZCALLTYPE"),
                                              column(*database, "ZNAME"), column(*database, "ZSERVICE_PROVIDER"),
                                              column(*database, "ZUNIQUE_ID")));
        while (query.next()) {
            if (reader.progress(++done, total))
                return false;
            const QString unique = query.text(8);
            // Rows without an ID cannot be compared, so each of them is kept.
            if (!unique.isEmpty()) {
                if (seen.contains(unique))
                    continue;
                seen.insert(unique);
            }
            const QDateTime utc = BackupDates::fromApple(query.real(0));
            // A NULL date is merely absent; only a stored value that gives no valid date counts
            // for the warning.
            if (!utc.isValid() && !query.isNull(0))
                ++badDates;
            if (!reader.inDateRange(utc))
                continue;
            const QString number = query.text(1).trimmed();
            QString name = query.text(6).trimmed();
            // A name stored with the call wins; the contacts are asked only when it is blank and
            // there is a number.
            if (name.isEmpty() && !number.isEmpty())
                name = reader.matcher().nameFor(number);
            const double rawSeconds = query.real(2);
            // Rounds to whole seconds, 59.6 becoming 60; zero, negative values, NaN and anything
            // from 1e9 up become 0, which keeps the conversion in range.
            const qint64 seconds = rawSeconds > 0 && rawSeconds < 1e9 ? qint64(rawSeconds + 0.5) : 0;
            const bool outgoing = query.integer(3) == 1;
            const bool answered = query.isNull(4) || query.integer(4) == 1;
            // Outgoing is tested before answered, so an outgoing call nobody picked up is still
            // "Outgoing". A NULL answered cell counts as answered.
            const QString direction = outgoing ? QStringLiteral("Outgoing")
                : answered ? QStringLiteral("Incoming") : QStringLiteral("Missed");
            const int callType = query.isNull(5) ? 1 : int(query.integer(5));
            QString service = query.text(7).trimmed();
            // A listed call type replaces the provider's text: 16 always reads "FaceTime audio".
            // Unlisted types keep the provider, and a NULL type was taken as 1, "Phone".
            for (const ServiceRow &row : kServices) {
                if (row.callType == callType)
                    service = row.name;
            }
            const QDateTime local = BackupDates::toLocal(utc);
            // The reference points into the hash, so it must be used before the next insertion.
            QString &lasted = durations[seconds];
            if (lasted.isNull())
                lasted = duration(seconds);
            auto *record = new PRAbstractItem({name, number, BackupDates::cellText(local),
                                               lasted, direction, service});
            record->setFlags(PRAbstractItem::Marked);
            if (local.isValid())
                record->setSortValue(2, local);
            // Sorting goes by the number, because as text "10:00:00" would come before "2:00:00".
            record->setSortValue(3, seconds);
            set->addItem(record);
            ++records;
        }
        // The loop ends the same way on an error as at the last row. Calls read up to then are
        // kept.
        if (query.failed())
            reader.warn(contents, kKind, QStringLiteral("%1 stopped reading: %2")
                                             .arg(file.relativePath.section(QLatin1Char('/'), -1), query.errorString()));
        if (reader.progress(total, total))
            return false;
    }
    if (badDates > 0)
        reader.warn(contents, kKind, QStringLiteral("%1 dates out of range were left empty").arg(badDates));
    // Release hands the set to the contents; with no records it is freed here and no empty set
    // appears.
    if (records > 0)
        contents.recordSets.insert(kKind, set.release());
    return true;
}
