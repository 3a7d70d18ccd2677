/*
 * Sets up the application, its translations and its command line, then opens the window on the
 * folder given or on the default ones and enters the event loop. The scaling attributes must be
 * set before QApplication exists, and the names before the window, whose QSettings are stored
 * under them. The translators are declared before the window, so they outlast it.
 */
#include "mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("pdexport"));
    QCoreApplication::setApplicationName(QStringLiteral("pdexport-gui"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PDEXPORT_VERSION));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("pdexport"));
    QGuiApplication::setDesktopFileName(QStringLiteral("pdexport-gui"));

    // Qt's own texts (dialog buttons) and the window's, in the person's language where present.
    QTranslator qtTexts;
    // load() fails when no file fits the locale; the source texts then stay in use.
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&qtTexts);
    QTranslator ownTexts;
    if (ownTexts.load(QLocale(), QStringLiteral("pdexport-gui"), QStringLiteral("_"),
                      QCoreApplication::applicationDirPath() + QStringLiteral("/translations")))
        application.installTranslator(&ownTexts);

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Exports an iPhone backup's contacts, messages, calls, calendars, bookmarks, notes and chats."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FOLDER"),
                                 QCoreApplication::translate("main", "A backup folder or a folder of backups."),
                                 QStringLiteral("[FOLDER]"));
    // Ends the program itself for --help, --version or an unknown option, so no window appears
    // then.
    parser.process(application);

    MainWindow window;
    // Shown before anything is opened, because an encrypted backup brings up its password dialog
    // during that call.
    window.show();
    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty())
        window.openDefaultFolders();
    else
        window.openPath(arguments.first());
    return application.exec();
}
