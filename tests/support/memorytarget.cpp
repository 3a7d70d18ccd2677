/*
 * Collects an exporter's text, stored files and requested copies in members a test can read
 * afterwards, and can be told to fail its text writes.
 */
#include "memorytarget.h"

#include <QBuffer>
#include <QImage>

namespace testsupport {

MemoryTarget::MemoryTarget(const QString &kindName)
{
    // Called in the body, since m_scratch is built after the base class.
    initExporter(QDir(m_scratch.path()), QStringLiteral("Owner"), kindName);
}

bool MemoryTarget::exportData(const QString &chunk, QString &)
{
    // A failed write leaves text and writes unchanged.
    if (failWrites)
        return false;
    text += chunk;
    writes << chunk;
    return true;
}

bool MemoryTarget::exportDepends(const QImage &image, const QString &name)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    files.insert(name, bytes);
    return true;
}

bool MemoryTarget::exportDepends(const QByteArray &data, const QString &name)
{
    files.insert(name, data);
    return true;
}

bool MemoryTarget::exportDepends(const QString &srcPath, const QString &name)
{
    copies.append(qMakePair(srcPath, name));
    return true;
}

} // namespace testsupport
