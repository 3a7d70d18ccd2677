#include "importfromvcard.h"

#include "contacts/contactdates.h"
#include "export2vcard.h"
#include "export2vcard_gmail.h"
#include "vcardcontentline.h"
#include "vcardlinereader.h"
#include "vcardsyntax.h"

#include "host/tablemap.h"

#include <QFile>

#include <memory>

namespace {

void readFormattedName(const QString &, IosContact *, QStringList, importFromVcard *);
void readName(const QString &, IosContact *, QStringList, importFromVcard *);
void readNickName(const QString &, IosContact *, QStringList, importFromVcard *);
void readFirstNameYomi(const QString &, IosContact *, QStringList, importFromVcard *);
void readMiddleNameYomi(const QString &, IosContact *, QStringList, importFromVcard *);
void readLastNameYomi(const QString &, IosContact *, QStringList, importFromVcard *);
void readNote(const QString &, IosContact *, QStringList, importFromVcard *);
void readTitle(const QString &, IosContact *, QStringList, importFromVcard *);
void readBirthday(const QString &, IosContact *, QStringList, importFromVcard *);
void readOrganisation(const QString &, IosContact *, QStringList, importFromVcard *);
void readPhone(const QString &, IosContact *, QStringList, importFromVcard *);
void readEmail(const QString &, IosContact *, QStringList, importFromVcard *);
void readAddress(const QString &, IosContact *, QStringList, importFromVcard *);
void readUrl(const QString &, IosContact *, QStringList, importFromVcard *);
void readIm(const QString &, IosContact *, QStringList, importFromVcard *);
void readServiceIm(const QString &, IosContact *, QStringList, importFromVcard *);
void readDate(const QString &, IosContact *, QStringList, importFromVcard *);
void readRelatedName(const QString &, IosContact *, QStringList, importFromVcard *);
void readPhoto(const QString &, IosContact *, QStringList, importFromVcard *);
void readCategories(const QString &, IosContact *, QStringList, importFromVcard *);
void readAnniversary(const QString &, IosContact *, QStringList, importFromVcard *);
void readGroupLabel(const QString &, IosContact *, QStringList, importFromVcard *);

} // namespace

const VCardImportEntry importFromVcard::vcardImportTable[] = {
    {QStringLiteral("FN"), readFormattedName},
    {QStringLiteral("N"), readName},
    {QStringLiteral("NICKNAME"), readNickName},
    {QStringLiteral("NOTE"), readNote},
    {QStringLiteral("TITLE"), readTitle},
    {QStringLiteral("BDAY"), readBirthday},
    {QStringLiteral("ORG"), readOrganisation},
    {QStringLiteral("TEL"), readPhone},
    {QStringLiteral("EMAIL"), readEmail},
    {QStringLiteral("ADR"), readAddress},
    {QStringLiteral("URL"), readUrl},
    {QStringLiteral("X-IM"), readIm},
    {QStringLiteral("X-DT"), readDate},
    {QStringLiteral("X-RSH"), readRelatedName},
    {QStringLiteral("PHOTO"), readPhoto},
    {QStringLiteral("CATEGORIES"), readCategories},
    {QStringLiteral("X-ANNIVERSARY"), readAnniversary},
    // What the Gmail form (and Apple, whose form it follows) writes besides.
    {QStringLiteral("X-PHONETIC-FIRST-NAME"), readFirstNameYomi},
    {QStringLiteral("X-PHONETIC-MIDDLE-NAME"), readMiddleNameYomi},
    {QStringLiteral("X-PHONETIC-LAST-NAME"), readLastNameYomi},
    {QStringLiteral("X-"), readServiceIm}, // X-SKYPE, X-GTALK, ...: an IM of that service
    {QStringLiteral("X-ABDATE"), readDate},
    {QStringLiteral("X-ABRELATEDNAMES"), readRelatedName},
    {QStringLiteral("X-ABLabel"), readGroupLabel},
    {QString(), nullptr},
};

namespace {

// Names are matched whatever their case.
const QHash<QString, PropertyParser> &vcardParserMap()
{
    return tableMap<QHash<QString, PropertyParser>, importFromVcard::vcardImportTable>(
        [](const VCardImportEntry &row) { return std::make_pair(row.name.toUpper(), row.parser); });
}

PropertyParser parserFor(const QString &name)
{
    const QHash<QString, PropertyParser> &map = vcardParserMap();
    const auto found = map.constFind(name);
    if (found != map.constEnd())
        return found.value();
    if (name.startsWith(QLatin1String("X-")) && !gmailServiceFor(name.mid(2)).isEmpty())
        return map.value(QStringLiteral("X-"));
    return nullptr;
}

// The pieces after the TYPE word joined again: the whole value of a single-valued property.
QString wholeValue(const QStringList &parts)
{
    // A value of one piece, the usual case, is that piece itself.
    if (parts.size() == 2)
        return parts.at(1);
    return parts.mid(1).join(QLatin1Char(';'));
}

// The piece at index of the value (after the TYPE word), "" when the value is shorter.
QString piece(const QStringList &parts, int index)
{
    return vcardUnescape(parts.value(index + 1));
}

QDateTime readDateText(const QString &value)
{
    QString text = vcardUnescape(value).trimmed();
    // A date-time ("1980-03-07T00:00:00Z") gives its day.
    const int time = text.indexOf(QLatin1Char('T'));
    if (time > 0)
        text.truncate(time);
    // Each form is read directly when it is spelled out in full, else by Qt's parser.
    QDate date;
    if (text.contains(QLatin1Char('-'))) {
        date = ContactDates::fromDigits(text, ContactDates::YearMonthDay);
        if (!date.isValid())
            date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    } else if (text.contains(QLatin1Char('/'))) {
        date = ContactDates::fromDigits(text, ContactDates::DayMonthYear);
        if (!date.isValid())
            date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    } else {
        date = ContactDates::fromDigits(text, ContactDates::CompactYearMonthDay);
        if (!date.isValid())
            date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    }
    // The day's first moment: where summer time starts at midnight, the day has no 00:00.
    return ContactDates::startOfDay(date);
}

void labelFromType(IosContactProperty &property, const QString &name, const QString &type)
{
    setPropertyLabel(property, vcardLabelFor(name, vcardUnescape(type)));
}

IosContactSimpleProperty *addSimple(QVector<IosContactSimpleProperty *> &list,
                                    IosContactProperty::ContactPropertyCategory category,
                                    const QString &labelName, const QStringList &parts,
                                    importFromVcard *importer)
{
    auto *property = new IosContactSimpleProperty(category);
    labelFromType(*property, labelName, parts.value(0));
    property->value = vcardUnescape(wholeValue(parts));
    list.append(property);
    importer->joinGroup(property);
    return property;
}

void readFormattedName(const QString &, IosContact *, QStringList, importFromVcard *)
{
}

void readName(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    contact->lastName = piece(parts, 0);
    contact->firstName = piece(parts, 1);
    contact->middleName = piece(parts, 2);
    contact->prefix = piece(parts, 3);
    contact->suffix = piece(parts, 4);
}

void readNickName(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    contact->nickName = vcardUnescape(wholeValue(parts));
}

void readFirstNameYomi(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    contact->firstNameYomi = vcardUnescape(wholeValue(parts));
}

void readMiddleNameYomi(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    contact->middleNameYomi = vcardUnescape(wholeValue(parts));
}

void readLastNameYomi(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    contact->lastNameYomi = vcardUnescape(wholeValue(parts));
}

void readNote(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    contact->notes = vcardUnescape(wholeValue(parts));
}

void readTitle(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    contact->jobTitle = vcardUnescape(wholeValue(parts));
}

void readBirthday(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    const QDateTime birthday = readDateText(wholeValue(parts));
    if (birthday.isValid())
        contact->birthday = birthday;
}

void readOrganisation(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    // A value of one piece is the company: the Gmail form joins company and department.
    contact->company = piece(parts, 0);
    contact->department = piece(parts, 1);
}

void readPhone(const QString &name, IosContact *contact, QStringList parts,
               importFromVcard *importer)
{
    addSimple(contact->phones, IosContactProperty::CategoryPhone, name, parts, importer);
}

void readEmail(const QString &name, IosContact *contact, QStringList parts,
               importFromVcard *importer)
{
    addSimple(contact->emails, IosContactProperty::CategoryEmail, name, parts, importer);
}

void readUrl(const QString &name, IosContact *contact, QStringList parts, importFromVcard *importer)
{
    addSimple(contact->urls, IosContactProperty::CategoryUrl, name, parts, importer);
}

void readRelatedName(const QString &, IosContact *contact, QStringList parts,
                     importFromVcard *importer)
{
    addSimple(contact->relatedNames, IosContactProperty::CategoryRelatedName,
              QStringLiteral("X-RSH"), parts, importer);
}

void readAddress(const QString &name, IosContact *contact, QStringList parts,
                 importFromVcard *importer)
{
    auto *address = new IosContactAddress;
    labelFromType(*address, name, parts.value(0));
    address->street = piece(parts, 2);
    address->city = piece(parts, 3);
    address->state = piece(parts, 4);
    address->postalCode = piece(parts, 5);
    address->country = piece(parts, 6);
    contact->addresses.append(address);
    importer->joinGroup(address);
}

void addIm(IosContact *contact, const QString &type, const QString &service,
           const QString &userName, importFromVcard *importer)
{
    auto *im = new IosContactIM;
    labelFromType(*im, QStringLiteral("X-IM"), type);
    im->service = service;
    im->userName = userName;
    contact->ims.append(im);
    importer->joinGroup(im);
}

void readIm(const QString &, IosContact *contact, QStringList parts, importFromVcard *importer)
{
    // The generic form writes "TYPE=label:service;user"; the Yahoo form "service:user".
    if (parts.size() >= 3)
        addIm(contact, parts.at(0), piece(parts, 0),
              vcardUnescape(parts.mid(2).join(QLatin1Char(';'))), importer);
    else
        addIm(contact, QString(), vcardUnescape(parts.value(0)), piece(parts, 0), importer);
}

void readServiceIm(const QString &name, IosContact *contact, QStringList parts,
                   importFromVcard *importer)
{
    const QString service = gmailServiceFor(name.mid(2));
    if (!service.isEmpty())
        addIm(contact, parts.value(0), service, vcardUnescape(wholeValue(parts)), importer);
}

// A date that does not parse is dropped.
std::unique_ptr<IosContactDate> newDate(const QStringList &parts)
{
    const QDateTime date = readDateText(wholeValue(parts));
    if (!date.isValid())
        return nullptr;
    std::unique_ptr<IosContactDate> record(new IosContactDate);
    record->date = date;
    return record;
}

void appendDate(IosContact *contact, std::unique_ptr<IosContactDate> record,
                importFromVcard *importer)
{
    contact->dates.append(record.get());
    importer->joinGroup(record.release());
}

void readDate(const QString &, IosContact *contact, QStringList parts, importFromVcard *importer)
{
    if (std::unique_ptr<IosContactDate> record = newDate(parts)) {
        labelFromType(*record, QStringLiteral("X-DT"), parts.value(0));
        appendDate(contact, std::move(record), importer);
    }
}

void readAnniversary(const QString &, IosContact *contact, QStringList parts,
                     importFromVcard *importer)
{
    // The Yahoo form writes every date so: the word is kept as the user's own label.
    if (std::unique_ptr<IosContactDate> record = newDate(parts)) {
        record->label = QStringLiteral("other");
        record->customLabel = QStringLiteral("anniversary");
        appendDate(contact, std::move(record), importer);
    }
}

void readPhoto(const QString &, IosContact *contact, QStringList parts, importFromVcard *importer)
{
    QString data = wholeValue(parts);
    if (data.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        data = data.mid(data.indexOf(QLatin1Char(',')) + 1);
    else if (!importer->currentLine().parameter(QStringLiteral("VALUE")).isEmpty()
             && importer->currentLine()
                        .parameter(QStringLiteral("VALUE"))
                        .compare(QLatin1String("binary"), Qt::CaseInsensitive)
                 != 0)
        return; // a link to a picture elsewhere
    data.remove(QLatin1Char(' ')).remove(QLatin1Char('\t'));
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        data.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (decoded && !decoded.decoded.isEmpty())
        contact->photo = decoded.decoded;
}

void readCategories(const QString &, IosContact *contact, QStringList parts,
                    importFromVcard *importer)
{
    const QMap<QString, qint64> &groups = importer->groups();
    // Several groups may share a line, separated by commas.
    const QStringList names = splitUnescaped(wholeValue(parts), QLatin1Char(','));
    for (const QString &name : qAsConst(names)) {
        const qint64 id = groups.value(vcardUnescape(name).trimmed(), 0);
        if (id != 0)
            contact->groupIds.insert(id);
    }
}

void readGroupLabel(const QString &, IosContact *, QStringList parts, importFromVcard *importer)
{
    importer->labelGroup(gmailLabelFromCustom(vcardUnescape(wholeValue(parts))));
}

} // namespace

importFromVcard::importFromVcard(const QString &srcFile, const QMap<QString, qint64> &groupIds)
    : m_srcFile(srcFile)
    , m_groups(groupIds)
{
}

void importFromVcard::joinGroup(IosContactProperty *property)
{
    const QString &group = m_line->group;
    if (group.isEmpty())
        return;
    m_groupProperties.insert(group, property);
    const auto label = m_groupLabels.constFind(group);
    if (label != m_groupLabels.constEnd())
        setPropertyLabel(*property, label.value());
}

void importFromVcard::labelGroup(const QString &label)
{
    const QString &group = m_line->group;
    if (group.isEmpty())
        return;
    m_groupLabels.insert(group, label);
    if (IosContactProperty *property = m_groupProperties.value(group))
        setPropertyLabel(*property, label);
}

void importFromVcard::beginCard()
{
    m_groupProperties.clear();
    m_groupLabels.clear();
}

void importFromVcard::parseLine(const VCardContentLine &line)
{
    const PropertyParser parser = parserFor(line.name);
    if (!parser)
        return;
    m_line = &line;
    QStringList parts;
    parts.reserve(8);
    parts.append(line.typeWord());
    line.appendValuePieces(parts);
    parser(line.name, m_card, parts, this);
    m_line = nullptr;
}

int importFromVcard::importContacts(QList<IosContact *> &out, const DATA_FT &, const int &)
{
    QFile file(m_srcFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    ContactDates::forgetDays();
    VCardLineReader reader(&file);

    std::unique_ptr<IosContact> open;
    int count = 0;
    QString text;
    VCardContentLine line;
    while (reader.next(text)) {
        if (!VCardContentLine::parse(text, line))
            continue;
        const auto vcard = [&line] {
            return line.value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0;
        };
        if (line.name == QLatin1String("BEGIN") && vcard()) {
            open.reset(new IosContact);
            m_card = open.get();
            beginCard();
        } else if (line.name == QLatin1String("END") && vcard()) {
            if (open) {
                out.append(open.release());
                ++count;
            }
        } else if (m_card && line.name != QLatin1String("VERSION")) {
            parseLine(line);
        }
    }
    // Lines after an END:VCARD still belong to the card it ended; the caller owns that card.
    m_card = nullptr;
    ContactDates::forgetDays();
    return count;
}

QString vcardLabelFor(const QString &propertyName, const QString &type)
{
    const QString label = vcardLabelOfTypeWord(propertyName, type);
    return label.isNull() ? vcardUnescape(type) : label;
}
