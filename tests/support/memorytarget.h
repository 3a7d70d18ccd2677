#pragma once

#include "output/cidataexporter.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// An output target that keeps everything in memory, so a translator's text and the files it
// stores can be compared directly.
class MemoryTarget : public CIDataExporter
{
public:
    // Opened at once in a scratch folder, so getExportType() gives the kind name.
    explicit MemoryTarget(const QString &kindName = QStringLiteral("Chats"));

    bool exportData(const QString &text, QString &out) override;
    using CIDataExporter::exportData;
    bool exportDepends(const QImage &image, const QString &name) override;
    bool exportDepends(const QByteArray &data, const QString &name) override;
    bool exportDepends(const QString &srcPath, const QString &name) override;

    QString text;
    QStringList writes;                      // each exportData text, in order
    QMap<QString, QByteArray> files;         // bytes and images stored, by name
    QList<QPair<QString, QString>> copies;   // (source path, name) of every copy asked for
    bool failWrites = false;                 // exportData reports a write error

private:
    bool openExporter(const QDir &) override { return true; }
    bool closeExporter(bool) override { return true; }
    QTemporaryDir m_scratch;
};

} // namespace testsupport
