#pragma once

#include "argumentlist.h"
#include "progressreporter.h"

#include "frame/datatypes.h"

#include <QString>
#include <QTextStream>

#include <memory>

class PhoneData;

// What one command works with: its arguments, the output streams, the progress callback,
// and the one way each outcome is reported (status line, usage error, bad file).
class CommandContext
{
public:
    struct Settings {
        bool printStatus = true;       // the demo prints its own summary instead
        bool barOnlyOnTerminal = false; // the demo draws no plain progress lines
    };

    CommandContext(const ArgumentList &arguments, QTextStream &out, QTextStream &err,
                   const Settings &settings);
    ~CommandContext();

    QString argument(int index) const { return m_arguments.positional().value(index); }
    int argumentCount() const { return m_arguments.positional().size(); }
    bool isSet(const QString &option) const { return m_arguments.isSet(option); }
    QString value(const QString &option) const { return m_arguments.value(option); }
    QStringList values(const QString &option) const { return m_arguments.values(option); }

    QTextStream &out() { return m_out; }
    QTextStream &err() { return m_err; }

    // The reporter to hand to the library, built on first use from --quiet and
    // --cancel-after; progressContext() is the pointer the library passes back.
    ProgressReporter &progress();
    void *progressContext() { return &progress(); }
    static ProgressCallback progressCallback() { return &ProgressReporter::callback; }

    // Reads the FORMAT argument; on failure reports a usage error.
    bool format(int index, DATA_FT &format);
    // Reads a phone-data file; on failure reports its problem and nothing is written.
    bool load(const QString &path, PhoneData &data);
    // Reads an integer option; on failure reports a usage error.
    bool integerOption(const QString &option, int minimum, int &value);

    // Prints "status: N" as the last line of an export; exit status 0 for 0, else 1.
    int reportStatus(int status);
    // A usage error or a bad file: one line on standard error; exit status 2.
    int fail(const QString &message);

    bool hasError() const { return m_failed; }
    int status() const { return m_status; }
    bool statusReported() const { return m_statusReported; }

private:
    const ArgumentList &m_arguments;
    QTextStream &m_out;
    QTextStream &m_err;
    Settings m_settings;
    std::unique_ptr<ProgressReporter> m_progress;
    int m_status = 0;
    bool m_statusReported = false;
    bool m_failed = false;
};
