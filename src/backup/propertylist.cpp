/*
 * Turns the bytes of a property list into nested QVariant values. PropertyList::readFile() loads a
 * file of limited size and hands it to parse(), which looks at the first bytes and picks the
 * binary or the XML reader. Both readers descend recursively from the outermost value under the
 * same nesting cap and keep the first problem they meet in m_problem; once it is set the walk
 * unwinds and half-built lists and dicts are dropped. An invalid result alone does not prove
 * failure: a null object or an empty plist element gives one with no problem text.
 */
#include "propertylist.h"

#include "backupdates.h"

#include <QDateTime>
#include <QFile>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <cmath>
#include <cstring>

namespace {

// A dict can refer to itself; deeper than this no real plist goes.
constexpr int kMaxDepth = 64;
// Shared references can multiply the work of a small file; this bounds the objects built.
constexpr qint64 kMaxObjectsBuilt = 1000000;

// Works from the end of the file: the trailer gives the place and entry widths of the offset
// table, the table gives each object's position, and containers refer to their members by table
// index. read() must have accepted the trailer before object() runs, since table lookups there are
// not checked again.
class BinaryReader
{
public:
    explicit BinaryReader(const QByteArray &bytes) : m_data(bytes) {}

    QVariant read(QString &problem)
    {
        const qint64 size = m_data.size();
        // Eight bytes of header, at least one byte of object and the 32-byte trailer: 41 bytes is
        // the least that can be parsed.
        if (size < 8 + 1 + 32)
            return fail(problem, QStringLiteral("binary plist too short"));
        const qint64 trailer = size - 32;
        m_offsetSize = byteAt(trailer + 6);
        m_refSize = byteAt(trailer + 7);
        const quint64 objects = number(trailer + 8, 8);
        const quint64 top = number(trailer + 16, 8);
        const quint64 table = number(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return fail(problem, QStringLiteral("binary plist trailer has bad sizes"));
        // The order of these tests matters. Bounding objects by the file size keeps the product
        // with m_offsetSize from overflowing, and bounding table by trailer keeps the unsigned
        // subtraction from wrapping.
        if (objects == 0 || objects > quint64(size) || top >= objects || table < 8
            || table > quint64(trailer) || objects * m_offsetSize > quint64(trailer) - table)
            return fail(problem, QStringLiteral("binary plist offset table out of bounds"));
        m_objectCount = qint64(objects);
        m_table = qint64(table);
        QVariant value = object(qint64(top), 0);
        if (!m_problem.isEmpty())
            return fail(problem, m_problem);
        return value;
    }

private:
    QVariant fail(QString &problem, const QString &text)
    {
        problem = text;
        return QVariant();
    }
    // Keeps only the first problem, so the callers further up, which may complain again while
    // unwinding, do not hide the real cause.
    QVariant bad(const QString &text)
    {
        if (m_problem.isEmpty())
            m_problem = text;
        return QVariant();
    }
    int byteAt(qint64 at) const { return quint8(m_data.at(int(at))); }
    // Big-endian unsigned of 1 to 8 bytes; the caller checked the bounds.
    quint64 number(qint64 at, int bytes) const
    {
        quint64 value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | quint64(byteAt(at + i));
        return value;
    }
    // Objects lie between the 8-byte header and the offset table. The length is compared with the
    // room left, not added to the position, so a huge length cannot overflow the test.
    bool inObjects(qint64 at, qint64 length) const
    {
        return at >= 8 && length >= 0 && at <= m_table && length <= m_table - at;
    }
    // The object's count: the low nibble, or an integer object after the marker when it is F.
    bool count(qint64 &at, int nibble, qint64 &result)
    {
        if (nibble != 0xF) {
            result = nibble;
            return true;
        }
        if (!inObjects(at, 1))
            return false;
        const int marker = byteAt(at);
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return false;
        const int bytes = 1 << (marker & 0x0F);
        if (!inObjects(at + 1, bytes))
            return false;
        const quint64 value = number(at + 1, bytes);
        // No count can exceed the file size, which also keeps the later multiplications by 2 and
        // by m_refSize within range.
        if (value > quint64(m_data.size()))
            return false;
        result = qint64(value);
        at += 1 + bytes;
        return true;
    }
    qint64 reference(qint64 at) const { return qint64(number(at, m_refSize)); }

    // Builds the object at a table index, calling itself for the members of containers. A member
    // shared by several containers is built anew for each reference, and m_built counts every one
    // of those builds.
    QVariant object(qint64 index, int depth)
    {
        if (!m_problem.isEmpty())
            return QVariant();
        if (depth > kMaxDepth)
            return bad(QStringLiteral("binary plist nested too deeply"));
        if (++m_built > kMaxObjectsBuilt)
            return bad(QStringLiteral("binary plist refers to too many objects"));
        if (index < 0 || index >= m_objectCount)
            return bad(QStringLiteral("binary plist reference out of range"));
        // An offset too big for qint64 turns negative here and is then refused by inObjects(); an
        // oversized reference is caught the same way by the index test above.
        const qint64 at = qint64(number(m_table + index * m_offsetSize, m_offsetSize));
        if (!inObjects(at, 1))
            return bad(QStringLiteral("binary plist object offset out of bounds"));
        const int marker = byteAt(at);
        const int type = marker >> 4;
        const int low = marker & 0x0F;
        qint64 body = at + 1;
        switch (type) {
        case 0x0:
            if (marker == 0x08)
                return false;
            if (marker == 0x09)
                return true;
            // Null and the other markers of this group become an invalid QVariant without a
            // problem, so a list holding one is still read to its end.
            return QVariant();
        case 0x1: {
            if (low > 4)
                return bad(QStringLiteral("binary plist integer too wide"));
            const int bytes = 1 << low;
            if (!inObjects(body, bytes))
                return bad(QStringLiteral("binary plist integer out of bounds"));
            // Sixteen-byte integers keep their low eight bytes.
            const qint64 skip = bytes > 8 ? bytes - 8 : 0;
            // Shorter integers are unsigned, and only a full eight bytes can come out negative: a
            // single FF is 255, eight of them are -1.
            const quint64 value = number(body + skip, int(bytes - skip));
            return qint64(value);
        }
        case 0x2:
        case 0x3: {
            // The low nibble is the power of two of the width, so 2 means a 4-byte float and 3 an
            // 8-byte double. A date is accepted only as a double.
            if ((type == 0x2 && low != 2 && low != 3) || (type == 0x3 && low != 3))
                return bad(QStringLiteral("binary plist real of unknown width"));
            const int bytes = 1 << low;
            if (!inObjects(body, bytes))
                return bad(QStringLiteral("binary plist real out of bounds"));
            double value = 0;
            if (bytes == 4) {
                const quint32 bits = quint32(number(body, 4));
                float f;
                std::memcpy(&f, &bits, 4);
                value = f;
            } else {
                const quint64 bits = number(body, 8);
                std::memcpy(&value, &bits, 8);
            }
            if (type == 0x3)
                return BackupDates::fromApple(value);
            return value;
        }
        case 0x4:
        case 0x5:
        case 0x6:
        case 0x7: {
            qint64 length = 0;
            if (!count(body, low, length))
                return bad(QStringLiteral("binary plist length out of bounds"));
            // For UTF-16 text the count is in 16-bit units, so 5 characters take 10 bytes; for the
            // other three types it is already in bytes.
            const qint64 bytes = type == 0x6 ? length * 2 : length;
            if (!inObjects(body, bytes))
                return bad(QStringLiteral("binary plist text or data out of bounds"));
            const char *start = m_data.constData() + body;
            if (type == 0x4)
                return QByteArray(start, int(bytes));
            if (type == 0x5)
                return QString::fromLatin1(start, int(bytes));
            if (type == 0x7)
                return QString::fromUtf8(start, int(bytes));
            QString text(int(length), Qt::Uninitialized);
            // Every unit must be written, because the string was created uninitialized. Surrogate
            // pairs pass through as their two units.
            for (qint64 i = 0; i < length; ++i)
                text[int(i)] = QChar(ushort(number(body + 2 * i, 2)));
            return text;
        }
        case 0x8: {
            // The nibble holds the width less one: marker 80 has one byte, 83 has four. The map
            // has the same shape as an XML dict with an integer under that key.
            const int bytes = low + 1;
            if (bytes > 8 || !inObjects(body, bytes))
                return bad(QStringLiteral("binary plist UID out of bounds"));
            QVariantMap uid;
            uid.insert(QStringLiteral("CF$UID"), qint64(number(body, bytes)));
            return uid;
        }
        case 0xA:
        case 0xC:
        case 0xD: {
            qint64 entries = 0;
            if (!count(body, low, entries))
                return bad(QStringLiteral("binary plist count out of bounds"));
            // A dict stores all its key references first and then all its value references. With 3
            // entries, references 0 to 2 are keys and 3 to 5 their values, hence the entries + i
            // below.
            const qint64 refs = type == 0xD ? entries * 2 : entries;
            if (!inObjects(body, refs * m_refSize))
                return bad(QStringLiteral("binary plist references out of bounds"));
            if (type != 0xD) {
                QVariantList list;
                // Reserves modestly, since a large count can be claimed many times over through
                // shared references; longer lists simply grow.
                list.reserve(int(qMin<qint64>(entries, 4096)));
                for (qint64 i = 0; i < entries && m_problem.isEmpty(); ++i)
                    list.append(object(reference(body + i * m_refSize), depth + 1));
                return m_problem.isEmpty() ? QVariant(list) : QVariant();
            }
            QVariantMap map;
            for (qint64 i = 0; i < entries && m_problem.isEmpty(); ++i) {
                // A key that failed to build is invalid and also ends up here, but bad() keeps the
                // deeper problem. A repeated key keeps its last value.
                const QVariant key = object(reference(body + i * m_refSize), depth + 1);
                if (key.userType() != QMetaType::QString)
                    return bad(QStringLiteral("binary plist dict key is not a string"));
                map.insert(key.toString(),
                           object(reference(body + (entries + i) * m_refSize), depth + 1));
            }
            return m_problem.isEmpty() ? QVariant(map) : QVariant();
        }
        default:
            return bad(QStringLiteral("binary plist object of unknown type 0x%1")
                           .arg(marker, 2, 16, QLatin1Char('0')));
        }
    }

    // Held by reference, so the bytes must outlive the reader.
    const QByteArray &m_data;
    int m_offsetSize = 0;
    int m_refSize = 0;
    qint64 m_objectCount = 0;
    qint64 m_table = 0;
    qint64 m_built = 0;
    QString m_problem;
};

// Pulls elements from the stream one at a time. Each value() call consumes exactly one element,
// which is what lets the dict and array loops step from sibling to sibling.
class XmlReader
{
public:
    explicit XmlReader(const QByteArray &bytes) : m_xml(bytes) {}

    QVariant read(QString &problem)
    {
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) {
                if (m_xml.name() != QLatin1String("plist"))
                    break;
                QVariant result;
                // Only the first child of the plist element is read; whatever follows it is not
                // looked at.
                while (m_xml.readNextStartElement()) {
                    result = value(0);
                    break;
                }
                // A syntax error merely ends the loops in value(), which then return what they had
                // gathered. This test turns such a partial value into a failure.
                if (m_problem.isEmpty() && m_xml.hasError())
                    m_problem = m_xml.errorString();
                if (!m_problem.isEmpty()) {
                    problem = QStringLiteral("XML plist: %1").arg(m_problem);
                    return QVariant();
                }
                return result;
            }
        }
        problem = m_xml.hasError() ? QStringLiteral("XML plist: %1").arg(m_xml.errorString())
                                   : QStringLiteral("not a property list");
        return QVariant();
    }

private:
    QVariant bad(const QString &text)
    {
        if (m_problem.isEmpty())
            m_problem = text;
        // Raising an error in the stream makes every later readNextStartElement() return false, so
        // the enclosing loops stop too.
        m_xml.raiseError(text);
        return QVariant();
    }

    // At a start element; leaves the reader at its end element.
    QVariant value(int depth)
    {
        if (depth > kMaxDepth)
            return bad(QStringLiteral("nested too deeply"));
        const QStringRef name = m_xml.name();
        if (name == QLatin1String("dict")) {
            QVariantMap map;
            QString key;
            bool haveKey = false;
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == QLatin1String("key")) {
                    // A key followed by another key is replaced by it, and a last key without a
                    // value is dropped.
                    key = m_xml.readElementText();
                    haveKey = true;
                } else if (haveKey) {
                    map.insert(key, value(depth + 1));
                    haveKey = false;
                } else {
                    value(depth + 1);
                    bad(QStringLiteral("dict value without a key"));
                }
                if (!m_problem.isEmpty())
                    return QVariant();
            }
            return map;
        }
        if (name == QLatin1String("array")) {
            QVariantList list;
            while (m_xml.readNextStartElement()) {
                list.append(value(depth + 1));
                if (!m_problem.isEmpty())
                    return QVariant();
            }
            return list;
        }
        if (name == QLatin1String("true") || name == QLatin1String("false")) {
            const bool result = name == QLatin1String("true");
            m_xml.skipCurrentElement();
            return result;
        }
        // The name refers to the stream's own buffer, so it is copied before readElementText()
        // moves on.
        const QString kind = name.toString();
        const QString text = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (kind == QLatin1String("string") || kind == QLatin1String("key"))
            return text;
        if (kind == QLatin1String("integer")) {
            bool ok = false;
            const qint64 number = text.trimmed().toLongLong(&ok);
            // Decimal digits only; a number beyond 64 bits fails the conversion and is reported.
            // The quoted text is cut to 40 characters to keep the message short.
            return ok ? QVariant(number) : bad(QStringLiteral("bad integer \"%1\"").arg(text.left(40)));
        }
        if (kind == QLatin1String("real")) {
            bool ok = false;
            const double number = text.trimmed().toDouble(&ok);
            return ok ? QVariant(number) : bad(QStringLiteral("bad real \"%1\"").arg(text.left(40)));
        }
        if (kind == QLatin1String("date")) {
            QDateTime date = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            // An unreadable date does not fail the whole list: it becomes a valid QVariant holding
            // a null QDateTime.
            return date.isValid() ? QVariant(date.toUTC()) : QVariant(QDateTime());
        }
        if (kind == QLatin1String("data")) {
            QByteArray base64 = text.toLatin1();
            // Line breaks and indentation inside the base64 text are first folded to single
            // spaces, then removed.
            base64 = base64.simplified().replace(' ', QByteArray());
            return QByteArray::fromBase64(base64);
        }
        return bad(QStringLiteral("unknown element <%1>").arg(kind.left(40)));
    }

    QXmlStreamReader m_xml;
    QString m_problem;
};

} // namespace

// The problem, when asked for, is written on success as well, as an empty string, so a text left
// from an earlier call does not linger.
QVariant PropertyList::parse(const QByteArray &bytes, QString *problem)
{
    QString text;
    QVariant value;
    if (bytes.startsWith("bplist00")) {
        value = BinaryReader(bytes).read(text);
    } else if (bytes.startsWith("bplist")) {
        text = QStringLiteral("binary plist of an unknown version");
    } else {
        value = XmlReader(bytes).read(text);
    }
    if (problem)
        *problem = text;
    return value;
}

QVariant PropertyList::readFile(const QString &path, QString *problem)
{
    QFile file(path);
    if (!file.exists()) {
        if (problem)
            *problem = QStringLiteral("missing");
        return QVariant();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (problem)
            *problem = file.errorString();
        return QVariant();
    }
    // Tested before readAll(), so an oversized file is never loaded into memory.
    if (file.size() > kMaxFileSize) {
        if (problem)
            *problem = QStringLiteral("too large for a property list");
        return QVariant();
    }
    return parse(file.readAll(), problem);
}
