#pragma once

#include "contactcsvwriter.h"

#include <array>

// The entries a Hotmail row's columns take: the first two phones of each label the phone
// columns name, the two faxes, the three e-mail slots and the home, work and other addresses;
// null where there is none.
struct HotmailPicks {
    std::array<std::array<const IosContactSimpleProperty *, 2>, 5> phones{};
    std::array<const IosContactSimpleProperty *, 2> faxes{};
    std::array<const IosContactSimpleProperty *, 3> emails{};
    std::array<const IosContactAddress *, 3> addresses{};
};

// The contact CSV shaped for Hotmail's contact import. Entries are picked by their standard
// label: the home phone is the first phone labelled "home", the car phone the second "mobile".
class Export2CSV_HotMail : public CsvLayout<HotmailPicks>
{
public:
    Export2CSV_HotMail(const QList<const IosContact *> &contacts,
                       const QMap<QString, qint64> &groups);
    ~Export2CSV_HotMail() override;

protected:
    void pick(const IosContact &contact, HotmailPicks &picks) override;
};
