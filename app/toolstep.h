#pragma once

#include "commandcontext.h"

#include <QMap>
#include <QString>

// One export a command runs through the tool itself. Each {name} of the command line and of
// the result is replaced by its value (the phone-data file, the folders, the owner); the
// result says where the output lands.
struct ToolStep {
    const char *kind;
    const char *command;
    const char *result;

    using Values = QMap<QString, QString>;

    // The contact exports every phone export runs, ended by a row without a kind.
    static const ToolStep kContactSteps[];

    // The first three words of the command, which name its result in the lines printed.
    QString words() const;
    QString resultPath(const Values &values) const { return expand(QLatin1String(result), values); }
    // Runs the command with the extra arguments; the status the command gave goes to status.
    int run(CommandContext &context, const CommandContext::Settings &settings, const Values &values,
            const QStringList &extra, int *status) const;

    static QString expand(const QString &text, const Values &values);
};
