#pragma once

#include "contactcsvwriter.h"

#include <array>

// The entries an AOL row's columns take: the five phone slots (Home, Fax, Cellular, Pager,
// Work), the two e-mails and the two addresses; null where none is left.
struct AolPicks {
    std::array<const IosContactSimpleProperty *, 5> phones{};
    const IosContactSimpleProperty *homeEmail = nullptr;
    const IosContactSimpleProperty *workEmail = nullptr;
    const IosContactAddress *homeAddress = nullptr;
    const IosContactAddress *businessAddress = nullptr;
};

// The contact CSV shaped for AOL's address book: five phone columns, each beside a type column
// with a fixed word, two e-mails, a business and a home address. Entries are picked by their
// standard label; a slot whose label is missing takes an entry no other slot claims.
class Export2csv_Aol : public CsvLayout<AolPicks>
{
public:
    Export2csv_Aol(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups);
    ~Export2csv_Aol() override;

protected:
    void pick(const IosContact &contact, AolPicks &picks) override;
};
