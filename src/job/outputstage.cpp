/*
 * Sends an export through a temporary folder and renames the results into the output folder.
 * prepare() comes first, libraryPath() then says where to write, and commit() or discard() ends
 * the stage. An empty m_stage means nothing is staged: the path handed out is then the target, and
 * commit() succeeds without doing anything. The destructor discards whatever was not committed.
 */
#include "outputstage.h"

#include "outputfolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

const char kStageTemplate[] = "/.pdexport-XXXXXX";

bool isRegularOrMissing(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return true;
    return S_ISREG(info.st_mode);
}

} // namespace

OutputStage::OutputStage(Kind kind, const QString &target)
    : m_kind(kind)
    , m_target(target)
    , m_folder(kind == File ? QFileInfo(target).path() : target)
{
}

OutputStage::~OutputStage()
{
    discard();
}

bool OutputStage::prepare()
{
    if (m_kind == File && (m_target.endsWith(QLatin1Char('/')) || QFileInfo(m_target).isDir())) {
        m_problem = QStringLiteral("%1 is a folder; give the name of a file").arg(m_target);
        return false;
    }
    if (!OutputFolder::make(m_folder, m_problem))
        return false;
    // A device such as /dev/null is written as it is: a stage renamed over it would replace it.
    if (m_kind == File && !isRegularOrMissing(m_target))
        return false;
    // Staging inside the output folder lets commit() use rename(), which cannot cross file
    // systems. mkdtemp() fills in the X characters in place.
    QByteArray path = QFile::encodeName(m_folder + QLatin1String(kStageTemplate));
    if (!::mkdtemp(path.data())) {
        m_problem = QStringLiteral("cannot write into %1: %2").arg(m_folder, qt_error_string(errno));
        return false;
    }
    m_stage = QFile::decodeName(path);
    return true;
}

QString OutputStage::libraryPath() const
{
    const QString base = isStaged() ? m_stage : m_target;
    switch (m_kind) {
    case File:
        // The staged file carries the target's own name, so commit() finds its final place from
        // the relative path alone.
        return isStaged() ? m_stage + QLatin1Char('/') + QFileInfo(m_target).fileName() : m_target;
    case Folder:
        return base;
    case FolderPrefix:
        return base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    }
    return base;
}

QString OutputStage::shown(const QString &text) const
{
    if (!isStaged())
        return text;
    QString result = text;
    // The whole file path goes first, so the target reads as it was given: for the target "a.txt"
    // the folder is ".", and replacing only the stage would show "./a.txt".
    if (m_kind == File)
        result.replace(libraryPath(), m_target);
    QString folder = m_folder;
    // The stage path in the text is followed by its own slash, so "out/" would give "out//x". A
    // lone "/" is kept.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return result.replace(m_stage, folder);
}

QStringList OutputStage::stagedFiles() const
{
    QStringList files;
    if (!isStaged())
        return files;
    QDirIterator it(m_stage, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(m_stage.size() + 1);
    // The iterator promises no order; sorting makes the order of placing repeatable.
    files.sort();
    return files;
}

bool OutputStage::replacesFiles() const
{
    const QStringList files = stagedFiles();
    for (const QString &file : files) {
        if (QFileInfo::exists(m_folder + QLatin1Char('/') + file))
            return true;
    }
    return false;
}

bool OutputStage::isEmpty() const
{
    return stagedFiles().isEmpty();
}

bool OutputStage::commit(QStringList *placed)
{
    if (!isStaged())
        return true;
    bool ok = true;
    // Folders first, so that a folder the export made but left empty is there too.
    QDirIterator dirs(m_stage, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (dirs.hasNext()) {
        const QString to = m_folder + dirs.next().mid(m_stage.size());
        if (!QFileInfo(to).isDir() && !OutputFolder::make(to, m_problem))
            ok = false;
    }
    for (const QString &file : stagedFiles()) {
        const QString from = m_stage + QLatin1Char('/') + file;
        const QString to = m_folder + QLatin1Char('/') + file;
        // rename() replaces the earlier file in one step: it is whole or the new one is.
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            if (m_problem.isEmpty())
                m_problem = QStringLiteral("cannot put %1 in place: %2").arg(to, qt_error_string(errno));
            ok = false;
            // One failure does not stop the rest: the other files are still placed, and the result
            // is false.
            continue;
        }
        if (placed)
            placed->append(to);
    }
    // Files that could not be moved are removed with the stage; those already placed stay.
    discard();
    return ok;
}

void OutputStage::discard()
{
    if (isStaged()) {
        QDir(m_stage).removeRecursively();
        m_stage.clear();
    }
}
