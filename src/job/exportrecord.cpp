/*
 * Tracks which files each result put into an export folder, and deletes a result's leftovers when
 * that result is written again. The order of calls matters: load() fills the map from the list on
 * disk, replace() compares against that map, and save() writes it back, so a replace() without an
 * earlier load() finds nothing to delete. Results not passed to replace() go from load() to save()
 * with their entries kept.
 */
#include "exportrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

namespace {

const char kFileName[] = ".pdexport.list";
const char kHeader[] = "# Written by pdexport backup export: each result, then the files it wrote, which the next export replaces.";
const char kResultMark[] = "result\t";

} // namespace

ExportRecord::ExportRecord(const QString &folder)
    : m_folder(QDir::cleanPath(folder))
{
}

QString ExportRecord::fileName()
{
    return QLatin1String(kFileName);
}

bool ExportRecord::isOwnEntry(const QString &entry) const
{
    // Listed paths are later deleted, so one that could lead out of the folder is dropped. Whole
    // path parts are compared: "a/../b" is refused, "a/..b" is not.
    return !entry.isEmpty() && !QDir::isAbsolutePath(entry) && entry != QLatin1String(kFileName)
        && !entry.split(QLatin1Char('/')).contains(QStringLiteral("..")) && !entry.contains(QLatin1Char('\\'));
}

void ExportRecord::load()
{
    m_files.clear();
    QFile file(m_folder + QLatin1Char('/') + QLatin1String(kFileName));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An empty file gives an empty string here and so counts as foreign too.
    if (lines.value(0) != QLatin1String(kHeader))
        return;
    QString result;
    for (const QString &line : lines.mid(1)) {
        if (line.startsWith(QLatin1String(kResultMark)))
            result = line.mid(int(qstrlen(kResultMark)));
        else if (!result.isEmpty() && isOwnEntry(line))
            m_files[result].append(line);
    }
}

void ExportRecord::replace(const QString &result, const QStringList &files)
{
    const QDir root(m_folder);
    // The folder may itself be reached through a link, so entries are compared against its
    // resolved path.
    const QString canonicalRoot = QFileInfo(m_folder).canonicalFilePath() + QLatin1Char('/');
    QStringList now;
    for (const QString &path : files)
        now.append(root.relativeFilePath(path));
    const QSet<QString> kept(now.cbegin(), now.cend());
    QStringList folders;
    for (const QString &entry : m_files.value(result)) {
        if (kept.contains(entry))
            continue;
        const QString path = root.filePath(entry);
        const QFileInfo info(path);
        // Only a file that is where the list says: never one a linked folder leads to.
        if (info.isFile() && !info.isSymLink() && info.canonicalFilePath() == canonicalRoot + entry)
            QFile::remove(path);
        // For "a/b/c.txt" this collects "a/b", then "a", and stops at "."; the export folder
        // itself is never a candidate.
        for (QString folder = QFileInfo(entry).path(); folder != QLatin1String("."); folder = QFileInfo(folder).path())
            folders.append(folder);
    }
    // Deepest first, so a folder emptied of its subfolders goes too; rmdir keeps a full one.
    folders.removeDuplicates();
    std::sort(folders.begin(), folders.end(), [](const QString &a, const QString &b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    for (const QString &folder : qAsConst(folders))
        root.rmdir(folder);
    now.sort();
    m_files.insert(result, now);
}

bool ExportRecord::holds(const QString &entry) const
{
    for (const QStringList &files : m_files) {
        if (files.contains(entry))
            return true;
    }
    return false;
}

bool ExportRecord::save() const
{
    QByteArray text = QByteArray(kHeader) + '\n';
    for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it) {
        text += kResultMark + it.key().toUtf8() + '\n';
        for (const QString &entry : it.value())
            text += entry.toUtf8() + '\n';
    }
    QSaveFile file(m_folder + QLatin1Char('/') + QLatin1String(kFileName));
    // QSaveFile replaces the list only on commit(), so a failed write leaves the earlier one.
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}
