#include "tool.h"

#include <QGuiApplication>
#include <QMutex>
#include <QStringList>

namespace {

QtMessageHandler g_defaultHandler = nullptr;

// Qt's note about a missing XDG_RUNTIME_DIR (usual under root or in containers) says nothing
// about the export, and a bad file must get exactly one line on standard error: libpng's own
// lines about a broken picture, which the export leaves out, are dropped too. Steps run side by
// side, so each message is written whole.
void filterMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR"))
        || message.startsWith(QLatin1String("libpng ")))
        return;
    static QMutex lock;
    const QMutexLocker locked(&lock);
    g_defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    // The tool never shows a window; pictures are drawn off screen, also without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Taken before Qt removes the options it knows, so a TEXT such as "-reverse" stays.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    g_defaultHandler = qInstallMessageHandler(filterMessages);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("pdexport"));
    QGuiApplication::setApplicationVersion(QStringLiteral(PDEXPORT_VERSION));
    return Tool::run(arguments);
}
