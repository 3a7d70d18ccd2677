/*
 * Tests EmojiHelper's two rewrites of a text: into HTML with an img tag for each emoji, and into a
 * list of text and picture pieces. Fixed rows pin down single cases, while random texts are
 * compared with slow, simple versions of both rewrites kept here. The emoji table those versions
 * use is parsed out of the helper's source text, so a fault in the helper's own lookup cannot hide
 * in the expected values. The helper is one shared instance, released after each test function or
 * data row and fetched again by the next.
 */
#include "emoji/emojihelper.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Needs a running QCoreApplication, so it may be called from test and data functions but not while
// the constants below are set up, which happens before main().
QString pictures()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resource/Emoji_files/");
}

QString img(const QString &file)
{
    return QStringLiteral("<img src=\"") + pictures() + file + QStringLiteral("\" />");
}

QString item(const QString &file)
{
    return QStringLiteral("_$<IMAGE>$_") + pictures() + file;
}

// Builds a string from single UTF-16 units, not code points, so a test can also hold half a
// surrogate pair, such as the lone 0xDDF0 expected in pieces_data().
QString units(std::initializer_list<ushort> list)
{
    QString s;
    for (ushort u : list)
        s += QChar(u);
    return s;
}

const QString kSmile = units({0xD83D, 0xDE04});    // smiles_01_01
const QString kBlush = units({0xD83D, 0xDE0A});    // smiles_01_02
// One indicator takes two units, and a flag is a pair of indicators. A flag's key therefore has
// four units, the longest length the loops below try: kFlagJ + kFlagP is "D83C DDEF D83C DDF5".
const QString kFlagJ = units({0xD83C, 0xDDEF});
const QString kFlagP = units({0xD83C, 0xDDF5});
const QString kFlagK = units({0xD83C, 0xDDF0});
const QString kFlagR = units({0xD83C, 0xDDF7});
const QString kFlagU = units({0xD83C, 0xDDFA});

struct Row {
    // Upper-case hexadecimal units with one blank between them, the same form keyAt() produces, so
    // the two can be compared as plain strings.
    QString key;
    QString image;
};

// The rows as the source file lists them, read independently of the helper's own lookup.
QVector<Row> tableRows()
{
    const QString source = QString::fromUtf8(testsupport::readAll(
        QStringLiteral(PDEXPORT_SOURCE_DIR "/src/emoji/emojihelper.cpp")));
    QVector<Row> rows;
    // Matches a row of three quoted columns on a line of its own and captures the first and the
    // third. With MultilineOption, ^ and $ match at line ends inside the file. A row laid out in
    // another way, for example without the comma after its brace, is skipped here, and the count
    // of 467 in table() then fails.
    const QRegularExpression row(QStringLiteral(
        "^\\s*\\{\"([0-9A-F ]+)\",\\s*\"[0-9A-F ]+\",\\s*\"([a-z]+_\\d\\d_\\d\\d\\.png)\"\\},$"),
        QRegularExpression::MultilineOption);
    auto it = row.globalMatch(source);
    while (it.hasNext()) {
        const auto m = it.next();
        rows.append({m.captured(1), m.captured(2)});
    }
    return rows;
}

// Turns a table key back into the text it stands for: "D83D DE04" is split at the blank and
// becomes the two units 0xD83D and 0xDE04.
QString keyText(const QString &key)
{
    QString s;
    for (const QString &unit : key.split(QLatin1Char(' ')))
        s += QChar(ushort(unit.toUInt(nullptr, 16)));
    return s;
}

// The rewrite as first described: rebuild the text at every hit, scanning from the end.
QString keyAt(const QString &s, int i, int n)
{
    // Positions past the end count as blanks, so n may reach beyond the text: for "1" at position
    // 0 with n = 2 the key is "31 20". Numbers are not padded with zeros, so 0xA9 gives "A9".
    QStringList parts;
    for (int k = 0; k < n; ++k) {
        const ushort u = i + k < s.size() ? s.at(i + k).unicode() : ushort(0x20);
        parts << QString::number(u, 16);
    }
    return parts.join(QLatin1Char(' ')).toUpper();
}

// Gives the expected result of emojiImageName() without table cells. Each hit changes s itself, so
// units already turned into a picture cannot match again from a position further left.
QString plainRewrite(const QMap<QString, QString> &map, const QString &text)
{
    // Escaping has to come first. Done after the loop, it would also escape the img tags just put
    // in.
    QString s = text.toHtmlEscaped();
    // Going backwards keeps the remaining positions valid, because a replacement only moves what
    // lies to the right of i.
    for (int i = s.size() - 1; i >= 0; --i) {
        // The shortest key that matches at i wins, and the break leaves the position after one
        // replacement.
        for (int n = 1; n <= 4; ++n) {
            const QString key = keyAt(s, i, n);
            if (map.contains(key)) {
                s = s.left(i) + img(map.value(key)) + s.mid(i + n);
                break;
            }
        }
    }
    return s;
}

// Gives the expected result of getInfoLists(). Unlike plainRewrite() it looks up keys in the
// unchanged text, so matches may overlap. For the indicators K, R, U it finds R+U at position 2
// and then K+R at position 0, although R is already used. The second unit of K, read between the
// two hits, is left as a text piece.
QStringList plainPieces(const QMap<QString, QString> &map, const QString &text)
{
    if (text.isEmpty())
        return QStringList(QString());
    QStringList list;
    QString pending;
    for (int i = text.size() - 1; i >= 0; --i) {
        int hit = 0;
        for (int n = 1; n <= 4 && !hit; ++n) {
            if (map.contains(keyAt(text, i, n)))
                hit = n;
        }
        if (!hit) {
            pending.prepend(text.at(i));
            continue;
        }
        // The units of the match after its first one were visited earlier and sit at the front of
        // pending, so hit - 1 of them are dropped. When pending is shorter, a match further right
        // has already used some of them, and what is left stays: in K, R, U the K+R hit wants to
        // drop 3 units but finds only one.
        if (hit > 1 && pending.size() >= hit - 1)
            pending.remove(0, hit - 1);
        // Text of white space alone is left out before a picture or at the end. trimmed() is used
        // only for the test, so a piece like "x " keeps its blank.
        if (!pending.trimmed().isEmpty())
            list.prepend(pending);
        pending.clear();
        list.prepend(item(map.value(keyAt(text, i, hit))));
    }
    // The text before the first picture is added even when empty, so the list starts with a text
    // piece. A lone smiley gives an empty string and then its picture.
    list.prepend(pending);
    return list;
}

} // namespace

class TestEmojiHelper : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and after each data row, so no instance is
    // carried over to the next one.
    void cleanup() { EmojiHelper::release(); }

    void singleton()
    {
        EmojiHelper *first = EmojiHelper::getInstance();
        QCOMPARE(EmojiHelper::getInstance(), first);
        // Released twice with no getInstance() in between, to cover the call that finds nothing to
        // release. The next getInstance() must still deliver an instance.
        EmojiHelper::release();
        EmojiHelper::release();
        QVERIFY(EmojiHelper::getInstance() != nullptr);
    }

    // Row order matters because the picture names follow from it. The families stand one after
    // another, and within a family the names count 11 pictures to a group. Row 356 is row 59 of
    // "cars", as 109 + 53 + 135 = 297, and 59 / 11 + 1 = 6 with 59 % 11 + 1 = 5 gives
    // cars_06_05.png.
    void table()
    {
        const QVector<Row> rows = tableRows();
        QCOMPARE(rows.size(), 467);
        const struct {
            const char *family;
            int count;
        } families[] = {{"smiles", 109}, {"flowers", 53}, {"bells", 135}, {"cars", 69},
                        {"numbers", 101}};
        int index = 0;
        QSet<QString> keys;
        for (const auto &family : families) {
            for (int k = 0; k < family.count; ++k, ++index) {
                const QString image = QStringLiteral("%1_%2_%3.png")
                    .arg(QLatin1String(family.family))
                    .arg(k / 11 + 1, 2, 10, QLatin1Char('0'))
                    .arg(k % 11 + 1, 2, 10, QLatin1Char('0'));
                QCOMPARE(rows.at(index).image, image);
                keys.insert(rows.at(index).key);
            }
        }
        // A key listed twice would make the set smaller than the number of rows.
        QCOMPARE(keys.size(), 467);
        QCOMPARE(rows.first().key, QStringLiteral("D83D DE04"));
        QCOMPARE(rows.at(356).key, QStringLiteral("D83C DDEF D83C DDF5"));
        QCOMPARE(rows.last().key, QStringLiteral("2122"));
    }

    // A row passes only if its whole key becomes one picture, so a shorter key that matched inside
    // a longer one would show up here.
    void everyRowIsFound()
    {
        EmojiHelper *helper = EmojiHelper::getInstance();
        for (const Row &row : tableRows())
            QCOMPARE(helper->emojiImageName(keyText(row.key), QString(), false), img(row.image));
    }

    void imageName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("smiley after text") << QStringLiteral("ab ") + kSmile
                                           << QStringLiteral("ab ") + img("smiles_01_01.png");
        QTest::newRow("neighbours") << kSmile + kBlush + kSmile
                                    << img("smiles_01_01.png") + img("smiles_01_02.png")
                                           + img("smiles_01_01.png");
        QTest::newRow("keycap") << units({'1', 0x20E3}) << img("numbers_01_01.png");
        // Only the digit directly before 0x20E3 belongs to the keycap. The first digit has no row
        // of its own and stays text.
        QTest::newRow("digit before keycap") << units({'1', '1', 0x20E3})
                                             << QStringLiteral("1") + img("numbers_01_01.png");
        QTest::newRow("lone digit") << QStringLiteral("1") << QStringLiteral("1");
        QTest::newRow("flag") << kFlagJ + kFlagP << img("cars_06_05.png");
        QTest::newRow("half a flag") << kFlagJ << kFlagJ;
        // Scanning from the end pairs the last two indicators; the first stays text.
        QTest::newRow("three indicators") << kFlagK + kFlagR + kFlagU
                                          << kFlagK + img("cars_07_01.png");
        QTest::newRow("two flags") << kFlagK + kFlagR + kFlagJ + kFlagP
                                   << img("cars_06_06.png") + img("cars_06_05.png");
        // The table key is the sign alone, so the selector 0xFE0F behind it remains in the output
        // as text.
        QTest::newRow("copyright and selector") << units({0xA9, 0xFE0F})
                                                << img("numbers_09_11.png") + units({0xFE0F});
        // A surrogate pair without a table row passes through unchanged.
        QTest::newRow("unknown pair") << units({'a', 0xD83E, 0xDD2F})
                                      << units({'a', 0xD83E, 0xDD2F});
        QTest::newRow("markup only") << QStringLiteral("a<b & \"c\">")
                                     << QStringLiteral("a&lt;b &amp; &quot;c&quot;&gt;");
        QTest::newRow("markup around") << QStringLiteral("<") + kSmile + QStringLiteral(">")
                                       << QStringLiteral("&lt;") + img("smiles_01_01.png")
                                              + QStringLiteral("&gt;");
        QTest::newRow("empty") << QString() << QString();
    }

    void imageName()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The colour is given here although no table cell is asked for, and none of the expected
        // strings contains it.
        QCOMPARE(EmojiHelper::getInstance()->emojiImageName(text, QStringLiteral("#000000"), false),
                 expected);
    }

    // The answer is allowed to be a false yes but not a false no. "room 1" holds no emoji, yet its
    // digit could begin a keycap, so the answer is true.
    void mayHoldEmoji_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("may");
        QTest::newRow("words") << QStringLiteral("see you at noon") << false;
        QTest::newRow("markup") << QStringLiteral("a<b & \"c\">") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("smiley at the end") << QStringLiteral("ok ") + kSmile << true;
        QTest::newRow("digit, a keycap's start") << QStringLiteral("room 1") << true;
        QTest::newRow("copyright sign") << units({'a', 0xA9}) << true;
        QTest::newRow("half a flag") << kFlagJ << true;
    }

    void mayHoldEmoji()
    {
        QFETCH(QString, text);
        QFETCH(bool, may);
        EmojiHelper *helper = EmojiHelper::getInstance();
        QCOMPARE(helper->mayHoldEmoji(text), may);
        // Where it says no, the pictures' form is the escaped text alone.
        if (!may)
            QCOMPARE(helper->emojiImageName(text, QStringLiteral("#000000"), false),
                     text.toHtmlEscaped());
    }

    // In table form each run of text gets a cell with the colour, and each picture a plain cell.
    // Text without emoji becomes a single coloured cell. Escaping still applies inside the cells.
    void tableCell()
    {
        const QString open = QStringLiteral("<td valign=\"middle\" style=\"color:#ff0000\">");
        EmojiHelper *helper = EmojiHelper::getInstance();
        QCOMPARE(helper->emojiImageName(QStringLiteral("ab ") + kSmile + QStringLiteral("c"),
                                        QStringLiteral("#ff0000"), true),
                 open + QStringLiteral("ab </td><td>") + img("smiles_01_01.png")
                     + QStringLiteral("</td>") + open + QStringLiteral("c</td>"));
        QCOMPARE(helper->emojiImageName(QStringLiteral("a<"), QStringLiteral("#ff0000"), true),
                 open + QStringLiteral("a&lt;</td>"));
    }

    // These rows fix three rules: the list starts with a text piece even if that is empty, white
    // space alone between two pictures is dropped, and blanks at the edge of real text are kept.
    void pieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("blank between dropped")
            << QStringLiteral("x ") + kSmile + QStringLiteral(" ") + kSmile + QStringLiteral(" y")
            << QStringList{QStringLiteral("x "), item("smiles_01_01.png"),
                           item("smiles_01_01.png"), QStringLiteral(" y")};
        QTest::newRow("empty") << QString() << QStringList{QString()};
        QTest::newRow("emoji alone") << kSmile
                                     << QStringList{QString(), item("smiles_01_01.png")};
        QTest::newRow("keycap") << units({'a', ' ', '1', 0x20E3, ' ', 'b'})
                                << QStringList{QStringLiteral("a "), item("numbers_01_01.png"),
                                               QStringLiteral(" b")};
        QTest::newRow("white space between")
            << kSmile + QStringLiteral(" \n\t") + kBlush
            << QStringList{QString(), item("smiles_01_01.png"), item("smiles_01_02.png")};
        // The unchanged text lets both pairs of indicators match; the first one's tail unit
        // is left over.
        QTest::newRow("three indicators")
            << kFlagK + kFlagR + kFlagU
            << QStringList{QString(), item("cars_06_06.png"), units({0xDDF0}),
                           item("cars_07_01.png")};
        // The pieces are raw text. Escaping is done by emojiImageName() only.
        QTest::newRow("markup stays") << QStringLiteral("<b>") << QStringList{QStringLiteral("<b>")};
        QTest::newRow("copyright and selector")
            << units({'c', 0xA9, 0xFE0F})
            << QStringList{QStringLiteral("c"), item("numbers_09_11.png"), units({0xFE0F})};
    }

    void pieces()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(EmojiHelper::getInstance()->getInfoLists(text), expected);
    }

    // Texts built from the units emoji are made of, compared with the rewrite done the slow way.
    void sameAsRebuilding()
    {
        QMap<QString, QString> map;
        for (const Row &row : tableRows())
            map.insert(row.key, row.image);
        // A small alphabet of emoji parts makes whole, halved and overlapping matches common in
        // short random texts. '<' and '&' bring in escaping, which lengthens the text before the
        // emoji are looked up.
        const QVector<ushort> alphabet = {'1', 0x20E3, 0xD83D, 0xDE04, 0xDE0A, 0xD83C, 0xDDEF,
                                          0xDDF5, 0xDDF0, 0xDDF7, 0xDDFA, 0xA9, 0xFE0F, '<', '&',
                                          ' ', 'x', 0x263A, 0xDD97};
        // The fixed seed yields the same texts on each run, so a failing round can be repeated.
        QRandomGenerator random(20261222);
        EmojiHelper *helper = EmojiHelper::getInstance();
        for (int round = 0; round < 400; ++round) {
            QString text;
            // The upper bound is exclusive, so a text has 1 to 13 units.
            const int size = random.bounded(1, 14);
            for (int k = 0; k < size; ++k)
                text += QChar(alphabet.at(random.bounded(alphabet.size())));
            QCOMPARE(helper->emojiImageName(text, QString(), false), plainRewrite(map, text));
            QCOMPARE(helper->getInfoLists(text), plainPieces(map, text));
        }
    }

    // The text has 100000 repeats of five units, half a million in all. Rebuilding the string at
    // each hit, as plainRewrite() does, would copy it 100000 times. The generous limit of five
    // seconds for both calls is there to catch such growth, not to measure speed.
    void longText()
    {
        const int repeats = 100000;
        const QString unit = QStringLiteral("ab<") + kSmile;
        const QString text = unit.repeated(repeats);
        EmojiHelper *helper = EmojiHelper::getInstance();
        QElapsedTimer timer;
        timer.start();
        const QString html = helper->emojiImageName(text, QString(), false);
        const QStringList pieces = helper->getInfoLists(text);
        QVERIFY2(timer.elapsed() < 5000, "rewriting a long text took too long");
        QCOMPARE(html, (QStringLiteral("ab&lt;") + img("smiles_01_01.png")).repeated(repeats));
        // Each repeat gives one text piece and one picture. There is no extra empty piece at the
        // front because the text begins with "ab<".
        QCOMPARE(pieces.size(), 2 * repeats);
        QCOMPARE(pieces.first(), QStringLiteral("ab<"));
        QCOMPARE(pieces.at(1), item("smiles_01_01.png"));
        QCOMPARE(pieces.last(), item("smiles_01_01.png"));
    }
};

// Creates a QCoreApplication without a GUI, which applicationDirPath() needs. The moc file is
// included below because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestEmojiHelper)
#include "tst_emojihelper.moc"
