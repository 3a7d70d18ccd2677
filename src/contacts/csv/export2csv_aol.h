#pragma once

#include "contactcsvwriter.h"

#include <array>

// The contact CSV shaped for AOL's address book: five phone columns, each beside a type column
// with a fixed word, two e-mails, a business and a home address. Entries are picked by their
// standard label; a slot whose label is missing takes an entry no other slot claims.
class Export2csv_Aol : public ContactCsvWriter
{
public:
    Export2csv_Aol(const QList<const IosContact *> &contacts, const QMap<QString, qint64> &groups);
    ~Export2csv_Aol() override;

    // The entries a contact's columns take: the five phone slots (Home, Fax, Cellular, Pager,
    // Work), the two e-mails and the two addresses; null where none is left.
    struct Picks {
        std::array<const IosContactSimpleProperty *, 5> phones{};
        const IosContactSimpleProperty *homeEmail = nullptr;
        const IosContactSimpleProperty *workEmail = nullptr;
        const IosContactAddress *homeAddress = nullptr;
        const IosContactAddress *businessAddress = nullptr;
    };
    // Picked once per contact, not once per column.
    const Picks &picks(const IosContact *contact)
    {
        if (contact != m_picked)
            pick(contact);
        return m_picks;
    }

protected:
    QStringList headerList() override;

private:
    void pick(const IosContact *contact);

    static ColumnWriterMap s_columnWriters;
    Picks m_picks;
    const IosContact *m_picked = nullptr;
};
