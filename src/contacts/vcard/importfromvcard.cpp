#include "importfromvcard.h"

#include "contacts/contactdates.h"
#include "contacts/contactfileencoding.h"
#include "contacts/contactlabelwords.h"
#include "contacts/contactnames.h"
#include "export2vcard.h"
#include "export2vcard_gmail.h"
#include "vcardcontentline.h"
#include "vcardlinereader.h"
#include "vcardsyntax.h"

#include <QBuffer>
#include "host/tablemap.h"

#include <QFile>
#include <QTextCodec>

#include <algorithm>
#include <memory>

namespace {

// The readers share one signature to fit the table. The list they get has the TYPE word at index
// 0, even when it is empty, and the pieces of the value from index 1 on.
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

// The property names read, each with its parser; an empty name ends the table.
const VCardImportEntry kImportTable[] = {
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
    // vCard 4.0.
    {QStringLiteral("ANNIVERSARY"), readAnniversary},
    {QString(), nullptr},
};

// Names are matched whatever their case.
const QHash<QString, PropertyParser> &vcardParserMap()
{
    return tableMap<QHash<QString, PropertyParser>, kImportTable>(
        [](const VCardImportEntry &row) { return std::make_pair(row.name.toUpper(), row.parser); });
}

PropertyParser parserFor(const QString &name)
{
    const QHash<QString, PropertyParser> &map = vcardParserMap();
    // Exact rows win over the service test below, so X-IM or X-DT cannot be taken for an IM
    // service.
    const auto found = map.constFind(name);
    if (found != map.constEnd())
        return found.value();
    // "X-GTALK" is tested as "GTALK", which names the service "googletalk", and so gets the parser
    // of the "X-" row. An extension that names no service ends in nullptr, and parseLine skips the
    // line.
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
    // A semicolon the producer left unescaped is restored: the pieces "Call Ann" and " then Bob"
    // become "Call Ann; then Bob". A list without value pieces gives an empty string.
    return parts.mid(1).join(QLatin1Char(';'));
}

// The piece at index of the value (after the TYPE word), "" when the value is shorter.
QString piece(const QStringList &parts, int index)
{
    // Unescaping comes after the split, so an escaped semicolon stays inside its piece.
    return vcardUnescape(parts.value(index + 1));
}

QDateTime readDateText(const QString &value)
{
    // "--0307" has no further hyphen and becomes "16040307"; "--03-07" has one and becomes
    // "1604-03-07", so each reaches the branch for its own form below. 1604 is a leap year, which
    // keeps "--0229" a valid date.
    QString text = vcardUnescape(value).trimmed();
    // A birthday without a year ("--0307", "--03-07") gets the year the phone keeps for none.
    if (text.startsWith(QLatin1String("--")))
        text = QStringLiteral("1604")
            + (text.indexOf(QLatin1Char('-'), 2) > 0 ? QStringLiteral("-") : QString()) + text.mid(2);
    // A date-time ("1980-03-07T00:00:00Z") gives its day.
    const int time = text.indexOf(QLatin1Char('T'));
    // The time has to go before the form is chosen: the offset in "19800307T000000-0500" contains
    // a hyphen and would send a compact date to the wrong branch.
    if (time > 0)
        text.truncate(time);
    // Each form is read directly when it is spelled out in full, else by Qt's parser.
    QDate date;
    if (text.contains(QLatin1Char('-'))) {
        date = ContactDates::fromDigits(text, ContactDates::YearMonthDay);
        if (!date.isValid())
            date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    } else if (text.contains(QLatin1Char('/'))) {
        // Slashed dates are read day first: "03/07/1980" is 3 July.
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

// Words the way the Gmail and Yahoo forms (and other producers) spell types: upper case.
bool isUpperCase(const QStringList &words)
{
    return std::all_of(words.cbegin(), words.cend(),
                       [](const QString &word) { return word == word.toUpper(); });
}

void labelFromType(IosContactProperty &property, const QString &name, const QString &type,
                   const importFromVcard *importer)
{
    const QStringList words = importer->currentLine().typeWords();
    // The generic form's own spellings ("pref" for main) are read as such with any line ends;
    // its other words are labels as written, custom ones too. Several or upper-case words are
    // the Gmail or Yahoo form's, or another producer's: read by what they mean.
    if (words.size() == 1 && !vcardLabelOfTypeWord(name, words.first()).isNull())
        setPropertyLabel(property, vcardLabelOfTypeWord(name, words.first()));
    else if (importer->readsOwnForm() && (words.isEmpty() || (words.size() == 1 && !isUpperCase(words))))
        setPropertyLabel(property, vcardLabelFor(name, vcardUnescape(type)));
    else
        ContactLabelWords::apply(property, words);
}

// Whether a value holds nothing but blanks: such a property adds nothing.
bool isBlank(const QString &text)
{
    // Most values start with a letter or a digit: the first unit decides, no copy is made.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

void addSimple(QVector<IosContactSimpleProperty *> &list,
               IosContactProperty::ContactPropertyCategory category, const QString &labelName,
               const QStringList &parts, const QString &value, importFromVcard *importer)
{
    if (isBlank(value))
        return;
    auto *property = new IosContactSimpleProperty(category);
    labelFromType(*property, labelName, parts.value(0), importer);
    property->value = value;
    list.append(property);
    importer->joinGroup(property);
}

void addSimple(QVector<IosContactSimpleProperty *> &list,
               IosContactProperty::ContactPropertyCategory category, const QString &labelName,
               const QStringList &parts, importFromVcard *importer)
{
    addSimple(list, category, labelName, parts, vcardUnescape(wholeValue(parts)), importer);
}

void readFormattedName(const QString &, IosContact *, QStringList parts, importFromVcard *importer)
{
    // Only kept here, because N may come before or after FN; finishCard uses it once the whole
    // card is read.
    importer->setFormattedName(vcardUnescape(wholeValue(parts)).trimmed());
}

void readName(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    // The order is that of the N property: "Doe;Ann;Marie;Dr.;" gives last name Doe, first name
    // Ann, middle name Marie, prefix "Dr." and an empty suffix.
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
    // Several NOTE lines are one note, a line each.
    const QString note = vcardUnescape(wholeValue(parts));
    // The test for an empty note avoids a line break at the start; "A" followed by "B" gives "A",
    // a line break and "B".
    contact->notes = contact->notes.isEmpty() ? note : contact->notes + QLatin1Char('\n') + note;
}

void readTitle(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    contact->jobTitle = vcardUnescape(wholeValue(parts));
}

void readBirthday(const QString &, IosContact *contact, QStringList parts, importFromVcard *)
{
    // A date that cannot be read leaves a birthday from an earlier line in place.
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
    QString number = vcardUnescape(wholeValue(parts));
    // vCard 4.0 writes a number as a link: "tel:+1-555-0100".
    if (!importer->readsOwnForm() && number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        number = number.mid(4);
    addSimple(contact->phones, IosContactProperty::CategoryPhone, name, parts, number, importer);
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
    // Labels are looked up under X-RSH even when the line is an X-ABRELATEDNAMES, so both names
    // share one set of type words.
    addSimple(contact->relatedNames, IosContactProperty::CategoryRelatedName,
              QStringLiteral("X-RSH"), parts, importer);
}

void readAddress(const QString &name, IosContact *contact, QStringList parts,
                 importFromVcard *importer)
{
    auto address = std::make_unique<IosContactAddress>();
    address->street = piece(parts, 2);
    address->city = piece(parts, 3);
    address->state = piece(parts, 4);
    address->postalCode = piece(parts, 5);
    address->country = piece(parts, 6);
    // An address none of whose kept parts holds text is no address.
    if (isBlank(address->street) && isBlank(address->city) && isBlank(address->state)
        && isBlank(address->postalCode) && isBlank(address->country))
        return;
    labelFromType(*address, name, parts.value(0), importer);
    contact->addresses.append(address.get());
    importer->joinGroup(address.release());
}

void addIm(IosContact *contact, const QString &type, const QString &service,
           const QString &userName, importFromVcard *importer, bool typeIsLabel = true)
{
    if (isBlank(userName))
        return;
    auto *im = new IosContactIM;
    if (typeIsLabel)
        labelFromType(*im, QStringLiteral("X-IM"), type, importer);
    else
        setPropertyLabel(*im, vcardLabelFor(QStringLiteral("X-IM"), type));
    im->service = service;
    im->userName = userName;
    contact->ims.append(im);
    importer->joinGroup(im);
}

// The count includes the TYPE word: "X-IM;TYPE=home:Skype;ann" arrives as three pieces,
// "X-IM;Skype:ann" as two, with the service in the TYPE place. Further pieces belong to a user
// name that contains semicolons.
void readIm(const QString &, IosContact *contact, QStringList parts, importFromVcard *importer)
{
    // The generic form writes "TYPE=label:service;user"; the Yahoo form "service:user".
    if (parts.size() >= 3)
        addIm(contact, parts.at(0), piece(parts, 0),
              vcardUnescape(parts.mid(2).join(QLatin1Char(';'))), importer);
    else
        addIm(contact, QString(), vcardUnescape(parts.value(0)), piece(parts, 0), importer, false);
}

void readServiceIm(const QString &name, IosContact *contact, QStringList parts,
                   importFromVcard *importer)
{
    // parserFor tested the service already, except for a property named just "X-", which matches
    // its table row directly; hence the check below.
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
    // The unique_ptr lets go only after the list holds the record, so it has an owner at each
    // step. Callers set the label beforehand, because joinGroup may replace it.
    contact->dates.append(record.get());
    importer->joinGroup(record.release());
}

void readDate(const QString &, IosContact *contact, QStringList parts, importFromVcard *importer)
{
    if (std::unique_ptr<IosContactDate> record = newDate(parts)) {
        // The fixed name gives X-ABDATE lines the same label lookup as X-DT.
        labelFromType(*record, QStringLiteral("X-DT"), parts.value(0), importer);
        appendDate(contact, std::move(record), importer);
    }
}

void readAnniversary(const QString &, IosContact *contact, QStringList parts,
                     importFromVcard *importer)
{
    // The Yahoo form writes every date so: the word is kept as the user's own label. Elsewhere
    // (vCard 4.0, KDE) the property is the anniversary.
    if (std::unique_ptr<IosContactDate> record = newDate(parts)) {
        if (importer->readsOwnForm()) {
            // Set directly as a pair: "other" is the standard label and the text itself goes into
            // customLabel.
            record->label = QStringLiteral("other");
            record->customLabel = QStringLiteral("anniversary");
        } else {
            setPropertyLabel(*record, QStringLiteral("anniversary"));
        }
        appendDate(contact, std::move(record), importer);
    }
}

void readPhoto(const QString &, IosContact *contact, QStringList parts, importFromVcard *importer)
{
    // The value has to be whole first, since "data:image/jpeg;base64,..." contains a semicolon.
    // The picture starts after the first comma; without a comma indexOf gives -1, the text stays
    // complete, and its colon makes the test further down drop it.
    QString data = wholeValue(parts);
    if (data.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        data = data.mid(data.indexOf(QLatin1Char(',')) + 1);
    else if (!importer->currentLine().parameter(QStringLiteral("VALUE")).isEmpty()
             && importer->currentLine()
                        .parameter(QStringLiteral("VALUE"))
                        .compare(QLatin1String("binary"), Qt::CaseInsensitive)
                 != 0)
        return; // a link to a picture elsewhere
    if (data.contains(QLatin1Char(':')))
        return; // a link ("https://..."): Base64 has no colon
    // Read leniently: line breaks and blanks left by folding, a stray "=" inside, the padding
    // missing at the end.
    QByteArray base64;
    base64.reserve(data.size());
    for (const QChar c : qAsConst(data)) {
        const ushort u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+'
            || u == '/')
            base64 += char(u);
    }
    // Four characters hold three bytes, and a single one left over holds only six bits, less than
    // a byte, so it is dropped. Nine characters are cut to eight; ten are padded with two "=" to
    // twelve.
    if (base64.size() % 4 == 1)
        base64.chop(1);
    while (base64.size() % 4 != 0)
        base64 += '=';
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Data that fails to decode, or decodes to nothing, leaves the contact's photo as it was.
    if (decoded && !decoded.decoded.isEmpty())
        contact->photo = decoded.decoded;
}

void readCategories(const QString &, IosContact *contact, QStringList parts,
                    importFromVcard *importer)
{
    const QMap<QString, qint64> &groups = importer->groups();
    // Several groups may share a line, separated by commas.
    const QStringList names = splitUnescaped(wholeValue(parts), QLatin1Char(','));
    // The line was split before unescaping, so "Work\, Old,Friends" names two groups, "Work, Old"
    // and "Friends". A name missing from the map gives 0 and is ignored; no group is created for
    // it.
    for (const QString &name : qAsConst(names)) {
        const qint64 id = groups.value(vcardUnescape(name).trimmed(), 0);
        if (id != 0)
            contact->groupIds.insert(id);
    }
}

void readGroupLabel(const QString &, IosContact *, QStringList parts, importFromVcard *importer)
{
    // Apple's wrapped texts are reduced to plain labels here, so labelGroup stores "mother" for
    // "_$!<Mother>!$_".
    importer->labelGroup(gmailLabelFromCustom(vcardUnescape(wholeValue(parts)).trimmed()));
}

} // namespace

importFromVcard::importFromVcard(const QString &srcFile, const QMap<QString, qint64> &groupIds)
    : m_srcFile(srcFile)
    , m_groups(groupIds)
{
}

void importFromVcard::joinGroup(IosContactProperty *property)
{
    // "item1.TEL" and "item1.X-ABLabel" may come in either order, so joinGroup and labelGroup each
    // record their half and look for the other. m_line must be set, which holds only during
    // parseLine.
    const QString &group = m_line->group;
    if (group.isEmpty())
        return;
    // The pointer does not own the property. When several properties share a group, a label that
    // comes later goes to the one added last.
    m_groupProperties.insert(group, property);
    const auto label = m_groupLabels.constFind(group);
    if (label != m_groupLabels.constEnd())
        labelProperty(*property, label.value());
}

void importFromVcard::labelGroup(const QString &label)
{
    const QString &group = m_line->group;
    if (group.isEmpty())
        return;
    // Kept even when a property is already there, so that further members of the group receive the
    // label too.
    m_groupLabels.insert(group, label);
    if (IosContactProperty *property = m_groupProperties.value(group))
        labelProperty(*property, label);
}

void importFromVcard::labelProperty(IosContactProperty &property, const QString &label)
{
    // Other producers' label texts that spell a standard word ("Mobile", "homeFax") are that word.
    const QString standard = m_ownForm
        ? QString()
        : ContactLabelWords::standardLabel(property.category(), QStringList{label});
    setPropertyLabel(property, standard.isEmpty() ? label : standard);
}

void importFromVcard::beginCard()
{
    // Names such as "item1" start anew in the next card. Leftover entries would put its labels on
    // properties of the previous card, which by then belongs to the caller.
    m_groupProperties.clear();
    m_groupLabels.clear();
    m_formattedName.clear();
    m_ownForm = false;
}

void importFromVcard::finishCard(IosContact *card)
{
    // Runs at END:VCARD, when the name fields and the formatted name are both as complete as the
    // card makes them.
    ContactNames::fillFromWholeName(*card, m_formattedName);
}

void importFromVcard::parseLine(const VCardContentLine &line)
{
    const PropertyParser parser = parserFor(line.name);
    if (!parser)
        return;
    // Points at the caller's object for the length of the parser call only; joinGroup and
    // labelGroup read the group from it.
    m_line = &line;
    QStringList parts;
    parts.reserve(8);
    // Added even when empty, because the readers rely on the value starting at index 1.
    parts.append(line.typeWord());
    line.appendValuePieces(parts);
    parser(line.name, m_card, parts, this);
    m_line = nullptr;
}

// Appends to out and returns the number of cards added, or -1 when the file cannot be opened. A
// result of 0 comes with a failure reason.
int importFromVcard::importContacts(QList<IosContact *> &out, const DATA_FT &, const int &)
{
    m_failureReason.clear();
    QFile file(m_srcFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_failureReason = file.errorString();
        return -1;
    }
    ContactDates::forgetDays();
    // Peeking leaves the file position at the start, so the reader or readAll still gets the first
    // bytes.
    const QByteArray head = file.peek(4096);
    // UTF-16 text is turned into UTF-8 as a whole; other files are read a piece at a time.
    const ContactFileEncoding::Kind encoding = ContactFileEncoding::detect(head);
    QByteArray converted;
    // The buffer refers to the array rather than copying it, so converted is filled before the
    // buffer is opened and must live as long as the reader.
    QBuffer buffer(&converted);
    QIODevice *source = &file;
    if (encoding == ContactFileEncoding::Utf16LE || encoding == ContactFileEncoding::Utf16BE) {
        const QByteArray bytes = file.readAll();
        const int mark = ContactFileEncoding::markLength(bytes, encoding);
        converted = ContactFileEncoding::codec(encoding)
                        ->toUnicode(bytes.constData() + mark, bytes.size() - mark)
                        .toUtf8();
        buffer.open(QIODevice::ReadOnly);
        source = &buffer;
    }
    VCardLineReader reader(source);

    // Owns the card until its END line. A card without one is deleted by the next BEGIN or on
    // return and is not counted.
    std::unique_ptr<IosContact> open;
    int count = 0;
    bool begun = false;
    // The library's own forms end BEGIN and VERSION with CR LF and every property with LF alone.
    enum { NotOwn, AfterBegin, AfterVersion } shape = NotOwn;
    QString text;
    VCardContentLine line;
    while (reader.next(text)) {
        if (!VCardContentLine::parse(text, line))
            continue;
        const auto vcard = [&line] {
            return line.value.trimmed().compare(QLatin1String("VCARD"), Qt::CaseInsensitive) == 0;
        };
        const bool returnLineFeed = reader.lastLineEnd() == VCardLineReader::ReturnLineFeed;
        if (line.name == QLatin1String("BEGIN") && vcard()) {
            open.reset(new IosContact);
            m_card = open.get();
            begun = true;
            beginCard();
            shape = returnLineFeed ? AfterBegin : NotOwn;
        } else if (line.name == QLatin1String("END") && vcard()) {
            if (open) {
                finishCard(open.get());
                // release() empties the pointer, so a second END adds nothing, while m_card goes
                // on pointing at the finished card.
                out.append(open.release());
                ++count;
            }
        } else if (line.name == QLatin1String("VERSION")) {
            // Counts only directly after a BEGIN with CR LF, since other properties in between
            // reset the shape. A VERSION of 2.1, or one ended by LF alone, makes the card foreign.
            shape = shape == AfterBegin && returnLineFeed && line.value == QLatin1String("3.0")
                ? AfterVersion
                : NotOwn;
        } else if (shape == AfterVersion && returnLineFeed
                   && (line.name == QLatin1String("SOURCE")
                       || line.name == QLatin1String("PRODID"))) {
            continue; // the Yahoo form's two lines after VERSION, ended as it is
        } else if (m_card) {
            // The first property after the header settles the form: with LF alone the card is the
            // library's own, with CR LF it is another producer's. This has to come before
            // parseLine, because the label rules depend on it, and the reset keeps later lines
            // from changing it.
            if (shape == AfterVersion)
                m_ownForm = reader.lastLineEnd() == VCardLineReader::LineFeed;
            shape = NotOwn;
            parseLine(line);
        }
    }
    // Lines after an END:VCARD still belong to the card it ended; the caller owns that card.
    m_card = nullptr;
    ContactDates::forgetDays();
    if (count == 0) {
        // The reasons go from the plainest to the vaguest. The last one quotes the start of the
        // text, taken from the converted bytes for UTF-16 so that the quote is readable.
        if (file.size() == 0)
            m_failureReason = QStringLiteral("the file is empty");
        else if (begun)
            m_failureReason = QStringLiteral("no complete vCard (BEGIN:VCARD without END:VCARD)");
        else
            m_failureReason = QStringLiteral("no vCard found (the file starts with \"%1\")")
                                  .arg(ContactFileEncoding::describeStart(
                                      converted.isEmpty() ? head : converted.left(64)));
    }
    return count;
}

QString vcardLabelFor(const QString &propertyName, const QString &type)
{
    const QString label = vcardLabelOfTypeWord(propertyName, type);
    // A null label means the word is not in the table, and the text itself becomes the label; a
    // label that is empty but not null is returned as it is.
    return label.isNull() ? vcardUnescape(type) : label;
}
