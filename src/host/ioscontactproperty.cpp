/*
 * Decides how a contact property's label is stored. setPropertyLabel looks the word up among the
 * standard words of the property's category and fills either label alone, or customLabel with
 * label set to "other". The word lists are shared by all properties and are not changed after they
 * are built.
 */
#include "ioscontactproperty.h"

#include <QStringList>

namespace {

// Built once: every label read or written asks.
const QStringList &standardWords(IosContactProperty::ContactPropertyCategory category)
{
    // The static lists are built on the first call, whatever category it asks for, and C++
    // guarantees that this happens once even with several threads.
    static const QStringList phone = {
        QStringLiteral("home"), QStringLiteral("work"), QStringLiteral("iPhone"),
        QStringLiteral("mobile"), QStringLiteral("main"), QStringLiteral("home fax"),
        QStringLiteral("work fax"), QStringLiteral("other fax"), QStringLiteral("pager"),
        QStringLiteral("other")};
    static const QStringList email = {QStringLiteral("home"), QStringLiteral("work"),
                                      QStringLiteral("iCloud"), QStringLiteral("other")};
    static const QStringList place = {QStringLiteral("home"), QStringLiteral("work"),
                                      QStringLiteral("other")};
    static const QStringList date = {QStringLiteral("anniversary"), QStringLiteral("other")};
    static const QStringList relatedName = {
        QStringLiteral("mother"), QStringLiteral("father"), QStringLiteral("parent"),
        QStringLiteral("brother"), QStringLiteral("sister"), QStringLiteral("child"),
        QStringLiteral("friend"), QStringLiteral("spouse"), QStringLiteral("partner"),
        QStringLiteral("assistant"), QStringLiteral("manager"), QStringLiteral("other")};
    static const QStringList url = {QStringLiteral("home page"), QStringLiteral("home"),
                                    QStringLiteral("work"), QStringLiteral("other")};
    // The function returns a reference, so even the empty answer needs a list that outlives the
    // call.
    static const QStringList none;
    switch (category) {
    case IosContactProperty::CategoryPhone:
        return phone;
    case IosContactProperty::CategoryEmail:
        return email;
    case IosContactProperty::CategoryAddress:
    case IosContactProperty::CategoryInstantMessage:
        return place;
    case IosContactProperty::CategoryDate:
        return date;
    case IosContactProperty::CategoryRelatedName:
        return relatedName;
    case IosContactProperty::CategoryUrl:
        return url;
    }
    // Reached only for a value outside the listed categories; every word then counts as custom.
    return none;
}

// What words.contains(word) says; a word of another length is passed over without a call.
bool isStandardWord(const QStringList &words, const QString &word)
{
    for (const QString &standard : words) {
        // The match is exact and case-sensitive, so "Home" is not the standard word "home".
        if (standard.size() == word.size() && standard == word)
            return true;
    }
    return false;
}

} // namespace

IosContactProperty::IosContactProperty(ContactPropertyCategory category)
    : m_category(category)
{
}

IosContactProperty::~IosContactProperty() = default;

bool IosContactProperty::parse(const void *)
{
    return false;
}

bool IosContactProperty::serialize(qint64, const QString &, CFTypeSetter *, bool)
{
    return false;
}

QString propertyLabel(const IosContactProperty &property)
{
    return shownLabel(property);
}

// For an e-mail, "work" gives label "work" and an empty custom label; "school" gives label "other"
// and custom label "school". An empty word is not standard either, so it gives "other" with an
// empty custom label.
void setPropertyLabel(IosContactProperty &property, const QString &word)
{
    // "iCloud" is listed among the e-mail words but the phone keeps it as a custom label.
    if (word != QLatin1String("iCloud")
        && isStandardWord(standardWords(property.category()), word)) {
        property.label = word;
        // Clears what an earlier custom word left behind, so a standard label never stands beside
        // an old custom one.
        property.customLabel.clear();
    } else {
        // "other" is itself a standard word in each of the six filled lists, so the label stays
        // within the category's words.
        property.label = QStringLiteral("other");
        property.customLabel = word;
    }
}
