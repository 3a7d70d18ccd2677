/*
 * Builds the benchmark's list of cases, each a name, a list of sizes, a run callback and for some
 * a peer callback that puts another program or library to the same job. The run functions here
 * make their input first, untimed, and then give measure() a lambda that does the work and returns
 * a byte count, or -1 for failure. Input and output files go into the work folder under fixed
 * names. Generated data comes from a new BenchGenerator with its default seed, so a run and its
 * peer work on equal records without sharing objects.
 */
#include "benchcase.h"
#include "benchbackupexport.h"

#include "benchbackup.h"
#include "benchgenerator.h"
#include "benchkcontacts.h"
#include "benchmedia.h"

#include "job/phonedataloader.h"
#include "job/phonedatawriter.h"

#include "emoji/emojihelper.h"
#include "frame/dataexporter.h"
#include "frame/dataimporter.h"
#include "host/prdata.h"
#include "frame/smsdataexporter.h"
#include "frame/whatsappdataexporter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <malloc.h>
#include <memory>
#include <vector>

namespace {

// Counts of contacts, messages or records, depending on the case that uses them.
const QList<int> kSizes = {10000, 100000, 1000000};
// Here the sizes are characters of text, not records.
const QList<int> kEmojiSizes = {10000, 100000, 1000000};

// Python's csv module reading the same file into a list of rows, timed inside Python.
BenchResult pythonCsvRows(const QString &path, qint64 items)
{
    // The clock starts after the imports, so interpreter start-up is not counted. list() forces
    // every row to be parsed and kept; without it the reader would yield rows lazily and almost
    // nothing would be timed. utf-8-sig drops a leading byte order mark if there is one.
    static const char *script =
        "import csv, sys, time\n"
        "t = time.perf_counter()\n"
        "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
        "    rows = list(csv.reader(f))\n"
        "print(time.perf_counter() - t)\n";
    BenchResult result;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // The -1 waits without a time limit, as the largest input may exceed the default of 30
    // seconds. A script that raises an exception exits non-zero and ends here too.
    if (!python.waitForFinished(-1) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        result.note = QStringLiteral("python3 not available");
        return result;
    }
    result.seconds = python.readAllStandardOutput().trimmed().toDouble();
    result.items = items;
    result.bytes = fileSize(path);
    result.ok = result.seconds > 0;
    return result;
}

// Keeps generated contacts alive for as long as a case uses them. The exporters get list and
// groups, so the struct has to outlive the export; the unique_ptr members also make it impossible
// to copy.
struct Contacts {
    std::vector<std::unique_ptr<IosContact>> owned;
    QList<const IosContact *> list;
    QMap<QString, qint64> groups;

    // Each construction starts a new generator, so two objects of the same count hold equal
    // contacts. importContacts passes 0 to get the groups without any contacts.
    explicit Contacts(int count) { BenchGenerator().makeContacts(count, owned, list, groups); }
};

// The same arrangement for messages: count is the total of messages, not of sessions.
struct Sessions {
    std::vector<std::unique_ptr<MsgSession>> owned;
    QList<const MsgSession *> list;

    explicit Sessions(int count) { BenchGenerator().makeSessions(count, owned, list); }
};

int fileMode(DATA_FT type)
{
    // Every vCard form writes one file holding all cards.
    return type == FT_VCARD || type == FT_VCARD_GMAIL || type == FT_VCARD_YAHOO ? 2 : 0;
}

// The contacts are generated before measure() starts; building the exporter, writing the file and
// asking for its size all fall inside the timed part.
BenchResult exportContacts(DATA_FT type, int size, const QDir &work)
{
    const Contacts input(size);
    const QString path = work.filePath(QStringLiteral("contacts.out"));
    return measure(size, [&]() -> qint64 {
        DataExporter exporter(input.list, input.groups);
        if (exporter.export2(path, type, fileMode(type)) != 0)
            return -1;
        return fileSize(path);
    });
}

// Writes the contacts with our own writer, untimed, as the file a reader case reads.
QString contactFile(DATA_FT type, int size, const QDir &work)
{
    // The run and the peer of a reader case each come through here, and the fixed seed gives both
    // the same file content. An empty path tells the caller that the export failed.
    const Contacts input(size);
    const QString path = work.filePath(type == FT_CSV ? QStringLiteral("contacts.csv")
                                                      : QStringLiteral("contacts.vcf"));
    DataExporter exporter(input.list, input.groups);
    return exporter.export2(path, type, fileMode(type)) == 0 ? path : QString();
}

// Times reading a file that contactFile wrote just before, then checks that as many contacts came
// back as went in.
BenchResult importContacts(DATA_FT type, int size, const QDir &work)
{
    const QString path = contactFile(type, size, work);
    if (path.isEmpty())
        return BenchResult();
    const QMap<QString, qint64> groups = Contacts(0).groups;
    // Declared outside the lambda so that the contacts survive the timed part; counting and
    // deleting them is not measured.
    QList<IosContact *> read;
    BenchResult result = measure(size, [&]() -> qint64 {
        DataImporter importer(path, groups);
        // Only a negative return counts as failure here; a short read is caught by the count
        // below.
        if (importer.import(read, type, 0) < 0)
            return -1;
        return fileSize(path);
    });
    // The number really read replaces the requested one. If 9999 of 10000 come back, the result is
    // failed and noted as "read 9999 of 10000 contacts".
    result.items = read.size();
    if (read.size() != size) {
        result.ok = false;
        result.note = QStringLiteral("read %1 of %2 contacts").arg(read.size()).arg(size);
    }
    // The list owns its contacts, including those read before a failed import gave up, so they are
    // deleted on every path that reached the importer.
    qDeleteAll(read);
    return result;
}

BenchResult exportMessages(DATA_FT type, int size, const QDir &work)
{
    // HTML gets a path named as a folder, the other types a path named as a file. The size is
    // taken by what is found there after the export, a folder being summed over its files.
    const Sessions input(size);
    const QString path = work.filePath(type == FT_HTML ? QStringLiteral("pages")
                                                       : QStringLiteral("messages.out"));
    return measure(size, [&]() -> qint64 {
        SMSDataExporter exporter(input.list, {});
        if (exporter.export2(path, type, 0) != 0)
            return -1;
        return QFileInfo(path).isDir() ? folderSize(path) : fileSize(path);
    });
}

// The writer takes pointers to non-const contacts, which input.list cannot give, so they are taken
// from owned. The pointers are borrowed and valid only while input lives.
QList<IosContact *> writable(const Contacts &input)
{
    QList<IosContact *> list;
    for (const auto &contact : input.owned)
        list.append(contact.get());
    return list;
}

bool writePhoneData(const Contacts &input, const QString &path)
{
    // The file closes when this function returns, which flushes it, so callers must ask for its
    // size only afterwards. False means that it could not be opened or that the writer failed.
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && PhoneDataWriter::write(file, input.groups, writable(input));
}

BenchResult phoneDataWrite(int size, const QDir &work)
{
    const Contacts input(size);
    const QString path = work.filePath(QStringLiteral("phone.json"));
    return measure(size, [&]() -> qint64 {
        return writePhoneData(input, path) ? fileSize(path) : -1;
    });
}

// The peak beside what the records themselves hold once loaded: the loader's own cost.
BenchResult phoneDataLoad(int size, const QDir &work)
{
    const QString path = work.filePath(QStringLiteral("phone.json"));
    {
        // This scope frees the generated contacts before the memory baseline is taken below;
        // otherwise they would count in it.
        const Contacts input(size);
        if (!writePhoneData(input, path))
            return BenchResult();
    }
    // Outlives the timed lambda, so the loaded records are still held when resident memory is
    // read, and freeing them is not timed.
    PhoneData data;
    double recordsMB = 0;
    const double before = residentMB();
    BenchResult result = measure(size, [&]() -> qint64 {
        // A load that succeeds but not in place is counted as a failure, since the figures are
        // meant for the in-place path.
        PhoneDataLoader loader;
        if (!loader.load(path, data) || !loader.loadedInPlace())
            return -1;
        // What malloc keeps of the loader's freed memory is no part of the records.
        malloc_trim(0);
        recordsMB = residentMB() - before;
        return fileSize(path);
    });
    if (data.contacts.size() != size) {
        result.ok = false;
        result.note = QStringLiteral("read %1 of %2 contacts").arg(data.contacts.size()).arg(size);
    } else if (result.ok) {
        // With a peak of 300 MB, records of 220 MB and a file of 100 MB, this gives 80 MB beyond
        // the records and 0.80x the file. qMax keeps the figure at zero when the records measure
        // more than the peak.
        const double beyond = qMax(0.0, result.peakMB - recordsMB);
        result.note = QStringLiteral("beyond the records %1 MB, %2x the file")
                          .arg(beyond, 0, 'f', 0)
                          .arg(beyond / (result.bytes / 1048576.0), 0, 'f', 2);
    }
    return result;
}

using RecordMaker = std::unique_ptr<PRData> (BenchGenerator::*)(int count);

// Taking the maker as a pointer to member lets one function serve notes, calendar, bookmarks,
// table and chats.
BenchResult exportRecords(RecordMaker make, DATA_FT type, int size, const QDir &work)
{
    BenchGenerator generator;
    const std::unique_ptr<PRData> data = (generator.*make)(size);
    const QString out = work.filePath(QStringLiteral("records"));
    // The exporter is told the count that the data itself reports, while measure() is given the
    // requested size.
    const int items = data->count(PRData::AllRecords);
    return measure(size, [&]() -> qint64 {
        WhatsAppDataExporter exporter;
        if (exporter.export2(data.get(), out, type, QStringLiteral("Ann"),
                             QStringLiteral("bench"), items, true) != 0)
            return -1;
        return folderSize(out);
    });
}

BenchResult emojiHtml(int size)
{
    const QString text = BenchGenerator().makeEmojiText(size);
    EmojiHelper *helper = EmojiHelper::getInstance();
    // An untimed call on a short text, so that whatever the helper sets up on first use stays out
    // of the measurement.
    helper->emojiImageName(QStringLiteral("warm \U0001F600 up"), QString(), false);
    return measure(size, [&]() -> qint64 {
        // The conversion to UTF-8 is part of the timed work, and its length is the byte count
        // reported.
        return helper->emojiImageName(text, QString(), false).toUtf8().size();
    });
}

BenchResult emojiPieces(int size)
{
    const QString text = BenchGenerator().makeEmojiText(size);
    EmojiHelper *helper = EmojiHelper::getInstance();
    helper->getInfoLists(QStringLiteral("warm \U0001F600 up"));
    return measure(size, [&]() -> qint64 {
        qint64 bytes = 0;
        // A QString holds two bytes per code unit, so a piece of 5 units counts as 10 bytes.
        for (const QString &piece : helper->getInfoLists(text))
            bytes += piece.size() * 2;
        return bytes;
    });
}

BenchCase contactExport(const QString &name, DATA_FT type)
{
    BenchCase c;
    c.name = name;
    c.sizes = kSizes;
    // The type is captured by value because the callback is called long after this function has
    // returned.
    c.run = [type](int size, const QDir &work) { return exportContacts(type, size, work); };
    return c;
}

BenchCase messageExport(const QString &name, DATA_FT type)
{
    BenchCase c;
    c.name = name;
    c.sizes = kSizes;
    c.run = [type](int size, const QDir &work) { return exportMessages(type, size, work); };
    return c;
}

BenchCase recordExport(const QString &name, RecordMaker make, DATA_FT type)
{
    BenchCase c;
    c.name = name;
    c.sizes = kSizes;
    c.run = [make, type](int size, const QDir &work) {
        return exportRecords(make, type, size, work);
    };
    return c;
}

} // namespace

// For the cases built in this function, only callbacks are stored; data is generated and files are
// written when a caller invokes run or peer.
QList<BenchCase> benchCases()
{
    QList<BenchCase> cases;
    cases << contactExport(QStringLiteral("contacts csv generic"), FT_CSV)
          << contactExport(QStringLiteral("contacts csv aol"), FT_CSV_AOL)
          << contactExport(QStringLiteral("contacts csv hotmail"), FT_CSV_HOTMAIL)
          << contactExport(QStringLiteral("contacts csv outlook"), FT_CSV_OUTLOOK);

    BenchCase vcard = contactExport(QStringLiteral("contacts vcard generic"), FT_VCARD);
    vcard.peerName = QStringLiteral("KContacts exportVCards");
    // The peer generates its own contacts instead of relying on run having been called first.
    vcard.peer = [](int size, const QDir &work) {
        const Contacts input(size);
        return benchkcontacts::write(input.list, work.filePath(QStringLiteral("kcontacts.vcf")));
    };
    cases << vcard << contactExport(QStringLiteral("contacts vcard gmail"), FT_VCARD_GMAIL)
          << contactExport(QStringLiteral("contacts vcard yahoo"), FT_VCARD_YAHOO);

    BenchCase csvReader;
    csvReader.name = QStringLiteral("contacts csv reader");
    csvReader.sizes = kSizes;
    csvReader.hasFloor = false;
    csvReader.run = [](int size, const QDir &work) { return importContacts(FT_CSV, size, work); };
    csvReader.peerName = QStringLiteral("Python csv rows");
    csvReader.peer = [](int size, const QDir &work) {
        // Writes the file again, untimed, so the peer does not depend on what run left in the work
        // folder.
        const QString path = contactFile(FT_CSV, size, work);
        return pythonCsvRows(path, size);
    };
    cases << csvReader;

    BenchCase vcardReader;
    vcardReader.name = QStringLiteral("contacts vcard reader");
    vcardReader.sizes = kSizes;
    vcardReader.hasFloor = false;
    vcardReader.run = [](int size, const QDir &work) {
        return importContacts(FT_VCARD, size, work);
    };
    vcardReader.peerName = QStringLiteral("KContacts parseVCards");
    vcardReader.peer = [](int size, const QDir &work) {
        return benchkcontacts::read(contactFile(FT_VCARD, size, work));
    };
    cases << vcardReader;

    BenchCase phoneWrite;
    phoneWrite.name = QStringLiteral("phone-data write");
    phoneWrite.sizes = kSizes;
    phoneWrite.run = phoneDataWrite;
    BenchCase phoneLoad;
    phoneLoad.name = QStringLiteral("phone-data load");
    phoneLoad.sizes = kSizes;
    phoneLoad.hasFloor = false;
    phoneLoad.run = phoneDataLoad;
    cases << phoneWrite << phoneLoad;

    cases << messageExport(QStringLiteral("messages csv"), FT_CSV)
          << messageExport(QStringLiteral("messages txt"), FT_TXT)
          << messageExport(QStringLiteral("messages html"), FT_HTML);

    cases << recordExport(QStringLiteral("notes csv"), &BenchGenerator::makeNotes, FT_CSV)
          << recordExport(QStringLiteral("notes txt"), &BenchGenerator::makeNotes, FT_TXT)
          << recordExport(QStringLiteral("calendar ics"), &BenchGenerator::makeCalendar, FT_ICS)
          << recordExport(QStringLiteral("bookmarks html"), &BenchGenerator::makeBookmarks,
                          FT_HTML)
          << recordExport(QStringLiteral("table html"), &BenchGenerator::makeTable, FT_HTML)
          << recordExport(QStringLiteral("chats csv"), &BenchGenerator::makeChats, FT_CSV)
          << recordExport(QStringLiteral("chats txt"), &BenchGenerator::makeChats, FT_TXT)
          << recordExport(QStringLiteral("chats html"), &BenchGenerator::makeChats, FT_HTML);

    BenchCase html;
    html.name = QStringLiteral("emoji html");
    html.sizes = kEmojiSizes;
    html.hasFloor = false;
    // The work folder is ignored, as the emoji cases stay in memory.
    html.run = [](int size, const QDir &) { return emojiHtml(size); };
    BenchCase pieces;
    pieces.name = QStringLiteral("emoji pieces");
    pieces.sizes = kEmojiSizes;
    pieces.hasFloor = false;
    pieces.run = [](int size, const QDir &) { return emojiPieces(size); };
    cases << html << pieces;

    cases << benchbackup::readCase(QStringLiteral("contacts"), {10000, 100000})
          << benchbackup::readCase(QStringLiteral("calls"), {100000, 1000000})
          << benchbackup::readCase(QStringLiteral("calendar"), {10000, 100000})
          << benchbackup::encryptedReadCase({100000, 1000000})
          << benchbackup::infoCase({100000, 1000000})
          << benchbackup::fileDecryptCase({64, 512});
    cases << backupExportCases();
    cases << benchmedia::cases();
    return cases;
}
