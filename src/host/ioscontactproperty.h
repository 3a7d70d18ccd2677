#pragma once

#include "pdexport_global.h"

#include <QString>

class CFTypeSetter;

class PDEXPORT_EXPORT IosContactProperty
{
public:
    // The values are the phone address book's own property identifiers.
    enum ContactPropertyCategory {
        CategoryPhone = 3,
        CategoryEmail = 4,
        CategoryAddress = 5,
        CategoryDate = 12,
        CategoryInstantMessage = 13,
        CategoryUrl = 22,
        CategoryRelatedName = 23
    };

    explicit IosContactProperty(ContactPropertyCategory category);
    virtual ~IosContactProperty();

    // The phone's own storage is not reachable from a desktop build: both report failure.
    virtual bool parse(const void *storedEntry);
    virtual bool serialize(qint64 recordId, const QString &key, CFTypeSetter *setter, bool isNew);

    ContactPropertyCategory category() const { return m_category; }

    QString label;
    QString customLabel;

private:
    ContactPropertyCategory m_category;
};

// The label a writer shows: the user's own text when there is one.
PDEXPORT_EXPORT QString propertyLabel(const IosContactProperty &property);
// The same label without a copy, for writers that use it at once; valid while the property is.
inline const QString &shownLabel(const IosContactProperty &property)
{
    return property.customLabel.isEmpty() ? property.label : property.customLabel;
}

// Stores a type word read from a file: a standard word of the kind as the label, anything else
// as the user's own text beside "other".
PDEXPORT_EXPORT void setPropertyLabel(IosContactProperty &property, const QString &word);
