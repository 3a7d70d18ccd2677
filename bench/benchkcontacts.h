#pragma once

#include "benchcase.h"

#include "host/ioscontact.h"

#include <QList>

// KDE's KContacts doing the same vCard jobs, when it was found at build time.
namespace benchkcontacts {

bool available();
// Converts the contacts to Addressee objects first, then times exportVCards (vCard 3.0) and
// the write of its bytes to path.
BenchResult write(const QList<const IosContact *> &contacts, const QString &path);
// Times reading path and parseVCards on its bytes.
BenchResult read(const QString &path);

} // namespace benchkcontacts
