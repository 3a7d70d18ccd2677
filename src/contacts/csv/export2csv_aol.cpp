/*
 * Fits contacts into a fixed set of columns, with room for two e-mails, five phones, one business
 * and one home address. pick() makes the choices that need a whole list at once: phoneSlots()
 * shares out the phones, and homeEntry() and workEntry() choose among e-mails and addresses by the
 * same rules. The cell functions for those columns then just read the picks. Screen name, related
 * names and anniversary depend on one label or service each, so their functions search the contact
 * directly.
 */
#include "export2csv_aol.h"

#include "fixedcolumns.h"

#include "text/textsink.h"

#include <algorithm>
#include <array>
#include <iterator>

using namespace fixedcolumns;

namespace {

using Cell = CsvCell<AolPicks>;

// The values index the array that phoneSlots() returns, and their order is that of the columns
// Phone1 to Phone5. The type column beside each phone is bound to the slot's word, so a phone that
// merely fills a free slot appears under that word and not under its own label.
enum PhoneSlot { HomeSlot, FaxSlot, CellularSlot, PagerSlot, WorkSlot };
enum AddressKind { BusinessAddress, HomeAddress };

QString screenName(const Cell &cell);
QString firstEmail(const Cell &cell);
QString secondEmail(const Cell &cell);
template <PhoneSlot slot>
QString phone(const Cell &cell);
// Kind and member are template arguments so that each column gets a function of its own with the
// plain signature the table stores.
template <AddressKind kind, QString IosContactAddress::*member>
QString address(const Cell &cell);
template <const char *label>
QString relatedName(const Cell &cell);
QString anniversary(const Cell &cell);

// Named arrays, because a string literal cannot be a template argument itself. The capitalized
// words are bound to the type columns; the lower-case ones are labels to search for.
constexpr char kHome[] = "Home";
constexpr char kFax[] = "Fax";
constexpr char kCellular[] = "Cellular";
constexpr char kPager[] = "Pager";
constexpr char kWork[] = "Work";
constexpr char kSpouse[] = "spouse";
constexpr char kChild[] = "child";

const CsvColumn<AolPicks> kColumns[] = {
    {QStringLiteral("FirstName"), shown<&IosContact::firstName>},
    {QStringLiteral("LastName"), shown<&IosContact::lastName>},
    {QStringLiteral("ScreenName"), screenName},
    {QStringLiteral("NickName"), shown<&IosContact::nickName>},
    {QStringLiteral("E-mail"), firstEmail},
    {QStringLiteral("E-mail2"), secondEmail},
    {QStringLiteral("Phone1"), phone<HomeSlot>},
    {QStringLiteral("Phone1Type"), fixedWord<kHome>},
    {QStringLiteral("Phone2"), phone<FaxSlot>},
    {QStringLiteral("Phone2Type"), fixedWord<kFax>},
    {QStringLiteral("Phone3"), phone<CellularSlot>},
    {QStringLiteral("Phone3Type"), fixedWord<kCellular>},
    {QStringLiteral("Phone4"), phone<PagerSlot>},
    {QStringLiteral("Phone4Type"), fixedWord<kPager>},
    {QStringLiteral("Phone5"), phone<WorkSlot>},
    {QStringLiteral("Phone5Type"), fixedWord<kWork>},
    {QStringLiteral("Company"), shown<&IosContact::company>},
    {QStringLiteral("JobTitle"), shown<&IosContact::jobTitle>},
    {QStringLiteral("Department"), shown<&IosContact::department>},
    {QStringLiteral("BusinessStreet"), address<BusinessAddress, &IosContactAddress::street>},
    {QStringLiteral("BusinessCity"), address<BusinessAddress, &IosContactAddress::city>},
    {QStringLiteral("BusinessState"), address<BusinessAddress, &IosContactAddress::state>},
    {QStringLiteral("BusinessPostalCode"), address<BusinessAddress, &IosContactAddress::postalCode>},
    {QStringLiteral("BusinessCountry "), address<BusinessAddress, &IosContactAddress::country>},
    {QStringLiteral("HomeStreet"), address<HomeAddress, &IosContactAddress::street>},
    {QStringLiteral("HomeCity"), address<HomeAddress, &IosContactAddress::city>},
    {QStringLiteral("HomeState"), address<HomeAddress, &IosContactAddress::state>},
    {QStringLiteral("HomePostalCode"), address<HomeAddress, &IosContactAddress::postalCode>},
    {QStringLiteral("HomeCountry"), address<HomeAddress, &IosContactAddress::country>},
    {QStringLiteral("Spouse"), relatedName<kSpouse>},
    {QStringLiteral("FamilyNames"), relatedName<kChild>},
    {QStringLiteral("Birthday"), birthday},
    {QStringLiteral("Anniversary"), anniversary},
    {QStringLiteral("Notes"), shown<&IosContact::notes>},
    {QString(), nullptr}
};

// Labels as contacts store them, compared with case; they are separate from the capitalized words
// above.
const QLatin1String kHomeLabel("home");
const QLatin1String kWorkLabel("work");

QString screenName(const Cell &cell)
{
    // The first account of this service in list order is shown, and further ones are left out.
    for (const IosContactIM *im : cell.contact.ims) {
        if (im->service == QLatin1String("aim"))
            return im->userName;
    }
    return QString();
}

// The first entry that is not `skipped`.
template <class Property>
const Property *firstOtherThan(const QVector<Property *> &list, const Property *skipped)
{
    // Compares addresses and not contents, so another entry with the same label or value still
    // counts. When skipped is null, the first entry is returned.
    for (const Property *property : list) {
        if (property != skipped)
            return property;
    }
    return nullptr;
}

// The second entry whose label is not "home".
template <class Property>
const Property *secondNotHome(const QVector<Property *> &list)
{
    int seen = 0;
    for (const Property *property : list) {
        // The count goes up just for entries not labelled "home", since && stops before ++seen
        // otherwise. For the labels "other", "home", "other" the third entry is returned; with
        // fewer than two such entries the result is null.
        if (property->label != kHomeLabel && ++seen == 2)
            return property;
    }
    return nullptr;
}

// The home entry: the first "home" one, else the first that is not the first "work" one.
template <class Property>
const Property *homeEntry(const QVector<Property *> &list)
{
    if (const Property *home = labelled(list, kHomeLabel))
        return home;
    // Just the first "work" entry is passed over, because workEntry() takes that one. Of two
    // "work" entries the second therefore becomes the home entry, while a single one leaves it
    // null.
    return firstOtherThan(list, labelled(list, kWorkLabel));
}

// The work entry: the first "work" one, else the second of those not labelled "home".
template <class Property>
const Property *workEntry(const QVector<Property *> &list)
{
    if (const Property *work = labelled(list, kWorkLabel))
        return work;
    // The second is taken because homeEntry() falls back to the first: of two entries labelled
    // "other", the first becomes the home entry and the second the work entry. A single one is the
    // home entry alone, so it is not shown twice.
    return secondNotHome(list);
}

QString firstEmail(const Cell &cell)
{
    return valueOf(cell.picks.homeEmail);
}

QString secondEmail(const Cell &cell)
{
    return valueOf(cell.picks.workEmail);
}

// Each slot's own phone by label; the slots left without one take the remaining phones in the
// order Home, Work, Cellular, Fax, Pager.
std::array<const IosContactSimpleProperty *, 5> phoneSlots(const IosContact *contact)
{
    const QVector<IosContactSimpleProperty *> &phones = contact->phones;
    // The first phone of each label, in one pass; the fax slot prefers home, then work, then other.
    static const QLatin1String labels[] = {kHomeLabel, QLatin1String("home fax"),
                                           QLatin1String("work fax"), QLatin1String("other fax"),
                                           QLatin1String("mobile"), QLatin1String("pager"),
                                           kWorkLabel};
    // Runs parallel to labels, so the fixed indexes used for the slots below depend on the order
    // of that list. The braces set all pointers to null, which stands for a label not met.
    std::array<const IosContactSimpleProperty *, std::size(labels)> first{};
    for (const IosContactSimpleProperty *phone : phones) {
        for (std::size_t i = 0; i < first.size(); ++i) {
            // Comparing the sizes first rules out most labels without reading their text.
            if (phone->label.size() == labels[i].size() && phone->label == labels[i]) {
                // Keeps the earliest phone of a label. A later one with the same label is not
                // lost: it counts as a remaining phone below.
                if (!first[i])
                    first[i] = phone;
                break;
            }
        }
    }
    std::array<const IosContactSimpleProperty *, 5> slots{};
    slots[HomeSlot] = first[0];
    // Takes one fax number at most; a work fax beside a home fax is left for the empty slots.
    slots[FaxSlot] = first[1] ? first[1] : first[2] ? first[2] : first[3];
    slots[CellularSlot] = first[4];
    slots[PagerSlot] = first[5];
    slots[WorkSlot] = first[6];

    // The remaining phones, in their order, taken one at a time as the empty slots ask.
    const std::array<const IosContactSimpleProperty *, 5> own = slots;
    // One iterator serves all slots and never moves back, so no phone is given out twice, and
    // checking against the slots as they were before filling is enough. With home A, home B and
    // mobile C, Home is A and Cellular is C; Work skips A and takes B, then Fax skips C, reaches
    // the end and stays null, as does Pager.
    auto next = phones.cbegin();
    for (PhoneSlot slot : {HomeSlot, WorkSlot, CellularSlot, FaxSlot, PagerSlot}) {
        if (slots[slot])
            continue;
        while (next != phones.cend() && std::find(own.begin(), own.end(), *next) != own.end())
            ++next;
        // No phone is left for this slot, so none is left for the later ones either.
        if (next == phones.cend())
            break;
        slots[slot] = *next++;
    }
    return slots;
}

template <PhoneSlot slot>
QString phone(const Cell &cell)
{
    return valueOf(cell.picks.phones[slot]);
}

template <AddressKind kind, QString IosContactAddress::*member>
QString address(const Cell &cell)
{
    const AolPicks &picks = cell.picks;
    // A contact without a fitting address has a null pick, which makes all five columns of that
    // address empty.
    const IosContactAddress *picked = kind == HomeAddress ? picks.homeAddress
                                                          : picks.businessAddress;
    return picked ? picked->*member : QString();
}

template <const char *label>
QString relatedName(const Cell &cell)
{
    // One entry is shown per label, so FamilyNames holds a single child even when the contact
    // lists several.
    return valueOf(labelled(cell.contact.relatedNames, QLatin1String(label)));
}

QString anniversary(const Cell &cell)
{
    // Taken from the labelled dates of the contact; without such a date the cell is empty.
    const IosContactDate *date = labelled(cell.contact.dates, QLatin1String("anniversary"));
    return date ? ContactCsvWriter::formatDate(date->date) : QString();
}

} // namespace

// The groups go to the base class alone, as no column of this layout shows them.
Export2csv_Aol::Export2csv_Aol(const QList<const IosContact *> &contacts,
                               const QMap<QString, qint64> &groups)
    : CsvLayout(contacts, groups, kColumns, columnRules<kColumns>())
{
}

Export2csv_Aol::~Export2csv_Aol() = default;

// Sets each pick anew, to null where nothing fits, so no value of the previous contact stays
// behind. The picks point into the contact's own lists and are valid only while these stay
// unchanged.
void Export2csv_Aol::pick(const IosContact &contact, AolPicks &picks)
{
    picks.phones = phoneSlots(&contact);
    picks.homeEmail = homeEntry(contact.emails);
    picks.workEmail = workEntry(contact.emails);
    picks.homeAddress = homeEntry(contact.addresses);
    picks.businessAddress = workEntry(contact.addresses);
}
