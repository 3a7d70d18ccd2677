/*
 * Runs MediaEntry::prepare on sample files and checks what it reports: the kind, the file to show,
 * size, length, poster, note or problem. Around it stand tests of the neighbouring parts:
 * MediaSniff tells formats by their first bytes, MediaMarkup writes links and durations, and
 * MediaBatch handles a list of files. Output goes to a QTemporaryDir local to the test function
 * and removed when it ends, so no test depends on another. Copies are named after the base name
 * passed in, so entries prepared into one folder need different ones.
 */
#include "media/avmedia.h"
#include "media/mediabatch.h"
#include "media/mediaentry.h"
#include "media/mediamarkup.h"
#include "media/mediasniff.h"
#include "support/testsupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Lets Qt Test keep the enum in a table column: addColumn and QFETCH need a type known to the
// meta-type system.
Q_DECLARE_METATYPE(MediaEntry::Kind)

namespace {

// Gives the path of a sample in the test data. It does not check that the file exists, which the
// row for a missing file relies on.
QString media(const QString &name)
{
    return testsupport::dataPath(QStringLiteral("media/") + name);
}

} // namespace

// What the media entry makes of real pictures, sounds and films, and of damaged ones.
class TestMediaEntry : public QObject
{
    Q_OBJECT

private slots:
    void sniffsTheBytes_data()
    {
        QTest::addColumn<QByteArray>("head");
        // Formats travel through the table as int, so this enum needs no meta-type declaration.
        QTest::addColumn<int>("format");
        QTest::newRow("jpeg") << QByteArray("\xFF\xD8\xFF\xE0", 4) << int(MediaSniff::Jpeg);
        // The length is passed because the bytes hold zeros, at which a plain C string would end.
        // The first four bytes are the box size, big-endian: 0x18 is 24, the whole array. The
        // literal is split because the f of ftyp would be read as another hexadecimal digit of
        // \x18.
        QTest::newRow("heic brand") << QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24) << int(MediaSniff::Heif);
        // A HEIF picture told by a compatible brand alone.
        QTest::newRow("heif compatible brand") << QByteArray("\0\0\0\x18" "ftypXXXX\0\0\0\0mp41msf1", 24) << int(MediaSniff::Heif);
        QTest::newRow("quicktime") << QByteArray("\0\0\0\x14" "ftypqt  \0\0\x02\0qt  ", 20) << int(MediaSniff::IsoMedia);
        // A brand beyond the box's own size is not read as the file's.
        QTest::newRow("brand past the box") << QByteArray("\0\0\0\x10" "ftypM4A \0\0\0\0heic", 20) << int(MediaSniff::IsoMedia);
        // There is no ftyp box here: an 8-byte wide box comes first, followed by mdat.
        QTest::newRow("old quicktime") << QByteArray("\0\0\0\x08wide\0\0\x29\x7Dmdat", 16) << int(MediaSniff::IsoMedia);
        QTest::newRow("caf") << QByteArray("caff\0\x01\0\0desc", 12) << int(MediaSniff::Caf);
        QTest::newRow("amr") << QByteArray("#!AMR\n<", 7) << int(MediaSniff::Amr);
        QTest::newRow("tiff big-endian") << QByteArray("MM\0*\0\0\0\x08", 8) << int(MediaSniff::Tiff);
        // WebP and WAV both begin with RIFF and a length; the four letters at offset 8 tell them
        // apart.
        QTest::newRow("webp") << QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16) << int(MediaSniff::WebP);
        QTest::newRow("wav") << QByteArray("RIFF\0\0\0\0WAVEfmt ", 16) << int(MediaSniff::Wav);
        QTest::newRow("text") << QByteArray("Hello there") << int(MediaSniff::Unknown);
        QTest::newRow("empty") << QByteArray() << int(MediaSniff::Unknown);
        // Three bytes do not even fill the box size, so the sniffer must cope with input shorter
        // than the fields it looks for.
        QTest::newRow("cut ftyp") << QByteArray("\0\0\0", 3) << int(MediaSniff::Unknown);
    }
    void sniffsTheBytes()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, format);
        QCOMPARE(int(MediaSniff::sniff(head)), format);
    }

    void preparesWhatABrowserShows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<MediaEntry::Kind>("kind");
        QTest::addColumn<QString>("shown");     // "original", or the suffix of the converted copy
        // The size as shown, after any turn: the upright film is 64 by 96 where the lying one is
        // 96 by 64. Sounds have the invalid QSize().
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("durationMs");    // -1: not checked
        QTest::addColumn<bool>("poster");
        QTest::addColumn<QString>("note");

        QTest::newRow("jpeg as it is") << "photo.jpg" << MediaEntry::Picture << "original" << QSize(64, 48) << -1 << false << "";
        QTest::newRow("jpeg held upright") << "photo-upright.jpg" << MediaEntry::Picture << "original" << QSize(48, 64) << -1 << false << "";
        QTest::newRow("heic to jpeg") << "photo.heic" << MediaEntry::Picture << ".jpg" << QSize(64, 48) << -1 << false << "";
        QTest::newRow("sticker to png") << "sticker.heic" << MediaEntry::Picture << ".png" << QSize(40, 40) << -1 << false << "";
        QTest::newRow("tiff to jpeg") << "photo.tiff" << MediaEntry::Picture << ".jpg" << QSize(32, 24) << -1 << false << "";
        QTest::newRow("caf opus") << "voice-opus.caf" << MediaEntry::Sound << ".m4a" << QSize() << 2000 << false << "";
        QTest::newRow("caf aac") << "voice-aac.caf" << MediaEntry::Sound << ".m4a" << QSize() << 1550 << false << "";
        QTest::newRow("caf pcm") << "voice-pcm.caf" << MediaEntry::Sound << ".m4a" << QSize() << 1000 << false << "";
        QTest::newRow("amr") << "voice.amr" << MediaEntry::Sound << ".m4a" << QSize() << 1500 << false << "";
        QTest::newRow("m4a as it is") << "voice.m4a" << MediaEntry::Sound << "original" << QSize() << 2500 << false << "";
        QTest::newRow("h264 as it is") << "film-h264.mov" << MediaEntry::Film << "original" << QSize(96, 64) << 2000 << true << "";
        QTest::newRow("hevc to h264") << "film-hevc.mov" << MediaEntry::Film << ".mp4" << QSize(96, 64) << 2000 << true << "";
        // Held upright: shown, and its poster drawn, a quarter turned.
        QTest::newRow("hevc held upright") << "film-hevc-upright.mov" << MediaEntry::Film << ".mp4" << QSize(64, 96) << 2000 << true << "";
        // The bytes win over the name: CAF data called .jpg is converted as sound. The mismatch
        // goes into the note and not into the problem, because the entry can still be shown.
        QTest::newRow("a sound named a picture") << "song.jpg" << MediaEntry::Sound << ".m4a" << QSize() << 2000 << false
                                                 << "named .jpg, but its bytes are a CAF audio";
    }
    void preparesWhatABrowserShows()
    {
        QFETCH(QString, file);
        QFETCH(MediaEntry::Kind, kind);
        QFETCH(QString, shown);
        QFETCH(QSize, size);
        QFETCH(int, durationMs);
        QFETCH(bool, poster);
        QFETCH(QString, note);
        QTemporaryDir dir;
        // Copies take their name from the base "a", so photo.heic becomes a.jpg in the temporary
        // folder. A file that a browser can show is not copied, and shown is then the source path
        // itself.
        const MediaEntry::Result result = MediaEntry::prepare(media(file), dir.path(), QStringLiteral("a"), MediaEntry::Options());
        QCOMPARE(result.problem, QString());
        QCOMPARE(result.kind, kind);
        QCOMPARE(result.original, media(file));
        QCOMPARE(result.bytes, QFileInfo(media(file)).size());
        QCOMPARE(result.shown, shown == QLatin1String("original") ? media(file) : dir.filePath(QStringLiteral("a") + shown));
        // The path could be right while the file is absent or empty; size() is 0 in both cases.
        QVERIFY(QFileInfo(result.shown).size() > 0);
        QCOMPARE(result.size, size);
        // The length may be off by 100 ms either way, so 1550 accepts 1450 to 1650.
        if (durationMs >= 0)
            QVERIFY2(qAbs(result.durationMs - durationMs) <= 100, qPrintable(QString::number(result.durationMs)));
        // This also covers the rows without a poster, since exists() is false for an empty path.
        QCOMPARE(QFileInfo::exists(result.poster), poster);
        if (poster)
            QCOMPARE(QImage(result.poster).size(), size);
        QCOMPARE(result.note, note);
        // Whatever was converted is what a browser plays: AAC sound, H.264 pictures.
        if (kind != MediaEntry::Picture && shown != QLatin1String("original")) {
            // The copy is opened afresh because its suffix does not tell the codecs inside. Both
            // .m4a and .mp4 are ISO media files, so one format serves for sound and film.
            AvMedia converted;
            QString problem;
            QVERIFY2(converted.open(result.shown, MediaSniff::IsoMedia, problem), qPrintable(problem));
            QCOMPARE(converted.info().audioCodec, QStringLiteral("aac"));
            // A converted sound must report no video codec at all, hence the empty string.
            QCOMPARE(converted.info().videoCodec, kind == MediaEntry::Film ? QStringLiteral("h264") : QString());
            // The copy turns its pictures as the original does.
            AvMedia source;
            // The turn is compared with the source and not with a fixed number, so lying and
            // upright films share the check. A copy that lost it would be played on its side.
            if (kind == MediaEntry::Film) {
                QVERIFY(source.open(media(file), MediaSniff::IsoMedia, problem));
                QCOMPARE(converted.info().rotation, source.info().rotation);
            }
        }
    }

    void uprightPosterIsTurned()
    {
        // The upright film's display matrix turns its pictures a quarter counter-clockwise
        // (FFmpeg's reading of it: "rotation of 90 degrees"), so its poster is the lying one's
        // first picture turned so.
        QTemporaryDir dir;
        // The base names "l" and "u" keep the two posters apart in the shared folder.
        const MediaEntry::Result lying = MediaEntry::prepare(media(QStringLiteral("film-hevc.mov")), dir.path(),
                                                             QStringLiteral("l"), MediaEntry::Options());
        const MediaEntry::Result upright = MediaEntry::prepare(media(QStringLiteral("film-hevc-upright.mov")), dir.path(),
                                                               QStringLiteral("u"), MediaEntry::Options());
        // QTransform turns clockwise for positive angles, because y grows downwards in images, so
        // -90 is counter-clockwise. The 96 by 64 poster becomes 64 by 96.
        const QImage turned = QImage(lying.poster).transformed(QTransform().rotate(-90));
        const QImage poster(upright.poster);
        // The sizes must agree before the loop, which reads both images at the same coordinates.
        QCOMPARE(poster.size(), turned.size());
        // Counts the sampled points that differ clearly. The posters are lossy JPEG files, so
        // equality pixel by pixel cannot be asked for.
        int far = 0;
        // Taking every fourth pixel both ways gives 16 times 24, or 384 points, for a 64 by 96
        // poster.
        for (int y = 0; y < poster.height(); y += 4) {
            for (int x = 0; x < poster.width(); x += 4) {
                const QColor a = poster.pixelColor(x, y);
                const QColor b = turned.pixelColor(x, y);
                // The comparison binds tighter than +=, so a point adds 1 or 0 and not its colour
                // distance. A distance of up to 60, summed over three channels, still counts as
                // equal.
                far += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) > 60;
            }
        }
        // Up to 19 of the 384 points may differ, about 5 percent.
        QVERIFY2(far < 20, qPrintable(QString::number(far)));
    }

    void stickerKeepsItsTransparency()
    {
        QTemporaryDir dir;
        const MediaEntry::Result result = MediaEntry::prepare(media(QStringLiteral("sticker.heic")), dir.path(),
                                                              QStringLiteral("s"), MediaEntry::Options());
        const QImage sticker(result.shown);
        // Alpha is compared exactly but colour only by range, because lossy picture coding shifts
        // colours a little.
        QCOMPARE(sticker.pixelColor(0, 0).alpha(), 0);
        const QColor middle = sticker.pixelColor(20, 20);
        QCOMPARE(middle.alpha(), 255);
        QVERIFY(middle.green() > 100 && middle.red() < 60 && middle.blue() < 60);
        // A HEIC photo has no transparency to keep: its copy is a JPEG, red at the top.
        const MediaEntry::Result photo = MediaEntry::prepare(media(QStringLiteral("photo.heic")), dir.path(),
                                                             QStringLiteral("p"), MediaEntry::Options());
        // The point (32, 0) is the middle of the top edge of the 64 by 48 picture.
        const QColor top = QImage(photo.shown).pixelColor(32, 0);
        QVERIFY(top.red() > 200 && top.blue() < 60);
    }

    void saysWhyNothingShows_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("problem");   // the start of the line
        QTest::newRow("truncated heic") << "truncated.heic" << "the HEIC file is damaged or cut short";
        QTest::newRow("caf broken header") << "broken-header.caf" << "the CAF audio cannot be read: its header is damaged";
        QTest::newRow("mov cut short") << "cut-short.mov" << "the QuickTime/MP4 file cannot be read";
        QTest::newRow("text named heic") << "not-a-picture.heic"
                                         << "named .heic, but its bytes are no picture, sound or film this export reads";
        QTest::newRow("missing") << "nothing-here.jpg" << "the file is not there";
    }
    void saysWhyNothingShows()
    {
        QFETCH(QString, file);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const MediaEntry::Result result = MediaEntry::prepare(media(file), dir.path(), QStringLiteral("a"), MediaEntry::Options());
        // Only the start is compared, so the message may go on with details; on a mismatch the
        // whole of it is printed.
        QVERIFY2(result.problem.startsWith(problem), qPrintable(result.problem));
        // The problem is a single line, so no line break may come in with the details after the
        // fixed start.
        QVERIFY(!result.problem.contains(QLatin1Char('\n')));
        QCOMPARE(result.shown, QString());
        QCOMPARE(result.original, media(file));
        // Nothing half-made is left for a page to point at.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    void originalMediaConvertsNothing_data()
    {
        QTest::addColumn<QString>("file");
        // True where a browser can show the stored file itself. The other files would need a copy,
        // so with conversion off they stay unshown and carry a problem that says so.
        QTest::addColumn<bool>("shown");
        QTest::newRow("jpeg") << "photo.jpg" << true;
        QTest::newRow("h264") << "film-h264.mov" << true;
        QTest::newRow("m4a") << "voice.m4a" << true;
        QTest::newRow("heic") << "photo.heic" << false;
        QTest::newRow("caf") << "voice-opus.caf" << false;
        QTest::newRow("hevc") << "film-hevc.mov" << false;
    }
    void originalMediaConvertsNothing()
    {
        QFETCH(QString, file);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        MediaEntry::Options options;
        options.convert = false;
        // The folder "sub" does not exist beforehand, so the last check can tell that nothing was
        // created, not even an empty folder.
        const MediaEntry::Result result = MediaEntry::prepare(media(file), dir.path() + QStringLiteral("/sub"),
                                                              QStringLiteral("a"), options);
        QCOMPARE(result.shown, shown ? media(file) : QString());
        QCOMPARE(result.problem.startsWith(QLatin1String("kept as stored: a browser cannot")), !shown);
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/sub")));
    }

    void longHevcIsShownByItsPoster()
    {
        QTemporaryDir dir;
        MediaEntry::Options options;
        // The budget is 96 * 64 * 1 = 6144 pixel seconds. The film lasts about 2 seconds and needs
        // some 12288, so it is over the limit.
        options.filmPixelSeconds = 96 * 64 * 1.0;   // one second of this film's pictures
        const MediaEntry::Result result = MediaEntry::prepare(media(QStringLiteral("film-hevc.mov")), dir.path(),
                                                              QStringLiteral("f"), options);
        QCOMPARE(result.problem, QString());
        // Being over the limit is no problem in the sense of a damaged file: the note tells it,
        // and the poster is there in place of a playable film.
        QCOMPARE(result.shown, QString());
        QCOMPARE(result.poster, dir.filePath(QStringLiteral("f-poster.jpg")));
        QCOMPARE(result.note, QStringLiteral("a HEVC film too long to convert here: shown by its first picture"));
    }

    void linksFromThePage_data()
    {
        QTest::addColumn<QString>("written");
        // The folder the page ends up in, or empty if it stays where it was written. It matters
        // for files outside the page: /out/phone is ../phone from /out/Ann, but would be
        // ../../phone from /out/.stage-1/Ann and break after the move.
        QTest::addColumn<QString>("placed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("link");
        // A copy beside the page moves with it: linked from where the page was written.
        QTest::newRow("copy in a staged page") << "/out/.stage-1/Ann" << "/out/Ann" << "/out/.stage-1/Ann/image/m0.jpg"
                                               << "image/m0.jpg";
        // An original outside is linked from where the page ends up.
        QTest::newRow("original outside a staged page") << "/out/.stage-1/Ann" << "/out/Ann"
                                                        << "/out/phone/phone.media/IMG 1 (2).HEIC"
                                                        << "../phone/phone.media/IMG%201%20%282%29.HEIC";
        // Three steps up lead from /out/messages/Ann to the root. Characters that are special in
        // HTML are percent-encoded, so the link can stand in an attribute.
        QTest::newRow("page not staged") << "/out/messages/Ann" << "" << "/data/a&b\"c<d>.jpg"
                                         << "../../../data/a%26b%22c%3Cd%3E.jpg";
        // Encoding goes by UTF-8 bytes: the accented letter is C3 A9 and gives %C3%A9.
        QTest::newRow("non-ASCII name") << "/out/page" << "" << "/out/page/image/caf\u00e9.m4a" << "image/caf%C3%A9.m4a";
    }
    void linksFromThePage()
    {
        QFETCH(QString, written);
        QFETCH(QString, placed);
        QFETCH(QString, file);
        QFETCH(QString, link);
        QCOMPARE(MediaMarkup::link({written, placed}, file), link);
    }

    void durationAsPlayersShowIt_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        // The casts are needed because Qt Test wants a value of exactly the column's type, and a
        // plain 0 is an int.
        QTest::newRow("nothing") << qint64(0) << "0:00";
        // Parts of a second are cut off and not rounded, so 1999 ms is still 0:01.
        QTest::newRow("short of two seconds") << qint64(1999) << "0:01";
        QTest::newRow("a minute and one") << qint64(61000) << "1:01";
        QTest::newRow("minutes of two digits") << qint64(754000) << "12:34";
        // 3723 seconds are 1 hour, 2 minutes and 3 seconds. Minutes are padded to two digits only
        // after an hour; 61 seconds stay 1:01.
        QTest::newRow("an hour") << qint64(3723000) << "1:02:03";
        QTest::newRow("below zero") << qint64(-5) << "0:00";
    }
    void durationAsPlayersShowIt()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(MediaMarkup::durationText(ms), text);
    }

    // add() hands out indexes from 0, and result() takes the same index after run(). The damaged
    // file at 2 and the unconverted one at 4 sit among converted ones, so results that left out
    // failures or followed the order of finishing would show up under wrong indexes.
    void batchKeepsTheOrder()
    {
        QTemporaryDir dir;
        MediaBatch batch{MediaEntry::Options()};
        const QStringList files{QStringLiteral("photo.heic"), QStringLiteral("voice.amr"), QStringLiteral("truncated.heic"),
                                QStringLiteral("film-hevc.mov"), QStringLiteral("photo.jpg"), QStringLiteral("voice-opus.caf")};
        // The index is also part of the base name, so the entries can share one folder without
        // overwriting each other.
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(batch.add(media(files.at(i)), dir.path(), QStringLiteral("m%1").arg(i)), i);
        batch.run(3);
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(batch.result(i).original, media(files.at(i)));
        QCOMPARE(batch.result(0).shown, dir.filePath(QStringLiteral("m0.jpg")));
        QCOMPARE(batch.result(1).shown, dir.filePath(QStringLiteral("m1.m4a")));
        // A damaged file keeps its place and does not stop the ones after it.
        QVERIFY(!batch.result(2).problem.isEmpty());
        QCOMPARE(batch.result(3).shown, dir.filePath(QStringLiteral("m3.mp4")));
        QCOMPARE(batch.result(4).shown, media(files.at(4)));
        QCOMPARE(batch.result(5).shown, dir.filePath(QStringLiteral("m5.m4a")));
    }
};

// This main creates only a QCoreApplication, so the tests need no display; QImage works without a
// GUI application.
QTEST_GUILESS_MAIN(TestMediaEntry)
#include "tst_mediaentry.moc"
