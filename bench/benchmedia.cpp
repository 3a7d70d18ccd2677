/*
 * Times the conversion of phone-like attachments by MediaBatch. For each kind, one original is
 * produced with heif-enc or ffmpeg and kept in the work folder, and then copied once per file to
 * convert. All of that happens before the clock starts; only the batch run and the reading of its
 * results are timed. Originals and copies are reused by later sizes in the same folder, while the
 * output folder is cleared before every run.
 */
#include "benchmedia.h"

#include "media/mediabatch.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>

namespace {

// One original of each kind, as a phone makes it; the rows convert copies of it.
struct Original {
    const char *name;
    // The original's name in the work folder and the ending of every copy's name, such as
    // in-0-photo.heic.
    const char *file;
};
// original() recognises a kind by the address of these constants, so they must be passed by
// reference. A copied Original would match neither the photo nor the voice and be made as a film,
// and a new kind needs a branch of its own there.
const Original kPhoto = {"media heic photos", "photo.heic"};
const Original kVoice = {"media caf voice", "voice.caf"};
const Original kFilm = {"media hevc film", "film.mov"};

// Waits without a time limit, as encoding can be slow. A program that cannot be started, crashes
// or exits non-zero gives false.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Made once in the work folder, outside the timed part; empty when the tool is missing.
QString original(const Original &kind, const QDir &work)
{
    const QString path = work.filePath(QLatin1String(kind.file));
    // An original from an earlier size is used again, so the slow encoding is done once per work
    // folder.
    if (QFileInfo::exists(path))
        return path;
    bool made = false;
    if (&kind == &kPhoto) {
        // 4032 x 3024, a phone camera's picture: a gradient with detail, so the encoder works.
        QImage picture(4032, 3024, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 4032, 3024);
        gradient.setColorAt(0, Qt::darkBlue);
        gradient.setColorAt(1, Qt::yellow);
        // A new QImage has undefined pixels; this fill covers all of them.
        painter.fillRect(picture.rect(), gradient);
        // Scatters 400 coloured blocks by fixed arithmetic, so the picture is the same every time.
        // Block 5 lands at x = 4885 % 4000 = 885 and y = 3155 % 3000 = 155.
        for (int i = 0; i < 400; ++i)
            painter.fillRect((i * 977) % 4000, (i * 631) % 3000, 40, 30, QColor::fromHsv(i % 360, 200, 200));
        painter.end();
        const QString png = work.filePath(QStringLiteral("photo.png"));
        // heif-enc reads a file, hence the PNG in between; it is not started if the PNG could not
        // be saved.
        made = picture.save(png) && run(QStringLiteral("heif-enc"), {QStringLiteral("-q"), QStringLiteral("50"),
                                                                     QStringLiteral("-o"), path, png});
    } else if (&kind == &kVoice) {
        // A minute's voice message as current phones record it: Opus, 24 kHz, mono.
        made = run(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                              QStringLiteral("lavfi"), QStringLiteral("-i"),
                                              QStringLiteral("anoisesrc=d=60:c=pink:r=24000:a=0.2"), QStringLiteral("-c:a"),
                                              QStringLiteral("libopus"), QStringLiteral("-b:a"), QStringLiteral("24k"),
                                              QStringLiteral("-y"), path});
    } else {
        // Ten seconds of a 1280 x 720 film at 30 frames, HEVC with AAC, as a phone's.
        made = run(QStringLiteral("ffmpeg"), {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                                              QStringLiteral("lavfi"), QStringLiteral("-i"),
                                              QStringLiteral("testsrc2=size=1280x720:rate=30:duration=10"),
                                              QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                              QStringLiteral("sine=frequency=440:duration=10"), QStringLiteral("-c:v"),
                                              QStringLiteral("libx265"), QStringLiteral("-x265-params"),
                                              QStringLiteral("log-level=none"), QStringLiteral("-tag:v"), QStringLiteral("hvc1"),
                                              QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"),
                                              QStringLiteral("-y"), path});
    }
    return made && QFileInfo::exists(path) ? path : QString();
}

BenchResult convert(const Original &kind, int files, const QDir &work)
{
    const QString source = original(kind, work);
    if (source.isEmpty()) {
        BenchResult missing;
        missing.note = QStringLiteral("heif-enc or ffmpeg missing: the inputs cannot be made");
        return missing;
    }
    // Each page's attachment is a file of its own.
    QStringList copies;
    // Going from 10 files to 50 adds only 40 copies. The check for an existing copy is needed
    // because QFile::copy refuses to overwrite and would return false.
    for (int i = 0; i < files; ++i) {
        const QString copy = work.filePath(QStringLiteral("in-%1-%2").arg(i).arg(QLatin1String(kind.file)));
        if (!QFileInfo::exists(copy) && !QFile::copy(source, copy))
            return BenchResult();
        copies.append(copy);
    }
    const QString out = work.filePath(QStringLiteral("out"));
    // Without this, files left by an earlier size would be counted in the megabytes written below.
    QDir(out).removeRecursively();
    MediaBatch batch{MediaEntry::Options()};
    // Results are fetched later by the same index, so the order of adding must match copies.
    for (int i = 0; i < files; ++i)
        batch.add(copies.at(i), out, QStringLiteral("m%1").arg(i));
    BenchResult result = measure(files, [&]() -> qint64 {
        batch.run();
        qint64 read = 0;
        for (int i = 0; i < files; ++i) {
            // One file with nothing to show, or with a problem reported, fails the whole run, so a
            // speed is never given for a partly converted batch.
            if (batch.result(i).shown.isEmpty() || !batch.result(i).problem.isEmpty())
                return -1;
            read += batch.result(i).bytes;
        }
        // MB a second of the originals read, not of the copies written.
        return read;
    });
    // These are decimal megabytes: 10 copies of a 2,000,000-byte original read as 20.0 MB.
    result.note = QStringLiteral("%1 MB written from %2 MB of originals")
                      .arg(folderSize(out) / 1e6, 0, 'f', 1)
                      .arg(files * fileSize(source) / 1e6, 0, 'f', 1);
    return result;
}

BenchCase mediaCase(const Original &kind, const QList<int> &sizes)
{
    BenchCase c;
    c.name = QLatin1String(kind.name);
    c.sizes = sizes;
    c.hasFloor = false;
    // Capturing by reference is valid only because the kinds are constants that live as long as
    // the program. It also keeps the address that original() compares.
    c.run = [&kind](int size, const QDir &work) { return convert(kind, size, work); };
    return c;
}

} // namespace

namespace benchmedia {

QList<BenchCase> cases()
{
    // The sizes are numbers of files, so a film row of 8 converts 80 seconds of video.
    return {mediaCase(kPhoto, {10, 50}), mediaCase(kVoice, {10, 50}), mediaCase(kFilm, {2, 8})};
}

} // namespace benchmedia
