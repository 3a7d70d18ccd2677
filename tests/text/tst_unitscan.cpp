// The scanner's two paths give the same answer for a stop at every position of a vector step,
// in the tail a step does not cover, at the very end, and for none at all.

#include "text/unitscan.h"

#include <QtTest>

#include <vector>

using UnitScan::Path;

namespace {

using Listed = UnitScan::AnyOf<u'"', u','>;
using Narrow = UnitScan::NonAsciiOr<u'"'>;

// Every position a test puts a stop at, for the text sizes that cover two vector steps and
// every tail after them.
constexpr int kLongest = 40;

// The units: plain letters, one stop at `at` (none when at is the size), and a second stop a
// few units later so that only the first may be reported.
std::vector<char16_t> textWith(int size, int at, char16_t stop)
{
    // The extra unit past the end gives even an empty text a valid data pointer.
    std::vector<char16_t> units(size_t(size) + 1);
    for (int i = 0; i < size; ++i)
        units[size_t(i)] = char16_t(u'a' + i % 26);
    if (at < size)
        units[size_t(at)] = stop;
    // With size 10 and at 2 the stops are at 2 and 5. A scan from the start must report 2, and one
    // that starts at 3 must report 5.
    if (at + 3 < size)
        units[size_t(at + 3)] = stop;
    return units;
}

// The reference answer, found one unit at a time. As in the scanner, the result is the size when
// there is no stop.
template <class S>
qsizetype expectedFirst(const std::vector<char16_t> &units, qsizetype from, qsizetype size)
{
    for (qsizetype i = from; i < size; ++i) {
        if (S::contains(units[size_t(i)]))
            return i;
    }
    return size;
}

template <Path P>
void checkUnits(int size, char16_t stop)
{
    // The last round, with at equal to size, places no stop.
    for (int at = 0; at <= size; ++at) {
        const std::vector<char16_t> units = textWith(size, at, stop);
        const char16_t *data = units.data();
        const bool listed = Listed::contains(stop);
        // Stops outside the Listed set, such as the accented letter, count as plain there, so the
        // copy must run to the end.
        const qsizetype want = listed ? at : size;
        for (int from = 0; from <= size; ++from) {
            QCOMPARE((UnitScan::first<Listed, P>(data, from, size)),
                     expectedFirst<Listed>(units, from, size));
        }

        // One unit more than the text, filled with a character that textWith never produces. It
        // must be unchanged afterwards, which shows that no step wrote past the size.
        std::vector<char16_t> copied(size_t(size) + 1, u'#');
        const qsizetype plain = UnitScan::copyPlain<Listed, P>(data, size, copied.data());
        QCOMPARE(plain, want);
        // Only the units before the stop are compared; what the target holds between there and the
        // size is not checked.
        QVERIFY(std::equal(data, data + plain, copied.data()));
        QCOMPARE(copied[size_t(size)], u'#');

        std::vector<char> narrowed(size_t(size) + 1, '#');
        const qsizetype ascii = UnitScan::narrowPlain<Narrow, P>(data, size, narrowed.data());
        // The narrowing set stops at a quote and at non-ASCII units, but a comma passes through
        // it, so the expected end is worked out separately from the one above.
        QCOMPARE(ascii, Narrow::contains(stop) ? qsizetype(at) : qsizetype(size));
        for (qsizetype i = 0; i < ascii; ++i)
            QCOMPARE(narrowed[size_t(i)], char(data[i]));
        QCOMPARE(narrowed[size_t(size)], '#');
    }
}

template <Path P>
void checkBytes(int size)
{
    for (int at = 0; at <= size; ++at) {
        std::vector<char> bytes(size_t(size) + 1, 'x');
        // 0xC3 has its top bit set, which makes it negative where char is signed; it must still
        // end the ASCII run.
        if (at < size)
            bytes[size_t(at)] = char(0xC3);
        std::vector<char16_t> widened(size_t(size) + 1, u'#');
        const qsizetype wide = UnitScan::copyAscii<P>(bytes.data(), size, widened.data());
        QCOMPARE(wide, qsizetype(at));
        for (qsizetype i = 0; i < wide; ++i)
            QCOMPARE(widened[size_t(i)], u'x');
        QCOMPARE(widened[size_t(size)], u'#');

        std::vector<char> copied(size_t(size) + 1, '#');
        // The same bytes again into a char target, the form that copies without widening.
        QCOMPARE(UnitScan::copyAscii<P>(bytes.data(), size, copied.data()), qsizetype(at));
        QVERIFY(std::equal(bytes.data(), bytes.data() + at, copied.data()));
        QCOMPARE(copied[size_t(size)], '#');
    }
}

} // namespace

class TestUnitScan : public QObject
{
    Q_OBJECT

private slots:
    void units_data();
    void units();
    void bytes_data();
    void bytes();
    void helpers();
};

void TestUnitScan::units_data()
{
    QTest::addColumn<bool>("vector");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("stop");

    const struct {
        const char *name;
        // The quote is a stop for both sets, the comma only for Listed, and the other two only for
        // Narrow, so each set also meets units it must let through.
        char16_t unit;
    } stops[] = {{"quote", u'"'}, {"comma", u','}, {"non-ASCII", u'\u00e9'}, {"surrogate", 0xD83D}};
    for (const bool vector : {false, true}) {
        for (const auto &stop : stops) {
            // Sizes 0 to 40 with four stops and two paths give 328 rows.
            for (int size = 0; size <= kLongest; ++size) {
                QTest::addRow("%s %s %d", vector ? "vector" : "portable", stop.name, size)
                    << vector << size << int(stop.unit);
            }
        }
    }
}

void TestUnitScan::units()
{
    QFETCH(bool, vector);
    QFETCH(int, size);
    QFETCH(int, stop);
    // The path is a template argument, so the flag from the table has to choose between two
    // instantiations.
    if (vector)
        checkUnits<Path::Vector>(size, char16_t(stop));
    else
        checkUnits<Path::Portable>(size, char16_t(stop));
}

void TestUnitScan::bytes_data()
{
    QTest::addColumn<bool>("vector");
    QTest::addColumn<int>("size");
    for (const bool vector : {false, true}) {
        for (int size = 0; size <= kLongest; ++size)
            QTest::addRow("%s %d", vector ? "vector" : "portable", size) << vector << size;
    }
}

void TestUnitScan::bytes()
{
    QFETCH(bool, vector);
    QFETCH(int, size);
    if (vector)
        checkBytes<Path::Vector>(size);
    else
        checkBytes<Path::Portable>(size);
}

void TestUnitScan::helpers()
{
    QCOMPARE(UnitScan::indexOf<u'@'>(u"ann@example.org"), qsizetype(3));
    // A missing unit gives -1 here, unlike first(), which gives the size. A null view gives the
    // same answer.
    QCOMPARE(UnitScan::indexOf<u'@'>(u"5550100"), qsizetype(-1));
    QCOMPARE(UnitScan::indexOf<u'@'>(QStringView()), qsizetype(-1));
    QVERIFY(UnitScan::holdsAny<u'\n'>(u"two\nlines"));
    QVERIFY(!UnitScan::holdsAny<u'\n'>(u"one line"));
}

QTEST_APPLESS_MAIN(TestUnitScan)
#include "tst_unitscan.moc"
