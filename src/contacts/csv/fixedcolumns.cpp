#include "fixedcolumns.h"

namespace fixedcolumns {

QString birthday(const QString &, const IosContact *contact, DataExporter *)
{
    return ContactCsvWriter::formatDate(contact->birthday);
}

} // namespace fixedcolumns
