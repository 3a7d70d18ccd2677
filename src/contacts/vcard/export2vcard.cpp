#include "export2vcard.h"

#include "vcardsyntax.h"

#include "contacts/contactgroups.h"

#include <QStringList>

namespace {

struct GenericForm {
    static void escape(QString &lines, QStringView text) { appendVcardEscaped(lines, text); }
    static QLatin1String parameters() { return QLatin1String(); }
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

// ";TYPE=type", the type being a table word or else the label escaped. A label holding a colon
// is quoted: unquoted, the colon would end the parameters there.
void appendTypeParameter(QString &lines, const QString &propertyName, const QString &label)
{
    if (const VCardToken *row = findToken(kTypeWords, propertyName, label)) {
        lines += QLatin1String(";TYPE=");
        lines += QLatin1String(row->word);
        return;
    }
    const bool quoted = label.contains(QLatin1Char(':'));
    lines += quoted ? QLatin1String(";TYPE=\"") : QLatin1String(";TYPE=");
    appendVcardEscaped(lines, label);
    if (quoted)
        lines += QLatin1Char('"');
}

// The room a TYPE parameter may take.
qsizetype typeRoom(const IosContactProperty &property)
{
    return 8 + escapedRoom(property.customLabel.isEmpty() ? property.label : property.customLabel);
}

QString writeOrganisation(const QString &name, const IosContact *contact, DataExporter *)
{
    if (contact->company.isEmpty() && contact->department.isEmpty())
        return QString();
    QString lines;
    reserveMore(lines, name.size() + 3 + escapedRoom(contact->company)
                           + escapedRoom(contact->department));
    startLine(lines, name);
    appendVcardEscaped(lines, contact->company);
    lines += QLatin1Char(';');
    appendVcardEscaped(lines, contact->department);
    lines += QLatin1Char('\n');
    return lines;
}

// One "NAME;TYPE=type:value" line per entry of a list of simple properties.
QString writeSimpleList(const QString &name, const QVector<IosContactSimpleProperty *> &list)
{
    QString lines;
    if (list.isEmpty())
        return lines;
    qsizetype room = 0;
    for (const IosContactSimpleProperty *property : list)
        room += name.size() + 2 + typeRoom(*property) + escapedRoom(property->value);
    reserveMore(lines, room);
    for (const IosContactSimpleProperty *property : list) {
        lines += name;
        appendTypeParameter(lines, name, propertyLabel(*property));
        lines += QLatin1Char(':');
        appendVcardEscaped(lines, property->value);
        lines += QLatin1Char('\n');
    }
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
    for (const IosContactAddress *address : contact->addresses) {
        reserveMore(lines, name.size() + 8 + typeRoom(*address) + escapedRoom(address->street)
                               + escapedRoom(address->city) + escapedRoom(address->state)
                               + escapedRoom(address->postalCode)
                               + escapedRoom(address->country));
        lines += name;
        appendTypeParameter(lines, name, propertyLabel(*address));
        lines += QLatin1Char(':');
        appendAddress(lines, *address, appendVcardEscaped);
        lines += QLatin1Char('\n');
    }
    return lines;
}

QString writeIms(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    for (const IosContactIM *im : contact->ims) {
        // The label stands as it is, neither mapped nor escaped.
        const QString label = propertyLabel(*im);
        const bool quoted = label.contains(QLatin1Char(':'));
        reserveMore(lines, name.size() + 12 + escapedRoom(label) + escapedRoom(im->service)
                               + escapedRoom(im->userName));
        lines += name;
        lines += quoted ? QLatin1String(";TYPE=\"") : QLatin1String(";TYPE=");
        appendRaw(lines, label);
        if (quoted)
            lines += QLatin1Char('"');
        lines += QLatin1Char(':');
        appendVcardEscaped(lines, im->service);
        lines += QLatin1Char(';');
        appendVcardEscaped(lines, im->userName);
        lines += QLatin1Char('\n');
    }
    return lines;
}

QString writeDates(const QString &name, const IosContact *contact, DataExporter *)
{
    QString lines;
    for (const IosContactDate *date : contact->dates) {
        reserveMore(lines, name.size() + 12 + typeRoom(*date));
        lines += name;
        appendTypeParameter(lines, name, propertyLabel(*date));
        lines += QLatin1Char(':');
        appendVcardDate(lines, date->date, VCardDateForm::Hyphens);
        lines += QLatin1Char('\n');
    }
    return lines;
}

QString writePhoto(const QString &name, const IosContact *contact, DataExporter *)
{
    if (contact->photo.isEmpty())
        return QString();
    const QByteArray data = contact->photo.toBase64();
    QString lines;
    reserveMore(lines, name.size() + 30 + data.size());
    startLine(lines, name, QLatin1String("TYPE=JPEG;ENCODING=BASE64"));
    lines += QLatin1String(data);
    lines += QLatin1Char('\n');
    return lines;
}

QString writeCategories(const QString &name, const IosContact *contact, DataExporter *exporter)
{
    if (contact->groupIds.isEmpty())
        return QString();
    const QMap<QString, qint64> &groups = exporter->groups();
    QString lines;
    for (qint64 id : ContactGroups::sortedIds(*contact)) {
        const QString group = groups.key(id);
        reserveMore(lines, name.size() + 2 + escapedRoom(group));
        startLine(lines, name);
        appendVcardEscaped(lines, group);
        lines += QLatin1Char('\n');
    }
    return lines;
}

} // namespace

Export2VCARD::Export2VCARD(const QList<const IosContact *> &contacts,
                           const QMap<QString, qint64> &groupIds)
    : VCardExporter(contacts, groupIds, VCardFileForm{false, true, false},
                    VCardCardForm{QLatin1String("BEGIN:VCARD\r\nVERSION:3.0\r\n"),
                                  vcardPropertyTable, QLatin1String("END:VCARD\r\n")})
{
}

QString vcardTypeFor(const QString &propertyName, const QString &label)
{
    const VCardToken *row = findToken(kTypeWords, propertyName, label);
    return row ? QString::fromLatin1(row->word) : vcardEscape(label);
}
