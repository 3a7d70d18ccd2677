/*
 * Finds which contact field a plain text column writes, by looking its writer function up in a
 * fixed table, and formats the birthday cell.
 */
#include "fixedcolumns.h"

#include <utility>

namespace fixedcolumns {

namespace {

// Builds both halves from one template argument, so a function cannot be paired with the wrong
// field.
template <QString IosContact::*member>
constexpr std::pair<ColumnWriter, QString IosContact::*> shown()
{
    return {text<member>, member};
}

} // namespace

QString IosContact::*shownMember(ColumnWriter writer)
{
    static const std::pair<ColumnWriter, QString IosContact::*> kShown[] = {
        shown<&IosContact::prefix>(),        shown<&IosContact::firstName>(),
        shown<&IosContact::firstNameYomi>(), shown<&IosContact::middleName>(),
        shown<&IosContact::middleNameYomi>(), shown<&IosContact::lastName>(),
        shown<&IosContact::lastNameYomi>(),  shown<&IosContact::suffix>(),
        shown<&IosContact::nickName>(),      shown<&IosContact::company>(),
        shown<&IosContact::department>(),    shown<&IosContact::jobTitle>(),
        shown<&IosContact::notes>(),
    };
    // Compares function addresses; a writer that is not listed, such as one for a date, gives
    // null.
    for (const auto &entry : kShown) {
        if (entry.first == writer)
            return entry.second;
    }
    return nullptr;
}

QString birthday(const QString &, const IosContact *contact, DataExporter *)
{
    return ContactCsvWriter::formatDate(contact->birthday);
}

} // namespace fixedcolumns
