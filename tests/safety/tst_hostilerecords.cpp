/*
 * Runs the export tool on phone data full of markup, control characters and climbing paths, and
 * checks where its output lands. The setup copies the demo pictures into a sandbox, sends the demo
 * phone through Poisoner and saves the result as one JSON file, which the test rows share. Each
 * row picks an export by index, empties the output folder, runs the tool and compares the rest of
 * the sandbox with a listing taken before the run. The output is then walked for bad names, raw
 * markup and missing documents.
 */
#include "safetysupport.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

using namespace safety;

namespace {

// Markup, quotes, climbing and absolute paths, NUL and control characters in one text.
QString hostileText(const QString &sandbox)
{
    return QStringLiteral("<i id=\"hostile\">\"'&amp;</i>../../escaped/") + sandbox
        + QStringLiteral("/absolute") + QChar(0) + QStringLiteral("\x01\x1b[31m\\..\\up");
}

const QStringList kTextKeys{"prefix", "firstName", "middleName", "lastName", "suffix",
                            "nickName", "company", "department", "jobTitle", "notes", "street",
                            "city", "state", "postalCode", "country", "customLabel", "displayName",
                            "name", "text", "content", "member", "attachmentName", "group"};
const QStringList kPathKeys{"localPath", "previewPath", "path", "sourcePath", "attachmentPath",
                            "media"};

// Rewrites every text of the phone data with the hostile text and every second file path
// with one that is missing, a folder, unreadable or outside the data folder.
class Poisoner
{
public:
    Poisoner(const QString &text, const QString &sandbox)
        : m_text(text)
        , m_paths{QStringLiteral("pictures/missing.jpg"), QStringLiteral("pictures"),
                  QStringLiteral("pictures/unreadable.jpg"), QStringLiteral("../../escaped.jpg"),
                  sandbox + QStringLiteral("/absolute.jpg")}
    {
    }

    // Walks the JSON depth first and hands down the key under which a value sits, since the key
    // decides how a string is treated. Numbers, booleans and nulls come back unchanged.
    QJsonValue poison(const QJsonValue &value, const QString &key)
    {
        if (value.isObject()) {
            QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                it.value() = poison(it.value(), it.key());
            return object;
        }
        if (value.isArray()) {
            QJsonArray array = value.toArray();
            // Array elements have no key of their own. Strings directly in a "values" array are
            // poisoned under that name; in other arrays they get an empty key, which matches no
            // list and leaves them as they are.
            for (int i = 0; i < array.size(); ++i)
                array[i] = poison(array.at(i), key == QLatin1String("values") ? key : QString());
            return array;
        }
        if (!value.isString())
            return value;
        // The counter moves on path keys alone and is already raised when the index is taken: the
        // first path gets entry 0, the second stays as it was, the third gets (3 / 2) % 5 = 1, and
        // the eleventh starts again at 0.
        if (kPathKeys.contains(key) && m_count++ % 2 == 0)
            return m_paths.at((m_count / 2) % m_paths.size());
        if (kTextKeys.contains(key) || key == QLatin1String("values")
            || (key == QLatin1String("value") && !value.toString().startsWith("http")))
            return value.toString() + m_text;
        return value;
    }

private:
    QString m_text;
    QStringList m_paths;
    int m_count = 0;
};

} // namespace

class TestHostileRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportStaysInItsFolder_data();
    void exportStaysInItsFolder();

private:
    // The sandbox lies one level below this folder, so a path climbing two levels out of the
    // output folder still ends inside it, and QTemporaryDir deletes it with the rest.
    QTemporaryDir m_root;
    QString m_sandbox;
    QString m_data;
};

void TestHostileRecords::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_sandbox = m_root.filePath(QStringLiteral("sandbox"));
    const QString input = m_sandbox + QStringLiteral("/input");
    QVERIFY(QDir().mkpath(input));
    QVERIFY(copyDemoPictures(input));
    const QString unreadable = input + QStringLiteral("/pictures/unreadable.jpg");
    QVERIFY(QFile::copy(input + QStringLiteral("/pictures/beach.jpg"), unreadable));
    QVERIFY(QFile::setPermissions(unreadable, QFileDevice::Permissions()));

    const QString text = hostileText(m_sandbox);
    QJsonObject phone = demoPhone();
    Poisoner poisoner(text, m_sandbox);
    phone = poisoner.poison(phone, QString()).toObject();

    // A session whose participant's address would name its avatar file outside the page.
    QJsonArray sessions = phone.value("sessions").toArray();
    // A copy of the first session, already poisoned, with its participants replaced. The address
    // and the key added to avatars below are the same text and must change together.
    QJsonObject climbing = sessions.first().toObject();
    QJsonArray handles{QJsonObject{{"id", 1}, {"address", "../../escaped-avatar"},
                                   {"displayName", text}}};
    climbing.insert("handles", handles);
    sessions.append(climbing);
    phone.insert("sessions", sessions);
    QJsonObject avatars = phone.value("avatars").toObject();
    avatars.insert("../../escaped-avatar", "pictures/ann.png");
    phone.insert("avatars", avatars);

    m_data = input + QStringLiteral("/phone.json");
    QVERIFY(writeJson(m_data, phone));
}

void TestHostileRecords::exportStaysInItsFolder_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("kind");
    const QList<Export> exports = allExports();
    for (int i = 0; i < exports.size(); ++i) {
        const QString name = exportName(exports.at(i));
        // These exports get three rows, one per kind name. ABSOLUTE and HOSTILE are markers that
        // the test body swaps for text built from m_sandbox; the climbing kind is passed on as
        // written.
        if (exports.at(i).before.first() == QLatin1String("records")) {
            QTest::addRow("%s, climbing kind", qPrintable(name)) << i << "../../escaped-kind";
            QTest::addRow("%s, absolute kind", qPrintable(name)) << i << "ABSOLUTE";
            QTest::addRow("%s, hostile kind", qPrintable(name)) << i << "HOSTILE";
        } else {
            QTest::addRow("%s", qPrintable(name)) << i << QString();
        }
    }
}

// Nothing lands outside the export's folder, no page carries markup from the records, and the
// documents are still written.
void TestHostileRecords::exportStaysInItsFolder()
{
    QFETCH(int, index);
    QFETCH(QString, kind);
    const Export e = allExports().at(index);
    if (kind == QLatin1String("ABSOLUTE"))
        kind = m_sandbox + QStringLiteral("/absolute-kind");
    else if (kind == QLatin1String("HOSTILE"))
        kind = hostileText(m_sandbox);

    const QString outFolder = m_sandbox + QStringLiteral("/out");
    QVERIFY(QDir(outFolder).removeRecursively());
    // Taken while the output folder is gone, so nothing in it enters the comparison.
    // removeRecursively also succeeds when the folder does not exist, as on the first row.
    const QStringList before = listing(m_sandbox);
    QVERIFY(QDir().mkpath(outFolder));
    // The file ending is the part of the third argument before its first dash: vcard-3 would give
    // vcard and then vcf. value(2) yields an empty string when the list is shorter.
    const QString suffix = e.before.value(2).section(QLatin1Char('-'), 0, 0)
                               .replace(QLatin1String("vcard"), QLatin1String("vcf"));
    const QString out = e.folder ? outFolder : outFolder + QStringLiteral("/export.") + suffix;

    const Run run = runTool(arguments(e, m_data, out,
                                      QStringLiteral("../") + hostileText(m_sandbox), kind));
    QVERIFY2(run.exitCode == 0, run.output + run.errors);
    QCOMPARE(run.status, 0);

    QStringList outside = listing(m_sandbox);
    outside.erase(std::remove_if(outside.begin(), outside.end(),
                                 [](const QString &entry) {
                                     return entry.startsWith(QLatin1String("out/"));
                                 }),
                  outside.end());
    QCOMPARE(outside, before);
    // From sandbox/out, ../../escaped leads to m_root/escaped, which a listing of the sandbox does
    // not cover. From one folder deeper it would end in the sandbox, where the comparison above
    // finds it.
    QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("escaped"))));

    int documents = 0;
    QDirIterator it(outFolder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // No written name may hold a control character: Windows takes none in a file name.
        const QString name = it.fileName();
        QVERIFY2(std::none_of(name.begin(), name.end(),
                              [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }),
                 qPrintable(path));
        if (it.fileInfo().isDir())
            continue;
        if (path.endsWith(QLatin1Char('.') + suffix) && it.fileInfo().size() > 0)
            ++documents;
        if (path.endsWith(QLatin1String(".html")))
            QVERIFY2(!testsupport::readAll(path).contains("<i id=\"hostile\">"),
                     qPrintable(path));
    }
    // An export that wrote nothing would pass the checks above, so at least one non-empty document
    // with the expected ending is required.
    QVERIFY2(documents > 0, qPrintable(listing(outFolder).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestHostileRecords)
#include "tst_hostilerecords.moc"
