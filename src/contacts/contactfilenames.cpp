#include "contactfilenames.h"

#include <QRegExp>

namespace ContactFileNames {

void removeForbidden(QString &name)
{
    static const QRegExp forbidden(QStringLiteral("[\\\\:/*\"?<>|]"));
    name.replace(forbidden, QString());
    // A NUL would cut the name short at the file system, and no control character may stand
    // in a Windows file name.
    name.remove(QRegExp(QStringLiteral("[\\x0000-\\x001f]")));
}

} // namespace ContactFileNames
