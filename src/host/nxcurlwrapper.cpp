/*
 * Fetches an address with Qt's network classes and blocks the caller until the transfer ends. Body
 * chunks go straight to a temporary file while a local event loop runs, and finishing, timing out
 * or a failed write all end that loop through the reply's finished signal. The file is kept only
 * when every check at the end passes.
 */
#include "nxcurlwrapper.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

NxCurlWrapper::NxCurlWrapper(int timeoutMs)
    : m_timeoutMs(timeoutMs)
{
}

QString NxCurlWrapper::download(const QString &url, const QString &suffix)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (!QCoreApplication::instance() || !address.isValid()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();

    // Only ASCII letters and digits stay, so a suffix cannot add a path separator: ".jpg" becomes
    // "jpg" and the dot is put back below.
    QString cleanSuffix = suffix;
    cleanSuffix.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")));
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("pdexport-XXXXXX")
                                              + (cleanSuffix.isEmpty() ? QString()
                                                                       : QLatin1Char('.') + cleanSuffix)));
    // Until success is certain, each return deletes the file.
    file.setAutoRemove(true);
    if (!file.open())
        return QString();

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    QNetworkReply *reply = manager.get(request);

    bool tooLarge = false;
    bool writeFailed = false;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&]() {
        const QByteArray chunk = reply->readAll();
        if (file.size() + chunk.size() > MaxBytes) {
            tooLarge = true;
            reply->abort();
        } else if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            reply->abort();
        }
    });

    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // The timer limits the whole transfer, not the gap between chunks.
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(m_timeoutMs);
    // A reply that has already finished would not signal again, and the loop would not end.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QByteArray rest = reply->readAll();
    if (!tooLarge && !writeFailed && !rest.isEmpty() && file.write(rest) != rest.size())
        writeFailed = true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && !tooLarge && !writeFailed
        && status >= 200 && status < 300 && file.flush() && file.size() > 0;
    // The reply must go before the manager, its parent, is destroyed.
    delete reply;
    if (!ok)
        return QString();
    // From here on the caller has to remove the file.
    file.setAutoRemove(false);
    return file.fileName();
}
