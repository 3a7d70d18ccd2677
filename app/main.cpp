#include <pdexport.h>

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream(stdout) << "pdexport " PDEXPORT_VERSION "\n";
    return 0;
}
