#include "contactscommands.h"

#include "commandcontext.h"
#include "phonedata.h"
#include "phonedatawriter.h"

#include "frame/dataexporter.h"
#include "frame/dataimporter.h"

#include <QFile>
#include <QSaveFile>
#include <QtAlgorithms>

namespace ContactsCommands {

int exportContacts(CommandContext &context)
{
    DATA_FT format;
    PhoneData data;
    if (!context.format(0, format) || !context.load(context.argument(1), data))
        return 2;
    const QList<const IosContact *> contacts = data.constContacts();
    DataExporter exporter(contacts, data.groups);
    exporter.setProgressCallback(CommandContext::progressCallback(), context.progressContext());
    // File mode 1 writes one file per contact under the OUT prefix, 2 one file.
    const int fileMode = context.isSet(QStringLiteral("--per-contact")) ? 1 : 2;
    return context.reportStatus(exporter.export2(context.argument(2), format, fileMode));
}

int importContacts(CommandContext &context)
{
    DATA_FT format;
    if (!context.format(0, format))
        return 2;
    PhoneData groupSource;
    if (context.isSet(QStringLiteral("--groups"))
        && !context.load(context.value(QStringLiteral("--groups")), groupSource))
        return 2;

    QList<IosContact *> contacts;
    DataImporter importer(context.argument(1), groupSource.groups);
    importer.setProgressCallback(CommandContext::progressCallback(), context.progressContext());
    const int status = importer.import(contacts, format, 0);
    const QByteArray json = PhoneDataWriter::write(groupSource.groups, contacts);
    qDeleteAll(contacts);

    // A file that could not be read, or that gave no contact, fails and says why.
    const bool nothingRead = status < 0 || (status == 0 && !importer.failureReason().isEmpty());
    const int exitStatus = nothingRead ? 1 : 0;
    if (nothingRead) {
        context.err() << "pdexport: " << context.argument(1) << ": " << importer.failureReason()
                      << '\n';
        context.err().flush();
    }
    if (context.isSet(QStringLiteral("-o"))) {
        if (status >= 0) {
            QSaveFile file(context.value(QStringLiteral("-o")));
            if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size()
                || !file.commit())
                return context.fail(QStringLiteral("%1: cannot write: %2")
                                        .arg(context.value(QStringLiteral("-o")), file.errorString()));
        }
        context.out() << "status: " << status << '\n';
    } else {
        if (status >= 0)
            context.out() << QString::fromUtf8(json);
        // Standard output holds only the JSON, so the status goes to standard error.
        context.err() << "status: " << status << '\n';
    }
    context.out().flush();
    context.err().flush();
    return exitStatus;
}

} // namespace ContactsCommands
