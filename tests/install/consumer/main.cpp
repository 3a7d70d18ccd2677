#include <pdexport/pdexport.h>
// Written when the host records lay under frame/host/: that path still works.
#include <pdexport/frame/host/ioscontact.h>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// Exports one contact to the generic CSV layout and prints the status and the file.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    IosContact contact;
    contact.firstName = QStringLiteral("Ann");
    auto *phone = new IosContactSimpleProperty(IosContactProperty::CategoryPhone);
    phone->label = QStringLiteral("mobile");
    phone->value = QStringLiteral("+1 555 0100");
    contact.phones.append(phone);
    const QList<const IosContact *> contacts{&contact};
    const QMap<QString, qint64> groups;

    DataExporter exporter(contacts, groups);
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int status = exporter.export2(path, FT_CSV, 2);
    QTextStream out(stdout);
    out << "status: " << status << '\n';
    QFile file(path);
    return status == 0 && file.open(QIODevice::ReadOnly) && file.readAll().contains("+1 555 0100") ? 0 : 1;
}
