#include "vcardexporter.h"

#include <QDir>
#include <QFile>
#include <QTextCodec>
#include <QTextStream>

VCardExporter::VCardExporter(const QList<const IosContact *> &contacts,
                             const QMap<QString, qint64> &groups, const VCardFileForm &form,
                             CardBuilder buildCard)
    : DataExporter(contacts, groups)
    , m_form(form)
    , m_buildCard(buildCard)
{
}

void VCardExporter::setProgressCallback(ProgressCallback callback, void *context)
{
    m_callback = callback;
    m_context = context;
}

int VCardExporter::exportContacts(const int &fileMode, const QString &path)
{
    switch (fileMode) {
    case 2:
        return exportToOneFile(path);
    case 1:
        return exportPerContact(path);
    default:
        return -1;
    }
}

QString VCardExporter::writeProperties(const VCardPropertyWriter *table,
                                       const IosContact *contact, DataExporter *exporter)
{
    QString lines;
    for (const VCardPropertyWriter *row = table; !row->name.isEmpty(); ++row)
        lines += row->writer(row->name, contact, exporter);
    return lines;
}

bool VCardExporter::reportProgress(int total, int current)
{
    if (m_callback)
        m_stop = m_callback(m_context, total, current);
    return m_stop;
}

bool VCardExporter::writeCard(QTextStream &stream, const IosContact *contact)
{
    if (m_form.lineBeforeCard)
        stream << QLatin1String("\r\n");
    stream << m_buildCard(contact, this);
    return stream.status() == QTextStream::Ok;
}

int VCardExporter::exportToOneFile(const QString &path)
{
    QFile file(path);
    // The text stream buffers; a second buffer in the file would only copy every byte again.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return -1;
    QTextStream stream(&file);
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    if (stream.status() != QTextStream::Ok)
        return -1;
    if (m_form.byteOrderMark)
        stream << QChar(QChar::ByteOrderMark);

    const int total = m_contacts.size();
    int count = 0;
    reportProgress(total, 0);
    for (const IosContact *contact : m_contacts) {
        if (m_stop)
            return -2;
        if (!writeCard(stream, contact))
            return -1;
        reportProgress(total, ++count);
    }
    // A full disk shows only when the buffered text reaches the file.
    stream.flush();
    if (stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
        return -1;
    reportProgress(total, count);
    return 0;
}

QString VCardExporter::perContactFileName(const IosContact &contact, const QString &path)
{
    if (m_form.idFileNames) {
        QString name = QStringLiteral("%1_%2 %3.vcf")
                           .arg(QString::number(contact.id), contact.firstName, contact.lastName);
        makeLikeFileName(name);
        return path + name;
    }
    QString base = contact.firstName;
    if (!contact.firstName.isEmpty() && !contact.lastName.isEmpty())
        base += QLatin1Char(' ');
    base += contact.lastName;
    makeLikeFileName(base);
    const QString prefix = path + base;
    QString name = prefix + QLatin1String(".vcf");
    for (int number = 1; QFile::exists(name); ++number)
        name = prefix + QLatin1Char('_') + QString::number(number) + QLatin1String(".vcf");
    return name;
}

int VCardExporter::exportPerContact(const QString &path)
{
    const int total = m_contacts.size();
    int count = 0;
    bool skipped = false;
    reportProgress(total, 0);
    for (const IosContact *contact : m_contacts) {
        if (m_stop)
            return -2;
        // Without its folder no card can be written: that is a failure, not a skipped contact.
        if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
            return -1;
        QFile file(perContactFileName(*contact, path));
        // A file that cannot be created is skipped and the others are still written, but the
        // export as a whole has then failed.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            skipped = true;
        } else {
            QTextStream stream(&file);
            if (stream.status() == QTextStream::Ok) {
                stream.setCodec(QTextCodec::codecForName("UTF-8"));
                if (m_form.byteOrderMark)
                    stream << QChar(QChar::ByteOrderMark);
                writeCard(stream, contact);
                stream.flush();
                if (stream.status() != QTextStream::Ok || file.error() != QFileDevice::NoError)
                    return -1;
            }
        }
        reportProgress(total, ++count);
    }
    reportProgress(total, count);
    return skipped ? -1 : 0;
}
