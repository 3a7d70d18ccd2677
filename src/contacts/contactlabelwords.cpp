/*
 * Turns the type words of an entry into one label by gathering a bit for each known word and
 * reading the label off the combined bits. A word missing from the table is tried as one of the
 * property kind's own labels. When neither way gives a label, the first unknown word becomes the
 * custom label, and without one the label is "other".
 */
#include "contactlabelwords.h"

#include "host/ioscontactsimpleproperty.h"

#include <QHash>

namespace {

// Separate bits let words combine in any order: "HOME" and "FAX" give 1 | 8 = 9, the same value as
// the single word "homefax".
enum Meaning : unsigned {
    Ignored = 0,  // says what the entry is, not which one: INTERNET, VOICE, PREF
    Home = 1u << 0,
    Work = 1u << 1,
    Other = 1u << 2,
    Fax = 1u << 3,
    Cell = 1u << 4,
    Pager = 1u << 5,
    Main = 1u << 6,
    IPhone = 1u << 7,
    HomePage = 1u << 8,
};

struct LabelWord {
    const char *word; // lower case, without blanks, hyphens or underscores
    unsigned meaning;
};

const LabelWord kLabelWords[] = {
    {"home", Home},
    {"personal", Home},
    {"private", Home},
    {"work", Work},
    {"business", Work},
    {"office", Work},
    {"company", Work},
    {"other", Other},
    {"fax", Fax},
    {"facsimile", Fax},
    {"homefax", Home | Fax},
    {"workfax", Work | Fax},
    {"businessfax", Work | Fax},
    {"otherfax", Other | Fax},
    {"cell", Cell},
    {"cellular", Cell},
    {"mobile", Cell},
    {"pager", Pager},
    {"main", Main},
    {"primary", Main},
    {"companymain", Main},
    {"iphone", IPhone},
    {"homepage", HomePage},
    {"internet", Ignored},
    {"voice", Ignored},
    {"pref", Ignored},
    {"x400", Ignored},
    {"msg", Ignored},
    {"dom", Ignored},
    {"intl", Ignored},
    {"postal", Ignored},
    {"parcel", Ignored},
    {"smtp", Ignored},
};

// "* Home Fax" and "home_fax" as the table spells them: the mark of the first entry, case and
// separators taken out.
QString normalised(const QString &word)
{
    // Trimming comes first so that an asterisk after leading blanks is still found at the start.
    QString text = word.trimmed();
    if (text.startsWith(QLatin1Char('*')))
        text = text.mid(1);
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : qAsConst(text)) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('_'))
            plain += c.toLower();
    }
    return plain;
}

const QHash<QString, unsigned> &meanings()
{
    // Built on the first call and shared from then on. If a word stood in two rows, the later row
    // would win.
    static const QHash<QString, unsigned> map = [] {
        QHash<QString, unsigned> made;
        for (const LabelWord &row : kLabelWords)
            made.insert(QString::fromLatin1(row.word), row.meaning);
        return made;
    }();
    return map;
}

// The kind's own standard words that are not places: "mother", "anniversary", "iCloud".
QString namedWord(IosContactProperty::ContactPropertyCategory category, const QString &word)
{
    // A scratch property takes the label; a customLabel left empty is the sign that the word is
    // one of the kind's standard labels.
    IosContactSimpleProperty probe(category);
    setPropertyLabel(probe, word.trimmed().toLower());
    if (probe.customLabel.isEmpty())
        return probe.label;
    if (category == IosContactProperty::CategoryEmail
        && word.trimmed().compare(QLatin1String("icloud"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("iCloud");
    return QString();
}

// The order of the tests decides when several bits are set: on a phone, fax comes before pager,
// iPhone, mobile and main, and the place comes last. "WORK" with "CELL" is 2 | 16 = 18 and gives
// "mobile". An empty result means the bits name no label for this kind.
QString labelOf(IosContactProperty::ContactPropertyCategory category, unsigned meaning)
{
    const auto place = [meaning]() -> QString {
        if (meaning & Home)
            return QStringLiteral("home");
        if (meaning & Work)
            return QStringLiteral("work");
        if (meaning & Other)
            return QStringLiteral("other");
        return QString();
    };
    switch (category) {
    case IosContactProperty::CategoryPhone:
        if (meaning & Fax) {
            if (meaning & Home)
                return QStringLiteral("home fax");
            if (meaning & Work)
                return QStringLiteral("work fax");
            // Reached by a fax with the Other bit and by one with no place at all.
            return QStringLiteral("other fax");
        }
        if (meaning & Pager)
            return QStringLiteral("pager");
        if (meaning & IPhone)
            return QStringLiteral("iPhone");
        if (meaning & Cell)
            return QStringLiteral("mobile");
        if (meaning & Main)
            return QStringLiteral("main");
        return place();
    case IosContactProperty::CategoryUrl:
        if (meaning & HomePage)
            return QStringLiteral("home page");
        return place();
    case IosContactProperty::CategoryEmail:
    case IosContactProperty::CategoryAddress:
    case IosContactProperty::CategoryInstantMessage:
        return place();
    case IosContactProperty::CategoryDate:
    case IosContactProperty::CategoryRelatedName:
        // Home and work are dropped for these kinds; only "other" carries over.
        return (meaning & Other) ? QStringLiteral("other") : QString();
    }
    return QString();
}

} // namespace

QString ContactLabelWords::standardLabel(IosContactProperty::ContactPropertyCategory category,
                                         const QStringList &words)
{
    // A word named by the kind itself ends the search and discards the bits gathered so far, so
    // "HOME" followed by "iCloud" on an e-mail gives "iCloud". A word unknown to both lookups is
    // passed over here and left for apply.
    unsigned meaning = 0;
    for (const QString &word : words) {
        const auto found = meanings().constFind(normalised(word));
        if (found != meanings().constEnd())
            meaning |= found.value();
        else if (!namedWord(category, word).isEmpty())
            return namedWord(category, word);
    }
    return labelOf(category, meaning);
}

void ContactLabelWords::apply(IosContactProperty &property, const QStringList &words)
{
    const QString label = standardLabel(property.category(), words);
    if (!label.isEmpty()) {
        setPropertyLabel(property, label);
        return;
    }
    QString custom;
    for (const QString &word : words) {
        const QString text = word.trimmed();
        const QString plain = normalised(text);
        // A table word never becomes the custom label, even when it means nothing for this kind:
        // "pager" on an e-mail address ends as "other".
        if (!plain.isEmpty() && !meanings().contains(plain)) {
            // The custom label keeps its case and inner blanks, losing only the asterisk: "* Beach
            // House" gives "Beach House".
            custom = text.startsWith(QLatin1Char('*')) ? text.mid(1).trimmed() : text;
            break;
        }
    }
    if (custom.isEmpty()) {
        setPropertyLabel(property, QStringLiteral("other"));
    } else {
        property.label = QStringLiteral("other");
        property.customLabel = custom;
    }
}
