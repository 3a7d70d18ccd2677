/*
 * Keeps a contact property's label in two fields: a standard word goes into label, any other word
 * into customLabel with label set to "other". Which words are standard depends on the property's
 * category. Reading prefers the custom text, so a word stored by setPropertyLabel is the word
 * propertyLabel gives back, except that an empty word reads back as "other".
 */
#include "ioscontactproperty.h"

#include <QStringList>

namespace {

QStringList standardWords(IosContactProperty::ContactPropertyCategory category)
{
    switch (category) {
    case IosContactProperty::CategoryPhone:
        return {QStringLiteral("home"), QStringLiteral("work"), QStringLiteral("iPhone"),
                QStringLiteral("mobile"), QStringLiteral("main"), QStringLiteral("home fax"),
                QStringLiteral("work fax"), QStringLiteral("other fax"), QStringLiteral("pager"),
                QStringLiteral("other")};
    case IosContactProperty::CategoryEmail:
        return {QStringLiteral("home"), QStringLiteral("work"), QStringLiteral("iCloud"),
                QStringLiteral("other")};
    case IosContactProperty::CategoryAddress:
    case IosContactProperty::CategoryInstantMessage:
        return {QStringLiteral("home"), QStringLiteral("work"), QStringLiteral("other")};
    case IosContactProperty::CategoryDate:
        return {QStringLiteral("anniversary"), QStringLiteral("other")};
    case IosContactProperty::CategoryRelatedName:
        return {QStringLiteral("mother"), QStringLiteral("father"), QStringLiteral("parent"),
                QStringLiteral("brother"), QStringLiteral("sister"), QStringLiteral("child"),
                QStringLiteral("friend"), QStringLiteral("spouse"), QStringLiteral("partner"),
                QStringLiteral("assistant"), QStringLiteral("manager"), QStringLiteral("other")};
    case IosContactProperty::CategoryUrl:
        return {QStringLiteral("home page"), QStringLiteral("home"), QStringLiteral("work"),
                QStringLiteral("other")};
    }
    // Reached only for a value outside the listed categories; with no standard words, any label
    // set on such a property becomes custom.
    return {};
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
    return property.customLabel.isEmpty() ? property.label : property.customLabel;
}

// The comparison is case-sensitive: for a phone, "mobile" is stored as the label, while "Mobile"
// gives label "other" and custom label "Mobile".
void setPropertyLabel(IosContactProperty &property, const QString &word)
{
    // "iCloud" is listed among the e-mail words but the phone keeps it as a custom label.
    if (word != QLatin1String("iCloud") && standardWords(property.category()).contains(word)) {
        property.label = word;
        // A custom label left from an earlier call would otherwise still win in propertyLabel and
        // hide the new word.
        property.customLabel.clear();
    } else {
        property.label = QStringLiteral("other");
        property.customLabel = word;
    }
}
