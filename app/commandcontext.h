#pragma once

#include "argumentlist.h"
#include "job/outputstage.h"
#include "progressreporter.h"

#include "frame/datatypes.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>

class PhoneData;

// What one command works with: its arguments, the output streams, the progress callback,
// and the one way each outcome is reported (status line, usage error, bad file).
class CommandContext
{
public:
    CommandContext(const ArgumentList &arguments, QTextStream &out, QTextStream &err);
    ~CommandContext();

    // The command words, "contacts export"; formats and messages name it.
    void setCommand(const QString &command) { m_command = command; }
    const QString &command() const { return m_command; }

    QString argument(int index) const { return m_arguments.positional().value(index); }
    int argumentCount() const { return m_arguments.positional().size(); }
    bool isSet(const QString &option) const { return m_arguments.isSet(option); }
    QString value(const QString &option) const { return m_arguments.value(option); }
    QStringList values(const QString &option) const { return m_arguments.values(option); }

    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }

    // The reporter to hand to the library, built on first use from --quiet, --progress and
    // --cancel-after; progressContext() is the pointer the library passes back.
    ProgressReporter &progress();
    void *progressContext() { return &progress(); }
    static ProgressCallback progressCallback() { return &ProgressReporter::callback; }

    // Reads the FORMAT argument; a name the command does not write is a usage error, a number
    // goes to the library as it is. formatKey is the command's row in the format table.
    bool format(int index, DATA_FT &format, const QString &formatKey = QString());
    // Reads a phone-data file; on failure reports its problem and nothing is written.
    bool load(const QString &path, PhoneData &data);
    // Reads an integer option; on failure reports a usage error.
    bool integerOption(const QString &option, int minimum, int &value);

    // Runs an export whose output is target: the library writes into a stage (run gets the
    // path to hand it, and hands back the entry class's status and failure reason), and only a
    // finished export replaces what is there. Then prints the reason of a failure or what a
    // stop kept, and the status line. items names what the progress counts ("contacts").
    using ExportRun = std::function<int(const QString &path, QString &reason)>;
    int runExport(OutputStage::Kind kind, const QString &target, const QString &items,
                  const ExportRun &run);

    // Prints "status: N" as the last line of an export; exit status 0 for 0, 130 after
    // Ctrl-C, else 1.
    int reportStatus(int status);
    // A usage error or a bad file: one line on standard error; exit status 2.
    int fail(const QString &message);
    // One line on standard error about an export's outcome.
    void tell(const QString &message);

    bool hasError() const { return m_failed; }
    bool statusReported() const { return m_statusReported; }

private:
    QString failureReason(const OutputStage &stage, int status, const QString &libraryReason) const;
    // The command's formats, after a reason that concerns the format.
    QString formatListing() const;

    const ArgumentList &m_arguments;
    QTextStream &m_out;
    QTextStream &m_err;
    QString m_command;
    QString m_formatKey;
    DATA_FT m_format = DATA_FT(0);
    std::unique_ptr<ProgressReporter> m_progress;
    bool m_statusReported = false;
    bool m_failed = false;
};
