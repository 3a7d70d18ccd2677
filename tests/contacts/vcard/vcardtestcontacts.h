/*
 * Builds contacts from plain arguments, writes them through DataExporter and reads them back
 * through DataImporter. A test takes a contact from ContactList::add, fills it with the add
 * helpers, gives the list to exportTo, then passes the same path and an ImportedList to
 * importFrom. Both lists own their contacts and must outlive the pointers and references taken
 * from them. labelText and describe turn contacts into text that can be compared.
 */
#pragma once

// Small builders for the contacts the vCard tests write and read.

#include "frame/dataexporter.h"
#include "frame/dataimporter.h"
#include "support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vcardtest {

// Returns a new object that the caller must hand over; the helpers below append it to the contact
// at once. One class serves phones, e-mails, URLs and related names, so category tells them apart.
inline IosContactSimpleProperty *simple(IosContactProperty::ContactPropertyCategory category,
                                        const QString &label, const QString &value,
                                        const QString &customLabel = QString())
{
    auto *property = new IosContactSimpleProperty(category);
    property->label = label;
    property->customLabel = customLabel;
    property->value = value;
    return property;
}

inline void addPhone(IosContact &c, const QString &label, const QString &value,
                     const QString &custom = QString())
{
    c.phones.append(simple(IosContactProperty::CategoryPhone, label, value, custom));
}

inline void addEmail(IosContact &c, const QString &label, const QString &value,
                     const QString &custom = QString())
{
    c.emails.append(simple(IosContactProperty::CategoryEmail, label, value, custom));
}

inline void addUrl(IosContact &c, const QString &label, const QString &value,
                   const QString &custom = QString())
{
    c.urls.append(simple(IosContactProperty::CategoryUrl, label, value, custom));
}

inline void addRelated(IosContact &c, const QString &label, const QString &value,
                       const QString &custom = QString())
{
    c.relatedNames.append(simple(IosContactProperty::CategoryRelatedName, label, value, custom));
}

inline void addAddress(IosContact &c, const QString &label, const QString &street,
                       const QString &city, const QString &state, const QString &postalCode,
                       const QString &country, const QString &custom = QString())
{
    auto *address = new IosContactAddress;
    address->label = label;
    address->customLabel = custom;
    address->street = street;
    address->city = city;
    address->state = state;
    address->postalCode = postalCode;
    address->country = country;
    c.addresses.append(address);
}

inline void addDate(IosContact &c, const QString &label, const QDate &date,
                    const QString &custom = QString())
{
    auto *record = new IosContactDate;
    record->label = label;
    record->customLabel = custom;
    // A date alone is stored as midnight local time. describe prints the time too, so a shifted
    // one shows up.
    record->date = QDateTime(date, QTime(0, 0));
    c.dates.append(record);
}

inline void addIm(IosContact &c, const QString &label, const QString &service,
                  const QString &userName, const QString &custom = QString())
{
    auto *im = new IosContactIM;
    im->label = label;
    im->customLabel = custom;
    im->service = service;
    im->userName = userName;
    c.ims.append(im);
}

// Owns the contacts of one test and hands them out as the host does.
struct ContactList {
    // Holds pointers, so when the vector grows no contact moves, and references from add() and the
    // entries of list stay valid.
    std::vector<std::unique_ptr<IosContact>> owned;
    QList<const IosContact *> list;

    IosContact &add()
    {
        owned.emplace_back(new IosContact);
        list.append(owned.back().get());
        return *owned.back();
    }
};

// Imported records, deleted with the list.
struct ImportedList {
    QList<IosContact *> list;
    ~ImportedList() { qDeleteAll(list); }
};

// Passes on the result of export2, which callers compare with 0 for success. In fileMode 2 path is
// the file to write; for 1 the round-trip test gives a directory ending in a slash.
inline int exportTo(const ContactList &contacts, const QMap<QString, qint64> &groups,
                    DATA_FT type, const QString &path, int fileMode = 2,
                    ProgressCallback callback = nullptr, void *context = nullptr)
{
    DataExporter exporter(contacts.list, groups);
    exporter.setProgressCallback(callback, context);
    return exporter.export2(path, type, fileMode);
}

inline int importFrom(const QString &path, ImportedList &out,
                      const QMap<QString, qint64> &groups = QMap<QString, qint64>())
{
    DataImporter importer(path, groups);
    // The type is FT_VCARD whichever form was written, so the importer gets no hint of the Gmail
    // or Yahoo form from here.
    return importer.import(out.list, FT_VCARD, 0);
}

// The bytes the writer of type gives for one file holding the contacts.
inline QByteArray exportBytes(const ContactList &contacts, DATA_FT type,
                              const QMap<QString, qint64> &groups = QMap<QString, qint64>())
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.vcf"));
    // This text takes the place of the card bytes, so a comparison in a test fails with the cause
    // in view.
    if (exportTo(contacts, groups, type, path) != 0)
        return QByteArray("export failed");
    // The bytes must be read before dir goes out of scope, which removes the file.
    return testsupport::readAll(path);
}

// Records the progress calls and asks to stop at the call numbered stopAt (from 1).
struct ProgressLog {
    QList<QPair<int, int>> calls;
    int stopAt = 0;

    // Static, so it can be passed as a plain function; context must be the address of the
    // ProgressLog.
    static bool record(void *context, int total, int current)
    {
        auto *log = static_cast<ProgressLog *>(context);
        log->calls.append(qMakePair(total, current));
        // The call is logged before this check: with stopAt 2 the first call returns false and the
        // second true, leaving two entries. A stopAt of 0 never asks to stop.
        return log->stopAt > 0 && log->calls.size() >= log->stopAt;
    }
};

} // namespace vcardtest

namespace vcardtest {

// Label "other" with custom text "iCloud" gives "other/iCloud"; without custom text the label
// stands alone.
inline QString labelText(const IosContactProperty &property)
{
    return property.customLabel.isEmpty() ? property.label
                                          : property.label + "/" + property.customLabel;
}

// One line per member that is set, in a fixed order: what tests compare records by.
inline QString describe(const IosContact &c)
{
    QStringList lines;
    auto add = [&](const QString &key, const QString &value) {
        if (!value.isEmpty())
            lines << key + ": " + value;
    };
    // The name must stay the first line, as the round-trip test cuts it out by position. Empty
    // parts keep their bars, so a first name alone gives "name: |Bob|||" and a part in the wrong
    // field is noticed.
    const QStringList name{c.lastName, c.firstName, c.middleName, c.prefix, c.suffix};
    if (!name.join("").isEmpty())
        lines << "name: " + name.join("|");
    const QStringList yomi{c.firstNameYomi, c.middleNameYomi, c.lastNameYomi};
    if (!yomi.join("").isEmpty())
        lines << "phonetic: " + yomi.join("|");
    add("nickname", c.nickName);
    add("title", c.jobTitle);
    add("company", c.company);
    add("department", c.department);
    if (c.birthday.isValid())
        lines << "birthday: " + c.birthday.toString("yyyy-MM-dd hh:mm");
    add("note", c.notes);
    add("photo", QString::fromLatin1(c.photo.toBase64()));
    // Sorted, so that two contacts in the same groups give the same text whatever order values()
    // has.
    QList<qint64> groups = c.groupIds.values();
    std::sort(groups.begin(), groups.end());
    for (qint64 id : groups)
        lines << "group: " + QString::number(id);
    for (const auto *p : c.phones)
        lines << "phone " + labelText(*p) + ": " + p->value;
    for (const auto *p : c.emails)
        lines << "email " + labelText(*p) + ": " + p->value;
    for (const auto *a : c.addresses)
        lines << "address " + labelText(*a) + ": "
                + QStringList{a->street, a->city, a->state, a->postalCode, a->country}.join("|");
    for (const auto *p : c.urls)
        lines << "url " + labelText(*p) + ": " + p->value;
    for (const auto *i : c.ims)
        lines << "im " + labelText(*i) + ": " + i->service + "|" + i->userName;
    for (const auto *d : c.dates)
        lines << "date " + labelText(*d) + ": " + d->date.toString("yyyy-MM-dd hh:mm");
    for (const auto *p : c.relatedNames)
        lines << "related " + labelText(*p) + ": " + p->value;
    return lines.join("\n");
}

} // namespace vcardtest
