#include "contactscommands.h"

#include "commandcontext.h"
#include "job/outputfolder.h"
#include "job/phonedata.h"
#include "job/phonedatawriter.h"

#include "frame/dataexporter.h"
#include "frame/dataimporter.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtAlgorithms>

namespace ContactsCommands {

int exportContacts(CommandContext &context)
{
    const bool perContact = context.isSet(QStringLiteral("--per-contact"));
    DATA_FT format;
    PhoneData data;
    if (!context.format(0, format, perContact ? QStringLiteral("contacts export --per-contact")
                                              : QString())
        || !context.load(context.argument(1), data))
        return 2;
    const QList<const IosContact *> contacts = data.constContacts();
    DataExporter exporter(contacts, data.groups);
    exporter.setProgressCallback(CommandContext::progressCallback(), context.progressContext());
    // File mode 1 writes one file per contact under the folder prefix, 2 one file.
    return context.runExport(
        perContact ? OutputStage::FolderPrefix : OutputStage::File, context.argument(2),
        QStringLiteral("contacts"), [&](const QString &path, QString &reason) {
            const int status = exporter.export2(path, format, perContact ? 1 : 2);
            reason = exporter.failureReason();
            return status;
        });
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
    // A file that could not be read, or that gave no contact, fails and says why.
    const bool nothingRead = status < 0 || (status == 0 && !importer.failureReason().isEmpty());
    const int exitStatus = nothingRead ? 1 : 0;
    if (nothingRead)
        context.tell(QStringLiteral("%1: %2").arg(context.argument(1), importer.failureReason()));
    if (context.isSet(QStringLiteral("-o"))) {
        if (status >= 0) {
            // Like an export's output: its folder is made, and a folder is no file name.
            const QString target = context.value(QStringLiteral("-o"));
            QString problem;
            if (target.endsWith(QLatin1Char('/')) || QFileInfo(target).isDir())
                problem = QStringLiteral("%1 is a folder; give the name of a file").arg(target);
            else if (OutputFolder::make(QFileInfo(target).path(), problem)) {
                // Streamed as it is made: a whole document of many contacts costs several times its size.
                QSaveFile file(target);
                if (!file.open(QIODevice::WriteOnly)
                    || !PhoneDataWriter::write(file, groupSource.groups, contacts) || !file.commit())
                    problem = QStringLiteral("cannot write %1: %2").arg(target, file.errorString());
            }
            if (!problem.isEmpty()) {
                qDeleteAll(contacts);
                context.tell(problem);
                return 1;
            }
        }
        context.out() << "status: " << status << '\n';
    } else {
        if (status >= 0) {
            context.out().flush();
            QIODevice *device = context.out().device();
            if (device)
                PhoneDataWriter::write(*device, groupSource.groups, contacts);
            else
                context.out() << QString::fromUtf8(PhoneDataWriter::write(groupSource.groups, contacts));
        }
        // Standard output holds only the JSON, so the status goes to standard error.
        context.err() << "status: " << status << '\n';
    }
    qDeleteAll(contacts);
    context.out().flush();
    context.err().flush();
    return exitStatus;
}

} // namespace ContactsCommands
