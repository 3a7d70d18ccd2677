#include "export2vcard.h"

#include "vcardsyntax.h"

#include "contacts/contactgroups.h"

#include <QStringList>

namespace {

struct GenericForm {
    static QString escape(const QString &text) { return vcardEscape(text); }
    static QString parameters() { return QString(); }
};

QString writeOrganisation(const QString &, const IosContact *, DataExporter *);
QString writePhones(const QString &, const IosContact *, DataExporter *);
QString writeEmails(const QString &, const IosContact *, DataExporter *);
QString writeAddresses(const QString &, const IosContact *, DataExporter *);
QString writeUrls(const QString &, const IosContact *, DataExporter *);
QString writeIms(const QString &, const IosContact *, DataExporter *);
QString writeDates(const QString &, const IosContact *, DataExporter *);
QString writeRelatedNames(const QString &, const IosContact *, DataExporter *);
QString writePhoto(const QString &, const IosContact *, DataExporter *);
QString writeCategories(const QString &, const IosContact *, DataExporter *);

} // namespace

const VCardPropertyWriter Export2VCARD::vcardPropertyTable[] = {
    {QStringLiteral("FN"), writeFormattedName<GenericForm>},
    {QStringLiteral("N"), writeStructuredName<GenericForm>},
    {QStringLiteral("NICKNAME"), writeText<GenericForm, &IosContact::nickName>},
    {QStringLiteral("NOTE"), writeNote<GenericForm>},
    {QStringLiteral("TITLE"), writeText<GenericForm, &IosContact::jobTitle>},
    {QStringLiteral("BDAY"), writeIsoBirthday},
    {QStringLiteral("ORG"), writeOrganisation},
    {QStringLiteral("TEL"), writePhones},
    {QStringLiteral("EMAIL"), writeEmails},
    {QStringLiteral("ADR"), writeAddresses},
    {QStringLiteral("URL"), writeUrls},
    {QStringLiteral("X-IM"), writeIms},
    {QStringLiteral("X-DT"), writeDates},
    {QStringLiteral("X-RSH"), writeRelatedNames},
    {QStringLiteral("PHOTO"), writePhoto},
    {QStringLiteral("CATEGORIES"), writeCategories},
    {QString(), nullptr},
};

namespace {

const VCardToken kTypeWords[] = {
    {"TEL", "main", "pref"},
    {"TEL", "mobile", "cell"},
    {"EMAIL", "home", "internet"},
};

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// A label holding a colon is quoted: unquoted, the colon would end the parameters there.
QString typeParameter(const QString &type)
{
    if (type.contains(QLatin1Char(':')))
        return QLatin1String("TYPE=\"") + type + QLatin1Char('"');
    return QLatin1String("TYPE=") + type;
}

QString typeParameter(const QString &propertyName, const IosContactProperty &property)
{
    return typeParameter(vcardTypeFor(propertyName, propertyLabel(property)));
}

QString writeOrganisation(const QString &name, const IosContact *contact, DataExporter *)
{
    if (contact->company.isEmpty() && contact->department.isEmpty())
        return QString();
    return contentLine(name, vcardEscape(contact->company) + QLatin1Char(';')
                                 + vcardEscape(contact->department));
}

// One "NAME;TYPE=type:value" line per entry of a list of simple properties.
QString writeSimpleList(const QString &name, const QVector<IosContactSimpleProperty *> &list)
{
    QString lines;
    for (const IosContactSimpleProperty *property : list)
        lines += contentLine(name, vcardEscape(property->value), typeParameter(name, *property));
    return lines;
}

QString writePhones(const QString &name, const IosContact *contact, DataExporter *)
{
    return writeSimpleList(name, contact->phones);
}

QString writeEmails(const QString &name, const IosContact *contact, DataExporter *)
{
    return writeSimpleList(name, contact->emails);
}

QString writeUrls(const QString &name, const IosContact *contact, DataExporter *)
{
    return writeSimpleList(name, contact->urls);
}

QString writeRelatedNames(const QString &name, const IosContact *contact, DataExporter *)
{
    return writeSimpleList(name, contact->relatedNames);
}

QString writeAddresses(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    for (const IosContactAddress *address : contact->addresses)
        lines += contentLine(name, addressValue(*address, vcardEscape),
                             typeParameter(name, *address));
    return lines;
}

QString writeIms(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    for (const IosContactIM *im : contact->ims)
        lines += contentLine(name,
                             vcardEscape(im->service) + QLatin1Char(';') + vcardEscape(im->userName),
                             typeParameter(propertyLabel(*im)));
    return lines;
}

QString writeDates(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    for (const IosContactDate *date : contact->dates)
        lines += contentLine(name, vcardDate(date->date, kDateFormat),
                             typeParameter(name, *date));
    return lines;
}

QString writePhoto(const QString &name, const IosContact *contact, DataExporter *)
{
    if (contact->photo.isEmpty())
        return QString();
    return contentLine(name, QString::fromLatin1(contact->photo.toBase64()),
                       QStringLiteral("TYPE=JPEG;ENCODING=BASE64"));
}

QString writeCategories(const QString &name, const IosContact *contact, DataExporter *exporter)
{
    const QMap<QString, qint64> groups = exporter->getMapGroupId();
    QString lines;
    for (qint64 id : ContactGroups::sortedIds(*contact))
        lines += contentLine(name, vcardEscape(groups.key(id)));
    return lines;
}

} // namespace

Export2VCARD::Export2VCARD(const QList<const IosContact *> &contacts,
                           const QMap<QString, qint64> &groupIds)
    : VCardExporter(contacts, groupIds, VCardFileForm{false, true, false},
                    [](const IosContact *contact, DataExporter *exporter) {
                        return static_cast<Export2VCARD *>(exporter)->buildCard(contact);
                    })
{
}

QString Export2VCARD::buildCard(const IosContact *contact)
{
    return QLatin1String("BEGIN:VCARD\r\nVERSION:3.0\r\n")
        + writeProperties(vcardPropertyTable, contact, this) + QLatin1String("END:VCARD\r\n");
}

QString vcardTypeFor(const QString &propertyName, const QString &label)
{
    const VCardToken *row = findToken(kTypeWords, propertyName, label);
    return row ? QString::fromLatin1(row->word) : vcardEscape(label);
}
