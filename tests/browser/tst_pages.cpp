#include "frame/smsdataexporter.h"
#include "messages/smspagefixture.h"
#include "support/testsupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace msgfixtures;

// Exported pages opened in headless Chromium, checked as a reader sees them. Screenshots stay
// in build/test-output/browser for people to look at.
class TestPages : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QMap<QString, QJsonObject> m_seen;

    static QString screenshotDir()
    {
        return QDir::cleanPath(QStringLiteral(PDEXPORT_BIN_DIR "/../test-output/browser"));
    }

    // Exports the sample phone's conversations, with a few hostile texts, as an SMS page.
    QString smsPage()
    {
        SamplePhone phone;
        MsgItem *hostile = addMessage(phone.first, 1, 90,
                                      QStringLiteral("<script>document.title='ran'</script>"));
        addAttachment(hostile, QStringLiteral("text/plain"), QString(),
                      QStringLiteral("<img src=x onerror=\"document.title='ran'\"> "
                                     "\U0001F44D\U0001F1EF\U0001F1F5 1\u20E3 \u00A9")
                          .toUtf8());
        phone.first.messages.move(phone.first.messages.size() - 1, 0);
        const QString folder = m_dir.path() + QStringLiteral("/sms");
        SMSDataExporter(phone.sessions, phone.avatars).export2(folder, FT_HTML, 0);
        // Named after what it shows, so the screenshot is too.
        const QString page = folder + QStringLiteral("/sms-page.html");
        QFile::rename(folder + QStringLiteral("/Messages.html"), page);
        return page;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("chromium")).isEmpty())
            QFAIL("chromium is not installed: the set-up (./run) installs Debian's chromium");
        QVERIFY(m_dir.isValid());
        const QStringList pages{smsPage()};
        QString errors;
        const QByteArray out = testsupport::runPython(
            QString::fromUtf8(testsupport::readAll(
                QStringLiteral(PDEXPORT_SOURCE_DIR "/tests/browser/pagecheck.py"))),
            QStringList{screenshotDir()} + pages, &errors);
        QVERIFY2(!out.isNull(), qPrintable(errors));
        for (const QByteArray &line : out.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject seen = QJsonDocument::fromJson(line).object();
            m_seen.insert(QFileInfo(seen.value(QStringLiteral("page")).toString()).fileName(), seen);
        }
        QCOMPARE(m_seen.size(), pages.size());
    }

    void everyImageLoads_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("sms") << QStringLiteral("sms-page.html");
    }

    void everyImageLoads()
    {
        QFETCH(QString, page);
        const QJsonObject seen = m_seen.value(page);
        const QJsonArray images = seen.value(QStringLiteral("images")).toArray();
        QVERIFY(!images.isEmpty());
        for (const QJsonValue &image : images) {
            const QJsonObject img = image.toObject();
            QVERIFY2(img.value(QStringLiteral("naturalWidth")).toInt() > 0,
                     qPrintable(img.value(QStringLiteral("src")).toString()));
        }
        QCOMPARE(seen.value(QStringLiteral("scriptsCompiled")).toInt(), 0);
        QCOMPARE(seen.value(QStringLiteral("scriptElements")).toInt(), 0);
        QVERIFY(QFileInfo(seen.value(QStringLiteral("screenshot")).toString()).size() > 0);
    }

    void smsConversation()
    {
        const QJsonObject seen = m_seen.value(QStringLiteral("sms-page.html"));
        QCOMPARE(seen.value(QStringLiteral("title")).toString(), QStringLiteral("Messages"));
        const QJsonArray sent = seen.value(QStringLiteral("sent")).toArray();
        const QJsonArray received = seen.value(QStringLiteral("received")).toArray();
        QVERIFY(!sent.isEmpty());
        QVERIFY(!received.isEmpty());
        for (const QJsonValue &s : sent) {
            for (const QJsonValue &r : received) {
                QVERIFY(s.toObject().value(QStringLiteral("right")).toDouble()
                        > r.toObject().value(QStringLiteral("right")).toDouble());
                QVERIFY(s.toObject().value(QStringLiteral("left")).toDouble()
                        > r.toObject().value(QStringLiteral("left")).toDouble());
            }
        }
        QCOMPARE(seen.value(QStringLiteral("leftoverEmoji")).toArray().size(), 0);
        // The smiley, the thumb, the flag, the keycap and the copyright sign.
        QCOMPARE(seen.value(QStringLiteral("emojiImages")).toInt(), 5);
    }
};

QTEST_GUILESS_MAIN(TestPages)
#include "tst_pages.moc"
