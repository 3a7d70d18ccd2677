/*
 * Runs the thumbnail download against a small HTTP server on the loopback interface and checks the
 * path it returns: a file holding the served bytes on success, an empty string otherwise. One
 * server, started in initTestCase, serves the whole run, so its request counter keeps growing and
 * tests compare it with a value read just before the call. The server lives in the test's own
 * thread, so it can answer only while the download call lets Qt events run.
 */
#include "host/nxcurlwrapper.h"
#include "host/prdata.h"

#include <QtTest>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

// The length counts 4 leading bytes, 15 characters of text with its spaces, and 2 closing bytes:
// 21 in all.
const QByteArray kPicture = QByteArray("\xff\xd8\xff\xe0 picture bytes \xff\xd9", 21);

// Answers by path: /picture.jpg the bytes, /redirect a 302 to them, /missing 404, /empty a
// 200 without body, /silent never.
class TinyHttpServer : public QObject
{
public:
    TinyHttpServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() { answer(socket); });
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(QLatin1String(path));
    }
    int requests() const { return m_requests; }

private:
    void answer(QTcpSocket *socket)
    {
        // A request may arrive in several pieces, so the bytes gather per socket until the blank
        // line that ends the headers.
        m_buffer[socket] += socket->readAll();
        if (!m_buffer[socket].contains("\r\n\r\n"))
            return;
        // Only complete requests count, /silent included; a followed redirect counts twice.
        ++m_requests;
        // The first line reads like "GET /picture.jpg HTTP/1.1", so the piece at index 1 is the
        // path. A missing piece gives an empty path and ends in the 404 branch.
        const QByteArray path = m_buffer[socket].split(' ').value(1);
        QByteArray response;
        if (path == "/picture.jpg")
            response = "HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: "
                + QByteArray::number(kPicture.size()) + "\r\nConnection: close\r\n\r\n" + kPicture;
        else if (path == "/redirect")
            response = "HTTP/1.1 302 Found\r\nLocation: /picture.jpg\r\nContent-Length: 0\r\n\r\n";
        else if (path == "/empty")
            response = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        else if (path == "/silent")
            return;
        else
            response = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found";
        // The redirect reply leaves the connection open, so the client may send its next request
        // on the same socket. Without this removal the old request would still head the buffer and
        // be answered again.
        m_buffer.remove(socket);
        socket->write(response);
        if (response.contains("Connection: close"))
            socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffer;
    int m_requests = 0;
};

} // namespace

class TestDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void downloadsIntoTemporaryFile_data();
    void downloadsIntoTemporaryFile();
    void failuresGiveEmptyPath_data();
    void failuresGiveEmptyPath();
    void timeout();
    void onlyHttpAddresses_data();
    void onlyHttpAddresses();

private:
    TinyHttpServer m_server;
};

void TestDownload::initTestCase()
{
    // No port is given, so the system picks a free one; url() reads it back, which is why
    // listening has to come first.
    QVERIFY(m_server.listen());
}

void TestDownload::downloadsIntoTemporaryFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("direct") << "/picture.jpg";
    QTest::newRow("redirected") << "/redirect";
}

void TestDownload::downloadsIntoTemporaryFile()
{
    QFETCH(QString, path);
    NxCurlWrapper downloader(5000);
    const QString file = PRData::onDowmloadThumbnail(downloader, m_server.url(path.toLatin1().constData()),
                                                     QStringLiteral("jpg"));
    QVERIFY(!file.isEmpty());
    QVERIFY(file.endsWith(QLatin1String(".jpg")));
    QFile downloaded(file);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.readAll(), kPicture);
    // Closed before removal because some platforms refuse to delete an open file. The downloaded
    // file is left to the caller to delete.
    downloaded.close();
    QVERIFY(QFile::remove(file));
}

void TestDownload::failuresGiveEmptyPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("404") << "/missing";
    QTest::newRow("empty body") << "/empty";
}

void TestDownload::failuresGiveEmptyPath()
{
    QFETCH(QString, path);
    NxCurlWrapper downloader(5000);
    const int before = m_server.requests();
    QCOMPARE(PRData::onDowmloadThumbnail(downloader, m_server.url(path.toLatin1().constData()),
                                         QStringLiteral("jpg")),
             QString());
    // Exactly one more request shows that the server was really asked and that a failure is not
    // retried.
    QCOMPARE(m_server.requests(), before + 1);
}

void TestDownload::timeout()
{
    NxCurlWrapper downloader(300);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(PRData::onDowmloadThumbnail(downloader, m_server.url("/silent"), QStringLiteral("jpg")),
             QString());
    QVERIFY2(timer.elapsed() < 5000, "the timeout did not end the download");
}

void TestDownload::onlyHttpAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("no scheme") << "127.0.0.1/picture.jpg";
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("ftp") << "ftp://127.0.0.1/picture.jpg";
    // Catches a check that looks only for the leading letters "http" and not for the whole scheme.
    QTest::newRow("http-looking scheme") << "httpx://127.0.0.1/picture.jpg";
    QTest::newRow("empty") << "";
}

void TestDownload::onlyHttpAddresses()
{
    QFETCH(QString, url);
    NxCurlWrapper downloader(2000);
    const int before = m_server.requests();
    QCOMPARE(PRData::onDowmloadThumbnail(downloader, url, QStringLiteral("jpg")), QString());
    QCOMPARE(m_server.requests(), before);
}

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
