/*
 * Puts an existing folder aside while a new one is filled, then either merges the old files back
 * or returns the old folder whole. begin() opens the object; the first finish() or restore()
 * closes it, and later calls do nothing. The destructor calls restore(), so leaving without
 * finish() also throws away what was filled in.
 */
#include "mediarefresh.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

const char kAsideTemplate[] = "/.pdexport-XXXXXX";
const char kEarlier[] = "/earlier";

bool move(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

MediaRefresh::MediaRefresh(const QString &folder)
    : m_folder(QDir::cleanPath(folder))
{
}

MediaRefresh::~MediaRefresh()
{
    restore();
}

bool MediaRefresh::begin()
{
    const QString parent = QFileInfo(m_folder).absolutePath();
    m_existed = QFileInfo(m_folder).isDir();
    m_open = true;
    if (!m_existed)
        return true;
    // The folder is made beside the media folder because rename() cannot cross file systems.
    QByteArray path = QFile::encodeName(parent + QLatin1String(kAsideTemplate));
    if (!::mkdtemp(path.data()) || !move(m_folder, QFile::decodeName(path) + QLatin1String(kEarlier))) {
        m_problem = QStringLiteral("cannot write into %1: %2").arg(QDir::toNativeSeparators(parent), qt_error_string(errno));
        if (!path.isEmpty())
            QDir(QFile::decodeName(path)).removeRecursively();
        m_open = false;
        return false;
    }
    m_aside = QFile::decodeName(path);
    return true;
}

void MediaRefresh::finish()
{
    if (!m_open)
        return;
    m_open = false;
    if (m_aside.isEmpty())
        return;
    const QString earlier = m_aside + QLatin1String(kEarlier);
    QDirIterator it(earlier, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = m_folder + from.mid(earlier.size());
        // exists() follows links and reports a dangling one as missing, so links are tested
        // separately.
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
            continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        move(from, to);
    }
    QDir(m_aside).removeRecursively();
    m_aside.clear();
}

void MediaRefresh::restore()
{
    if (!m_open)
        return;
    m_open = false;
    // This has to come first, since a folder cannot be renamed onto one that still has files. If
    // there was no earlier folder, it is the whole restore.
    QDir(m_folder).removeRecursively();
    if (!m_aside.isEmpty()) {
        move(m_aside + QLatin1String(kEarlier), m_folder);
        QDir(m_aside).removeRecursively();
        m_aside.clear();
    }
}
