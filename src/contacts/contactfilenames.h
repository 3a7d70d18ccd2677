#pragma once

#include <QString>

// The file names the contact writers make from contact fields.
namespace ContactFileNames {

// Removes the characters Windows forbids in file names (\ : / * " ? < > |) and every control
// character.
void removeForbidden(QString &name);

} // namespace ContactFileNames
