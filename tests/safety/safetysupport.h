#pragma once

// What the hostile-record and fault tests share: the tool run as a host would run the library,
// a phone-data file to run it on, and a listing of a folder tree to see what an export touched.

#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace safety {

// One export of the tool: the command words before the phone-data file, the words after it.
struct Export {
    const char *name;
    QStringList before;
    QStringList after;
    // The output is a folder (created before the run) rather than one file.
    bool folder;
};

// Every export the tool offers: each contact form, each message form, each record-set form.
inline QList<Export> allExports()
{
    QList<Export> out;
    for (const char *format : {"csv", "csv-aol", "csv-hotmail", "csv-outlook", "vcard",
                               "vcard-gmail", "vcard-yahoo"})
        out.append({format, {"contacts", "export", format}, {}, false});
    for (const char *format : {"vcard", "vcard-gmail", "vcard-yahoo"})
        out.append({"per-contact", {"contacts", "export", format}, {"--per-contact"}, true});
    for (const char *format : {"csv", "txt"})
        out.append({format, {"messages", "export", format}, {}, false});
    out.append({"html", {"messages", "export", "html"}, {}, true});
    const struct {
        const char *set;
        QStringList formats;
    } sets[] = {{"chats", {"html", "csv", "txt"}}, {"notes", {"csv", "txt"}},
                {"calendar", {"ics"}},            {"bookmarks", {"html"}},
                {"calls", {"html"}},              {"voiceMemos", {"html"}}};
    for (const auto &set : sets) {
        for (const QString &format : set.formats)
            out.append({set.set, {"records", "export", format}, {set.set}, true});
    }
    return out;
}

inline QString exportName(const Export &e)
{
    return e.before.mid(0, 1).join(QString()) + QLatin1Char(' ') + e.before.value(2)
        + QLatin1Char(' ') + QString::fromLatin1(e.name);
}

// The tool's arguments for one export into out; records exports get owner and kind names.
inline QStringList arguments(const Export &e, const QString &data, const QString &out,
                             const QString &owner = QStringLiteral("Ann"),
                             const QString &kind = QString())
{
    QStringList list = e.before;
    list << data;
    if (e.before.first() == QLatin1String("records")) {
        list << e.after << out << QStringLiteral("--owner") << owner << QStringLiteral("--kind")
             << (kind.isEmpty() ? e.after.first() : kind);
    } else {
        list << (e.after.contains(QStringLiteral("--per-contact")) ? out + QLatin1Char('/') : out)
             << e.after;
    }
    return list << QStringLiteral("--quiet");
}

struct Run {
    int exitCode = -100;
    int status = -100;
    QByteArray output;
    QByteArray errors;
};

inline Run runTool(const QStringList &arguments)
{
    Run run;
    QProcess process;
    process.start(QStringLiteral(PDEXPORT_BIN_DIR "/pdexport"), arguments);
    if (!process.waitForFinished(120000))
        return run;
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    if (process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    const int at = run.output.lastIndexOf("status: ");
    if (at >= 0)
        run.status = run.output.mid(at + 8).trimmed().toInt();
    return run;
}

// Every file and folder under root, relative, with the size of files: what an export changed.
inline QStringList listing(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = QDir(root).relativeFilePath(info.filePath());
        out << (info.isDir() ? relative + QLatin1Char('/')
                             : relative + QLatin1Char(' ') + QString::number(info.size()));
    }
    out.sort();
    return out;
}

inline QJsonObject demoPhone()
{
    return QJsonDocument::fromJson(
               testsupport::readAll(QStringLiteral(PDEXPORT_SOURCE_DIR "/app/demo/phone.json")))
        .object();
}

// Copies the demo's pictures beside a phone-data file, so its relative paths resolve.
inline bool copyDemoPictures(const QString &folder)
{
    const QDir source(QStringLiteral(PDEXPORT_SOURCE_DIR "/app/demo/pictures"));
    QDir target(folder);
    if (!target.mkpath(QStringLiteral("pictures")))
        return false;
    for (const QString &name : source.entryList(QDir::Files)) {
        if (!QFile::copy(source.filePath(name), target.filePath(QStringLiteral("pictures/") + name)))
            return false;
    }
    return true;
}

inline bool writeJson(const QString &path, const QJsonObject &object)
{
    return testsupport::writeAll(path, QJsonDocument(object).toJson());
}

} // namespace safety

#include <sys/mount.h>

#include <QTemporaryDir>

namespace safety {

// A tmpfs mounted for one test: read-only, or small and then filled to the last byte. Needs
// the right to mount; isValid() tells whether it was granted.
class Mount
{
public:
    enum Kind { ReadOnly, Full };

    explicit Mount(Kind kind)
    {
        const QByteArray target = QFile::encodeName(m_dir.path());
        if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64k") != 0)
            return;
        m_mounted = true;
        if (kind == Full) {
            QFile filler(m_dir.filePath(QStringLiteral("filler")));
            if (!filler.open(QIODevice::WriteOnly))
                return;
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            const QByteArray byte(1, 'x');
            while (filler.write(byte) == 1 && filler.flush()) {
            }
        } else if (::mount(nullptr, target.constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                           nullptr) != 0) {
            return;
        }
        m_valid = true;
    }
    ~Mount()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_valid = false;
};

} // namespace safety
