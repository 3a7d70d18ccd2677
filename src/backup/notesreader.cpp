/*
 * Turns the rows of two SQLite note stores into PRNoteItem records and gathers them in one PRData
 * set. NotesReader::read walks kStores, opens each database and gives it to a fresh Reading, which
 * passes its notes through addNote into the shared set. Problems are summed in one Trouble and
 * become warnings only after both stores are done. A false from Reading means progress asked to
 * stop, and it ends the read before the set reaches the contents; a store without the needed
 * tables or columns is passed over. The count and tally methods use the same store table but run
 * only counting queries.
 */
#include "notesreader.h"

#include "backupcontents.h"
#include "backupdatabase.h"
#include "backupdates.h"
#include "backupquery.h"
#include "backupreader.h"
#include "notebody.h"

#include "host/prdata.h"
#include "host/prnoteitem.h"

#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QTextDocumentFragment>

#include <memory>

namespace {

// Where each store lies, newest first.
struct StoreRow {
    const char *domain;
    const char *path;
    // Chooses the code path: true goes to readLegacy and the ZNOTE table, false to readStore and
    // the shared object table.
    bool legacy;
};

// The loops do not stop at the first store found, so a backup holding both gives the notes of both
// in one set.
const StoreRow kStores[] = {
    {"AppDomainGroup-group.com.apple.notes", "NoteStore.sqlite", false},
    {"HomeDomain", "Library/Notes/notes.sqlite", true},
};

// Columns that moved between systems: the first one the table has is read.
const char *const kCreated[] = {"ZCREATIONDATE3", "ZCREATIONDATE1", "ZCREATIONDATE"};

const QString kKind = QStringLiteral("notes");
const QString kObjects = QStringLiteral("ZICCLOUDSYNCINGOBJECT");
// U+FFFC, the Unicode object replacement character: it stands in the text where an attachment
// sits, and pieces() splits there.
const QChar kPlaceholder(0xFFFC);
// Pictures of a note are shown small; the copy keeps the original.
const int kThumbnailSide = 320;

// Gives an SQL expression for a column that may be absent: "n.ZFOLDER" when the table has it, the
// literal NULL when not. The SELECT then still prepares, and the later columns keep their
// positions.
QString column(const BackupDatabase &database, const QString &table, const QString &alias, const char *name)
{
    const QString found = database.pickColumn(table, {QLatin1String(name)});
    return found.isEmpty() ? QStringLiteral("NULL") : alias + QLatin1Char('.') + found;
}

// The kinds of objects the one table holds are numbered per system.
qint64 entity(const BackupDatabase &db, const char *name)
{
    // A name the table does not list gives -1; readStore and pieces test for that before they
    // query by the number.
    BackupQuery query(db, QStringLiteral("SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = ?1"));
    query.bind(1, QLatin1String(name));
    return query.next() ? query.integer(0) : -1;
}

// Serves addNote when a note has no title: "Milk\nEggs" gives "Milk", while a text that opens with
// a line break gives an empty title.
QString firstLine(const QString &text)
{
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The tables a store must have before read or tally works on it. Both ask here, so they accept the
// same stores.
QStringList storeTables(const StoreRow &store)
{
    return store.legacy ? QStringList{QStringLiteral("ZNOTE")}
                        : QStringList{QStringLiteral("Z_PRIMARYKEY"), kObjects, QStringLiteral("ZICNOTEDATA")};
}

// One instance spans both stores, so each warning comes out once, with the sum.
struct Trouble {
    int locked = 0;
    QStringList lockedTitles;     // the titles a locked note shows, which it keeps in the clear
    int badBodies = 0;
    // Counts notes, not dates: a note whose two dates are both out of range adds one.
    int badDates = 0;
    // Counts placeholders that ended without a copied file, whichever step of the search failed.
    int missing = 0;
};

// Reads one store. The entity numbers it keeps belong to a single database, so each store needs
// its own instance. It holds references only: the reader, contents, set and trouble must outlive
// it.
class Reading
{
public:
    Reading(BackupReader &reader, BackupContents &contents, PRData &set, Trouble &trouble)
        : m_reader(reader), m_contents(contents), m_set(set), m_trouble(trouble)
    {
    }

    bool readStore(const BackupDatabase &db, const QString &domain);
    bool readLegacy(const BackupDatabase &db);

private:
    void addNote(const QString &title, const QDateTime &created, const QDateTime &modified, const QString &folder,
                 const QString &text, const QList<NotePiece *> &pieces, bool deleted);
    QList<NotePiece *> pieces(const BackupDatabase &db, const QString &domain, const NoteBody &body);

    BackupReader &m_reader;
    BackupContents &m_contents;
    PRData &m_set;
    Trouble &m_trouble;
    // Set by readStore before its first call to pieces(); below zero means the store names no
    // attachments, and the media search is skipped.
    qint64 m_attachmentEntity = -1;
    qint64 m_mediaEntity = -1;
};

void Reading::addNote(const QString &title, const QDateTime &created, const QDateTime &modified,
                      const QString &folder, const QString &text, const QList<NotePiece *> &pieces, bool deleted)
{
    const QDateTime createdLocal = BackupDates::toLocal(created);
    const QDateTime modifiedLocal = BackupDates::toLocal(modified);
    // The order of the cells must match the headings given to PRData in read: Title, Created,
    // Modified, Folder, Body.
    auto *note = new PRNoteItem({title.isEmpty() ? firstLine(text) : title, BackupDates::cellText(createdLocal),
                                 BackupDates::cellText(modifiedLocal), folder, text});
    note->setFlags(PRAbstractItem::Marked | (deleted ? PRAbstractItem::Deleted : 0));
    // The indexes 1 and 2 are the positions of Created and Modified in the cells above. A note
    // without a valid date gets no sort value for it.
    if (createdLocal.isValid())
        note->setSortValue(1, createdLocal);
    if (modifiedLocal.isValid())
        note->setSortValue(2, modifiedLocal);
    for (NotePiece *piece : pieces)
        note->addNotePiece(piece);
    m_set.addItem(note);
}

// Cuts the text at the placeholders and returns text and attachment pieces in reading order. "A",
// placeholder, "B" gives three pieces; a lone placeholder gives two empty parts and so just the
// attachment piece; an empty text gives an empty list.
QList<NotePiece *> Reading::pieces(const BackupDatabase &db, const QString &domain, const NoteBody &body)
{
    QList<NotePiece *> result;
    const QStringList parts = body.text.split(kPlaceholder);
    for (int i = 0; i < parts.size(); ++i) {
        if (!parts.at(i).isEmpty()) {
            auto *piece = new NotePiece;
            piece->text = parts.at(i);
            result.append(piece);
        }
        // With n placeholders there are n + 1 parts, so no attachment follows the last part.
        if (i + 1 == parts.size())
            break;
        // The attachment standing at this placeholder, named by the attribute runs in order.
        const NoteBody::Attachment attachment = body.attachments.value(i);
        QString name;
        QString copy;
        // value(i) returns an empty attachment when there are fewer runs than placeholders. It
        // skips the search and still gets a piece, so the gap stays visible in the text.
        if (!attachment.identifier.isEmpty() && m_attachmentEntity >= 0) {
            // Attachment and media are rows of the same table, hence the self join: ZMEDIA leads
            // to the media row, whose identifier names the folder and whose ZFILENAME names the
            // file.
            BackupQuery query(db, QStringLiteral("SELECT m.ZIDENTIFIER, m.ZFILENAME FROM ZICCLOUDSYNCINGOBJECT a "
                                                 "JOIN ZICCLOUDSYNCINGOBJECT m ON m.Z_PK = a.ZMEDIA "
                                                 "WHERE a.Z_ENT = ?1 AND a.ZIDENTIFIER = ?2"));
            query.bind(1, m_attachmentEntity);
            query.bind(2, attachment.identifier);
            if (query.next()) {
                const QString media = query.text(0);
                // Only the last path component is kept, so "a/b.jpg" becomes "b.jpg" and a stored
                // folder part cannot reach the copy's name.
                name = BackupReader::withoutNul(QFileInfo(query.text(1)).fileName());
                // The media folder is named by the media's identifier; only a plain one is looked up.
                bool plain = !media.isEmpty() && !name.isEmpty();
                // The identifier goes into a file pattern, so only ASCII letters, digits and
                // hyphens pass; a percent sign or a slash in it would change what the pattern
                // matches.
                for (const QChar c : media)
                    plain = plain && (c.isLetterOrNumber() || c == QLatin1Char('-')) && c.unicode() < 128;
                if (plain) {
                    // arg() fills %1 alone; the other percent signs have no digit after them and
                    // stay in the pattern.
                    for (const IosBackup::File &file : m_reader.backup().files(domain, QStringLiteral("Accounts/%/Media/%1/%").arg(media))) {
                        // The slash in front demands the whole file name: "a.jpg" must not match
                        // "ba.jpg".
                        if (!file.relativePath.endsWith(QLatin1Char('/') + name))
                            continue;
                        // The first match ends the search even if the copy comes back empty; the
                        // attachment then counts as missing.
                        copy = m_reader.copyToMedia(file, name);
                        break;
                    }
                }
            }
        }
        // The name is shown in the text of a missing attachment, so it falls back to the type and
        // then to a plain word.
        if (name.isEmpty())
            name = attachment.typeUti.isEmpty() ? QStringLiteral("attachment") : attachment.typeUti;
        QImage thumbnail;
        if (!copy.isEmpty()) {
            QImageReader picture(copy);
            if (picture.canRead()) {
                const QSize size = picture.size();
                // The size is set before read() so the picture is decoded straight to the small
                // size: 4000 x 3000 becomes 320 x 240. Smaller pictures are not enlarged, and one
                // whose size is not known beforehand is read as it is.
                if (size.isValid() && (size.width() > kThumbnailSide || size.height() > kThumbnailSide))
                    picture.setScaledSize(size.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio));
                thumbnail = picture.read();
            }
        } else {
            ++m_trouble.missing;
        }
        auto *piece = new NotePiece;
        // Only a picture that decoded becomes an Image piece, with the path of the copy in its
        // text. A copied file that is no readable picture is named in a text piece instead.
        if (!thumbnail.isNull()) {
            piece->kind = NotePiece::Image;
            piece->text = copy;
            piece->attachmentName = name;
            piece->thumbnail = thumbnail;
        } else {
            piece->text = copy.isEmpty() ? QStringLiteral("[Attachment not in the backup: %1]").arg(name)
                                         : QStringLiteral("[Attachment: %1]").arg(QFileInfo(copy).fileName());
        }
        result.append(piece);
    }
    return result;
}

// Looks up the entity numbers, checks the columns, loads the folders and then walks the notes.
// True with nothing read lets the other store go on; false comes only from progress and ends the
// whole read.
bool Reading::readStore(const BackupDatabase &db, const QString &domain)
{
    const qint64 noteEntity = entity(db, "ICNote");
    const qint64 folderEntity = entity(db, "ICFolder");
    m_attachmentEntity = entity(db, "ICAttachment");
    m_mediaEntity = entity(db, "ICMedia");
    // Notes, folders and attachments share one table, so without this number the notes cannot be
    // told from the rest.
    if (noteEntity < 0) {
        m_reader.warn(m_contents, kKind, QStringLiteral("NoteStore.sqlite names no note objects; skipped"));
        return true;
    }
    // The note query names these columns outright; its other columns go through column() and may
    // be absent.
    if (!m_reader.requireColumns(db, kObjects, {QStringLiteral("Z_PK"), QStringLiteral("Z_ENT"), QStringLiteral("ZTITLE1")},
                                 kKind, m_contents)
        || !m_reader.requireColumns(db, QStringLiteral("ZICNOTEDATA"), {QStringLiteral("ZNOTE"), QStringLiteral("ZDATA")},
                                    kKind, m_contents))
        return true;
    QString created = QStringLiteral("NULL");
    // The first name found replaces "NULL", and the test then passes over the rest.
    for (const char *name : kCreated) {
        if (created == QLatin1String("NULL"))
            created = column(db, kObjects, QStringLiteral("n"), name);
    }
    QHash<qint64, QString> folders;
    QHash<qint64, bool> trash;
    if (folderEntity >= 0) {
        // The numbered percent marks take column names through arg(), and ?1 takes the entity
        // number through bind().
        BackupQuery query(db, QStringLiteral("SELECT f.Z_PK, %1, %2 FROM ZICCLOUDSYNCINGOBJECT f WHERE f.Z_ENT = ?1")
                                  .arg(column(db, kObjects, QStringLiteral("f"), "ZTITLE2"),
                                       column(db, kObjects, QStringLiteral("f"), "ZFOLDERTYPE")));
        query.bind(1, folderEntity);
        while (query.next()) {
            folders.insert(query.integer(0), BackupReader::withoutNul(query.text(1)));
            // Notes in a folder of type 1 are flagged deleted below, even when they carry no
            // deletion mark themselves.
            trash.insert(query.integer(0), query.integer(2) == 1);
        }
    }
    BackupQuery count(db, QStringLiteral("SELECT count(*) FROM ZICCLOUDSYNCINGOBJECT WHERE Z_ENT = ?1"));
    count.bind(1, noteEntity);
    const qint64 total = count.next() ? count.integer(0) : 0;
    if (m_reader.progress(0, total))
        return false;
    // The loop reads by position: 1 title, 2 created, 3 modified, 4 folder, 5 password, 6 deletion
    // mark, 7 body. The body comes from a subquery rather than a join, so a note gives exactly one
    // row whether it has no data row or several.
    BackupQuery query(db, QStringLiteral("SELECT n.Z_PK, n.ZTITLE1, %1, %2, %3, %4, %5, "
                                         "(SELECT d.ZDATA FROM ZICNOTEDATA d WHERE d.ZNOTE = n.Z_PK LIMIT 1) "
                                         "FROM ZICCLOUDSYNCINGOBJECT n WHERE n.Z_ENT = ?1 ORDER BY n.Z_PK")
                              .arg(created, column(db, kObjects, QStringLiteral("n"), "ZMODIFICATIONDATE1"),
                                   column(db, kObjects, QStringLiteral("n"), "ZFOLDER"),
                                   column(db, kObjects, QStringLiteral("n"), "ZISPASSWORDPROTECTED"),
                                   column(db, kObjects, QStringLiteral("n"), "ZMARKEDFORDELETION")));
    query.bind(1, noteEntity);
    qint64 done = 0;
    while (query.next()) {
        if (m_reader.progress(++done, total))
            return false;
        const QByteArray data = query.blob(7);
        // Tested before the dates and the body, so a locked note adds to no other count and its
        // bytes never reach NoteBody::decode.
        if (query.integer(5) == 1 || data.startsWith("bpl")) {
            ++m_trouble.locked;
            if (!query.text(1).trimmed().isEmpty())
                m_trouble.lockedTitles.append(QStringLiteral("\"%1\"").arg(BackupReader::withoutNul(query.text(1).trimmed())));
            continue;
        }
        const QDateTime createdTime = BackupDates::fromApple(query.real(2));
        const QDateTime modifiedTime = BackupDates::fromApple(query.real(3));
        // A date counts as bad only when the column holds a value; a null date is simply left
        // empty.
        if ((!createdTime.isValid() && !query.isNull(2)) || (!modifiedTime.isValid() && !query.isNull(3)))
            ++m_trouble.badDates;
        NoteBody body;
        if (!data.isEmpty()) {
            body = NoteBody::decode(data);
            if (body.status != NoteBody::Decoded) {
                ++m_trouble.badBodies;
                // Drops whatever decode may have filled in before it failed. The note is still
                // added, with its title, dates and folder.
                body = NoteBody();
            }
        }
        // Cleaned before pieces() runs, so the Body cell and the pieces come from the same text.
        body.text = BackupReader::withoutNul(body.text);
        const qint64 folder = query.integer(4);
        // An unknown folder number gives an empty folder name and counts as not trashed.
        addNote(BackupReader::withoutNul(query.text(1).trimmed()), createdTime, modifiedTime, folders.value(folder), body.text,
                pieces(db, domain, body), query.integer(6) == 1 || trash.value(folder));
    }
    // A failure part way keeps the notes already added and only warns.
    if (query.failed())
        m_reader.warn(m_contents, kKind, QStringLiteral("NoteStore.sqlite stopped reading: %1").arg(query.errorString()));
    // Reports the full total at the end, as the loop may have stopped short of it, and gives a
    // last chance to stop.
    return !m_reader.progress(total, total);
}

// Reads the old store, where a note has a single HTML body: no attachments are looked for, and the
// text becomes at most one piece. It does not call progress, so it returns true in every case.
bool Reading::readLegacy(const BackupDatabase &db)
{
    if (!m_reader.requireColumns(db, QStringLiteral("ZNOTE"), {QStringLiteral("Z_PK"), QStringLiteral("ZTITLE")}, kKind, m_contents))
        return true;
    const QString note = QStringLiteral("ZNOTE");
    const bool haveBody = db.hasTable(QStringLiteral("ZNOTEBODY"));
    // The store name needs both the table and the column that points to it; if either is absent
    // the query selects NULL and the folder stays empty.
    const bool haveStore = db.hasTable(QStringLiteral("ZSTORE")) && !db.pickColumn(note, {QStringLiteral("ZSTORE")}).isEmpty();
    BackupQuery query(db, QStringLiteral("SELECT n.ZTITLE, %1, %2, %3, %4 FROM ZNOTE n ORDER BY n.Z_PK")
                              .arg(column(db, note, QStringLiteral("n"), "ZCREATIONDATE"),
                                   column(db, note, QStringLiteral("n"), "ZMODIFICATIONDATE"),
                                   haveBody ? QStringLiteral("(SELECT b.ZCONTENT FROM ZNOTEBODY b WHERE b.ZOWNER = n.Z_PK LIMIT 1)")
                                            : QStringLiteral("NULL"),
                                   haveStore ? QStringLiteral("(SELECT s.ZNAME FROM ZSTORE s WHERE s.Z_PK = n.ZSTORE)")
                                             : QStringLiteral("NULL")));
    while (query.next()) {
        // The old store keeps the body as a page; its text is what the note showed.
        const QString text = BackupReader::withoutNul(QTextDocumentFragment::fromHtml(query.text(3)).toPlainText());
        QList<NotePiece *> pieces;
        if (!text.isEmpty()) {
            auto *piece = new NotePiece;
            piece->text = text;
            pieces.append(piece);
        }
        addNote(BackupReader::withoutNul(query.text(0).trimmed()), BackupDates::fromApple(query.real(1)),
                BackupDates::fromApple(query.real(2)), BackupReader::withoutNul(query.text(4)), text, pieces, false);
    }
    return true;
}

} // namespace

// Returns -1 when neither store file exists. A file that exists lifts the total to at least 0,
// even if it cannot be opened.
qint64 NotesReader::count(BackupReader &reader)
{
    qint64 total = -1;
    for (const StoreRow &store : kStores) {
        const IosBackup::File file = reader.backup().file(QLatin1String(store.domain), QLatin1String(store.path));
        if (!file.exists())
            continue;
        total = qMax<qint64>(total, 0);
        // Takes the warnings of opening, which are dropped with it: counting must not add to the
        // real contents.
        BackupContents scratch;
        std::unique_ptr<BackupDatabase> db = reader.openDatabase(file, kKind, {}, scratch);
        if (!db)
            continue;
        if (store.legacy) {
            if (db->hasTable(QStringLiteral("ZNOTE"))) {
                BackupQuery query(*db, QStringLiteral("SELECT count(*) FROM ZNOTE"));
                total += query.next() ? query.integer(0) : 0;
            }
        } else if (db->hasTable(kObjects) && db->hasTable(QStringLiteral("Z_PRIMARYKEY"))) {
            BackupQuery query(*db, QStringLiteral("SELECT count(*) FROM ZICCLOUDSYNCINGOBJECT WHERE Z_ENT = ?1"));
            query.bind(1, entity(*db, "ICNote"));
            total += query.next() ? query.integer(0) : 0;
        }
    }
    return total;
}

// Splits the notes into those read() can take, in records, and the locked ones, in items.
BackupReader::KindCount NotesReader::tally(BackupReader &reader)
{
    BackupReader::KindCount result;
    result.items = 0;
    bool found = false;
    for (const StoreRow &store : kStores) {
        const IosBackup::File file = reader.backup().file(QLatin1String(store.domain), QLatin1String(store.path));
        std::unique_ptr<BackupDatabase> db = reader.openForCount(file, storeTables(store), result.missing);
        if (!db)
            continue;
        found = true;
        if (store.legacy) {
            BackupQuery query(*db, QStringLiteral("SELECT count(*) FROM ZNOTE"));
            result.records += query.next() ? query.integer(0) : 0;
            continue;
        }
        // Locked as the read finds them: marked so, or a body that is a property list, not a note.
        BackupQuery query(*db, QStringLiteral("SELECT count(*), coalesce(sum(CASE WHEN %1 = 1 OR hex(substr("
                                              "(SELECT d.ZDATA FROM ZICNOTEDATA d WHERE d.ZNOTE = n.Z_PK LIMIT 1), 1, 3)) "
                                              "= '62706C' THEN 1 ELSE 0 END), 0) FROM ZICCLOUDSYNCINGOBJECT n WHERE n.Z_ENT = ?1")
                                   .arg(column(*db, kObjects, QStringLiteral("n"), "ZISPASSWORDPROTECTED")));
        query.bind(1, entity(*db, "ICNote"));
        // With 10 notes of which 3 are locked, records grows by 7 and items by 3. The coalesce in
        // the query is needed because sum() over no rows is NULL.
        if (query.next()) {
            result.records += query.integer(0) - query.integer(1);
            result.items += query.integer(1);
        }
    }
    // One store is enough, so what the other lacked is no longer reported.
    if (found)
        result.missing.clear();
    return result;
}

bool NotesReader::read(BackupReader &reader, BackupContents &contents)
{
    auto set = std::make_unique<PRData>(PRData::Notes, QStringList{QStringLiteral("Title"), QStringLiteral("Created"),
                                                                   QStringLiteral("Modified"), QStringLiteral("Folder"),
                                                                   QStringLiteral("Body")});
    Trouble trouble;
    for (const StoreRow &store : kStores) {
        const QString domain = QLatin1String(store.domain);
        const IosBackup::File file = reader.backup().file(domain, QLatin1String(store.path));
        std::unique_ptr<BackupDatabase> db = reader.openDatabase(file, kKind, storeTables(store), contents);
        if (!db)
            continue;
        Reading reading(reader, contents, *set, trouble);
        // Returning here frees the set, so a stopped read hands over no notes.
        if (!(store.legacy ? reading.readLegacy(*db) : reading.readStore(*db, domain)))
            return false;
    }
    contents.lockedNotes += trouble.locked;
    if (trouble.locked > 0)
        reader.warn(contents, kKind, QStringLiteral("%1 locked notes were left out (the tool cannot open them)%2")
                                         .arg(trouble.locked)
                                         .arg(trouble.lockedTitles.isEmpty() ? QString()
                                                                             : QStringLiteral(": ") + trouble.lockedTitles.join(QStringLiteral(", "))));
    if (trouble.badBodies > 0)
        reader.warn(contents, kKind, QStringLiteral("%1 note bodies could not be read (not gzip or not the expected "
                                                    "message) and were left empty").arg(trouble.badBodies));
    if (trouble.badDates > 0)
        reader.warn(contents, kKind, QStringLiteral("%1 note dates out of range were left empty").arg(trouble.badDates));
    if (trouble.missing > 0)
        reader.warn(contents, kKind, QStringLiteral("%1 note attachments are not in the backup; each is named in its note")
                                         .arg(trouble.missing));
    // An empty set is not recorded and is freed on return; release() gives up ownership so that
    // the pointer does not delete a recorded one.
    if (set->count(PRData::AllRecords) > 0)
        contents.recordSets.insert(kKind, set.release());
    return true;
}
