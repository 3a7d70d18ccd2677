/*
 * Checks that the picture files in the folder beside the test program are present and can be
 * loaded. The emoji names are taken from the table rows in the helper's source, the names of the
 * other pictures are listed here, and a font notice must lie in the same folder.
 */
#include "emoji/emojihelper.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QtTest>

// The pictures the pages name are made by the build into Resource/Emoji_files.
class TestEmojiPictures : public QObject
{
    Q_OBJECT

    QString folder() const
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/Resource/Emoji_files/");
    }

private slots:
    void cleanupTestCase() { EmojiHelper::release(); }

    void everyEmojiHasItsPicture()
    {
        // Each picture the helper can name, one table row at a time.
        const QString source = QString::fromUtf8([] {
            // If the source cannot be opened the result is empty, no row matches and the loop does
            // not run. The final count then reports 0 instead of 467, so the test cannot pass
            // without having checked anything.
            QFile file(QStringLiteral(PDEXPORT_SOURCE_DIR "/src/emoji/emojihelper.cpp"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }());
        const QRegularExpression row(QStringLiteral("\"([a-z]+_\\d\\d_\\d\\d\\.png)\"\\},$"),
                                     QRegularExpression::MultilineOption);
        int count = 0;
        // The iterator moves on inside the body through next(), so count goes up once per row.
        for (auto it = row.globalMatch(source); it.hasNext(); ++count) {
            const QString name = it.next().captured(1);
            // A QImage is null both when the file is missing and when it cannot be decoded, so one
            // check covers both.
            const QImage picture(folder() + name);
            QVERIFY2(!picture.isNull(), qPrintable(name));
            QVERIFY2(picture.height() >= 20 && picture.height() <= 24, qPrintable(name));
            QVERIFY2(picture.hasAlphaChannel(), qPrintable(name));
        }
        QCOMPARE(count, 467);
    }

    void pagePictures_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *piece : {"top-l", "top-c", "top-r", "middle-l", "bg", "middle-r", "bot-l",
                                  "bot-c", "bot-r"})
            QTest::newRow(piece) << QStringLiteral("imessage-%1.png").arg(QLatin1String(piece));
        for (const char *icon : {"sms_audio.png", "sms_map.png", "sms_image.png", "sms_video.png"})
            QTest::newRow(icon) << QString::fromLatin1(icon);
    }

    void pagePictures()
    {
        QFETCH(QString, name);
        QVERIFY(!QImage(folder() + name).isNull());
    }

    void fontNoticeTravelsWithThePictures()
    {
        // Loading the pictures would not reveal a missing notice, so its presence and its licence
        // name are checked separately.
        QFile notice(folder() + QStringLiteral("NotoColorEmoji-COPYRIGHT.txt"));
        QVERIFY(notice.open(QIODevice::ReadOnly));
        QVERIFY(notice.readAll().contains("SIL Open Font License"));
    }
};

QTEST_GUILESS_MAIN(TestEmojiPictures)
#include "tst_emojipictures.moc"
