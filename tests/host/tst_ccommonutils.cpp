#include "host/ccommonutils.h"

#include "support/testsupport.h"

#include <QtTest>

class TestCCommonUtils : public QObject
{
    Q_OBJECT

private slots:
    void uniqFileName_data();
    void uniqFileName();
    void uniqFileNameSeriesForOneName();
    void copyFile_data();
    void copyFile();
    void copyFileRefuses_data();
    void copyFileRefuses();
    void rmDir();
    void readThumbFileData_data();
    void readThumbFileData();
    void isOthersType_data();
    void isOthersType();
    void getMessagesName_data();
    void getMessagesName();
    void datetimeToMinute_data();
    void datetimeToMinute();
};

void TestCCommonUtils::uniqFileName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("counterAfter");

    QTest::newRow("free name") << QStringList() << ".txt" << 0 << "name.txt" << 0;
    QTest::newRow("taken once") << QStringList{"name.txt"} << ".txt" << 0 << "name(1).txt" << 1;
    QTest::newRow("taken twice") << QStringList{"name.txt", "name(1).txt"} << ".txt" << 0
                                 << "name(2).txt" << 2;
    QTest::newRow("free numbered name at the counter")
        << QStringList{"name.txt", "name(2).txt"} << ".txt" << 1 << "name(1).txt" << 1;
    QTest::newRow("continues from the counter") << QStringList() << ".txt" << 5 << "name(5).txt" << 5;
    QTest::newRow("counter past a taken name") << QStringList{"name(3).txt"} << ".txt" << 3
                                               << "name(4).txt" << 4;
    QTest::newRow("negative counter starts over") << QStringList() << ".txt" << -4 << "name.txt" << 0;
    QTest::newRow("no suffix") << QStringList{"name"} << "" << 0 << "name(1)" << 1;
    QTest::newRow("other suffix is another name") << QStringList{"name.csv"} << ".txt" << 0
                                                  << "name.txt" << 0;
}

void TestCCommonUtils::uniqFileName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, suffix);
    QFETCH(int, counter);
    QFETCH(QString, expected);
    QFETCH(int, counterAfter);

    QTemporaryDir temp;
    QDir dir(temp.path());
    for (const QString &file : existing)
        QVERIFY(testsupport::writeAll(dir.filePath(file), "x"));
    QCOMPARE(CCommonUtils::uniqFileName(dir, QStringLiteral("name"), suffix, counter),
             dir.absoluteFilePath(expected));
    QCOMPARE(counter, counterAfter);
}

void TestCCommonUtils::uniqFileNameSeriesForOneName()
{
    QTemporaryDir temp;
    QDir dir(temp.path());
    int counter = 0;
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        const QString path = CCommonUtils::uniqFileName(dir, QStringLiteral("page"),
                                                        QStringLiteral(".html"), counter);
        QVERIFY(testsupport::writeAll(path, "x"));
        names << QFileInfo(path).fileName();
    }
    QCOMPARE(names, (QStringList{"page.html", "page(1).html", "page(2).html", "page(3).html"}));
}

void TestCCommonUtils::copyFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("permissions");
    const QFileDevice::Permissions readWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ReadUser | QFileDevice::WriteUser;
    const QFileDevice::Permissions groupReads = readWrite | QFileDevice::ReadGroup;
    const QFileDevice::Permissions runnable = readWrite | QFileDevice::ExeOwner
        | QFileDevice::ExeUser | QFileDevice::ReadOther | QFileDevice::ExeOther;
    QTest::newRow("small") << QByteArray("\x00\x01payload", 9) << int(readWrite);
    QTest::newRow("empty") << QByteArray() << int(readWrite);
    QTest::newRow("one block") << QByteArray(1 << 16, 'b') << int(groupReads);
    QTest::newRow("past a block") << QByteArray(3 * (1 << 16) + 7, 'c') << int(runnable);
}

// The copy holds the source's bytes and takes its permissions.
void TestCCommonUtils::copyFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, permissions);
    QTemporaryDir temp;
    QDir dir(temp.path());
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    QVERIFY(testsupport::writeAll(source, bytes));
    QVERIFY(QFile::setPermissions(source, QFileDevice::Permissions(permissions)));
    QVERIFY(dir.mkdir(QStringLiteral("out")));
    QDir out(dir.filePath(QStringLiteral("out")));

    QVERIFY(CCommonUtils::copyFile(source, out, QString::fromUtf8("copy é.bin")));
    const QString copy = out.filePath(QString::fromUtf8("copy é.bin"));
    QCOMPARE(testsupport::readAll(copy), bytes);
    // The user bits say what this process may do (everything, for root), not the file's mode.
    const int modeBits = ~int(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    QCOMPARE(int(QFile::permissions(copy)) & modeBits, permissions & modeBits);
}

void TestCCommonUtils::copyFileRefuses_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::newRow("target exists") << "source.bin" << "taken.bin";
    QTest::newRow("missing source") << "missing.bin" << "new.bin";
    QTest::newRow("source is a folder") << "folder" << "new.bin";
    QTest::newRow("empty name") << "source.bin" << "";
}

void TestCCommonUtils::copyFileRefuses()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QTemporaryDir temp;
    QDir dir(temp.path());
    QVERIFY(testsupport::writeAll(dir.filePath(QStringLiteral("source.bin")), "new"));
    QVERIFY(testsupport::writeAll(dir.filePath(QStringLiteral("taken.bin")), "old"));
    QVERIFY(dir.mkdir(QStringLiteral("folder")));

    QVERIFY(!CCommonUtils::copyFile(dir.filePath(source), dir, name));
    QCOMPARE(testsupport::readAll(dir.filePath(QStringLiteral("taken.bin"))), QByteArray("old"));
    QVERIFY(!dir.exists(QStringLiteral("new.bin")));
}

void TestCCommonUtils::rmDir()
{
    QTemporaryDir temp;
    QDir dir(temp.path());
    QVERIFY(dir.mkpath(QStringLiteral("tree/a/b")));
    QVERIFY(testsupport::writeAll(dir.filePath(QStringLiteral("tree/a/b/file.txt")), "x"));
    QVERIFY(testsupport::writeAll(dir.filePath(QStringLiteral("tree/top.txt")), "x"));
    QVERIFY(testsupport::writeAll(dir.filePath(QStringLiteral("keep.txt")), "x"));

    QVERIFY(CCommonUtils::rmDir(dir, QStringLiteral("tree")));
    QVERIFY(!dir.exists(QStringLiteral("tree")));
    QVERIFY(dir.exists(QStringLiteral("keep.txt")));
    QVERIFY(!CCommonUtils::rmDir(dir, QStringLiteral("tree")));
    QVERIFY(!CCommonUtils::rmDir(dir, QString()));
    QVERIFY(QFileInfo::exists(temp.path()));
}

void TestCCommonUtils::readThumbFileData_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("png") << "thumb.png" << true;
    QTest::newRow("jpeg") << "thumb.jpg" << true;
    QTest::newRow("not a picture") << "text.png" << false;
    QTest::newRow("missing") << "missing.png" << false;
    QTest::newRow("empty path") << "" << false;
}

void TestCCommonUtils::readThumbFileData()
{
    QFETCH(QString, file);
    QFETCH(bool, loaded);
    QTemporaryDir temp;
    QDir dir(temp.path());
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(dir.filePath(QStringLiteral("thumb.png"))));
    QVERIFY(picture.save(dir.filePath(QStringLiteral("thumb.jpg"))));
    QVERIFY(testsupport::writeAll(dir.filePath(QStringLiteral("text.png")), "not a picture"));

    QImage image(1, 1, QImage::Format_RGB32);
    const QString path = file.isEmpty() ? QString() : dir.filePath(file);
    QCOMPARE(CCommonUtils::readThumbFileData(image, path), loaded);
    // A failed read leaves the caller's image as it was.
    QCOMPARE(image.size(), loaded ? QSize(7, 5) : QSize(1, 1));
}

void TestCCommonUtils::isOthersType_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<bool>("other");
    QTest::newRow("chats") << 1 << false;
    QTest::newRow("notes") << 7 << true;
    QTest::newRow("bookmarks") << 9 << true;
    QTest::newRow("calendar") << 11 << true;
    QTest::newRow("plain table") << 3 << true;
    QTest::newRow("zero") << 0 << true;
}

void TestCCommonUtils::isOthersType()
{
    QFETCH(int, dataType);
    QFETCH(bool, other);
    QCOMPARE(CCommonUtils::isOthersType(dataType), other);
}

void TestCCommonUtils::getMessagesName_data()
{
    QTest::addColumn<int>("dataType");
    QTest::addColumn<QString>("folder");
    QTest::newRow("chats") << 1 << "Chats";
    QTest::newRow("notes") << 7 << "Notes";
    QTest::newRow("bookmarks") << 9 << "Bookmarks";
    QTest::newRow("calendar") << 11 << "Calendar";
    QTest::newRow("plain table") << 3 << "Records";
    QTest::newRow("unknown") << -1 << "Records";
}

void TestCCommonUtils::getMessagesName()
{
    QFETCH(int, dataType);
    QFETCH(QString, folder);
    QCOMPARE(CCommonUtils::getMessagesName(dataType), folder);
}

void TestCCommonUtils::datetimeToMinute_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds dropped") << QDateTime(QDate(2026, 1, 31), QTime(9, 30, 59))
                                     << "2026-01-31 09:30";
    QTest::newRow("24-hour clock") << QDateTime(QDate(2001, 12, 3), QTime(23, 5)) << "2001-12-03 23:05";
    QTest::newRow("midnight") << QDateTime(QDate(1999, 2, 1), QTime(0, 0)) << "1999-02-01 00:00";
    QTest::newRow("null") << QDateTime() << "";
    QTest::newRow("first four-digit year") << QDateTime(QDate(1000, 1, 1), QTime(0, 0)) << "1000-01-01 00:00";
    QTest::newRow("last four-digit year") << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 30))
                                          << "9999-12-31 23:59";
    QTest::newRow("leap day") << QDateTime(QDate(2000, 2, 29), QTime(12, 0)) << "2000-02-29 12:00";
    QTest::newRow("after a century's February") << QDateTime(QDate(1900, 3, 1), QTime(1, 2))
                                                << "1900-03-01 01:02";
    QTest::newRow("last day of a leap year") << QDateTime(QDate(2024, 12, 31), QTime(23, 59))
                                             << "2024-12-31 23:59";
    QTest::newRow("before the Gregorian reform") << QDateTime(QDate(1582, 10, 4), QTime(8, 9))
                                                 << "1582-10-04 08:09";
    QTest::newRow("three-digit year") << QDateTime(QDate(999, 5, 6), QTime(7, 8)) << "0999-05-06 07:08";
    QTest::newRow("five-digit year") << QDateTime(QDate(10000, 1, 2), QTime(3, 4)) << "10000-01-02 03:04";
}

void TestCCommonUtils::datetimeToMinute()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, text);
    QCOMPARE(CCommonUtils::datetimeToMinute(dateTime, true), text);
}

QTEST_MAIN(TestCCommonUtils)
#include "tst_ccommonutils.moc"
