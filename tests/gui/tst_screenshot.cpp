/*
 * Starts the real window program on an X server of its own and acts as the desktop towards it. The
 * test writes sample backups and a settings file, starts Xvfb, connects once its socket appears,
 * starts the program and presses Return. It then polls the title, a ping and a picture until the
 * title shows that the export has ended. Shutdown goes the other way: the window is closed first,
 * then the connection, then the server. The pictures are saved in the build folder.
 */
#include "support/backupfixtures.h"
#include "support/syntheticbackup.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <xcb/xcb.h>

#include <memory>

namespace {

// Return on the keyboard map an X server starts with.
constexpr xcb_keycode_t kReturnKey = 36;

// A connection to the test's X server, speaking to the window as a desktop would: finding it
// by its title, giving it the keyboard, pressing keys, pinging it and reading its pixels.
class Display
{
public:
    // xcb_connect() returns an object even when it fails, so failure is read from its error state.
    // The early return then leaves no root window, and isValid() tells the caller.
    explicit Display(const QByteArray &name)
        : m_connection(xcb_connect(name.constData(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // The window answers a ping on the root window, where the desktop listens.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // The server delivers only events that were asked for, so without this ping() would never
        // see an answer.
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        // xcb keeps requests in a buffer; without a flush they may never reach the server. The
        // other senders in this class flush for the same reason.
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }
    // A copy would disconnect the same connection a second time.
    Display(const Display &) = delete;
    Display &operator=(const Display &) = delete;

    bool isValid() const { return !xcb_connection_has_error(m_connection); }

    // The 0 asks the server to create the name if it is unknown, so XCB_ATOM_NONE means that the
    // request itself failed. As with the other replies here, xcb allocates the memory and the
    // caller must release it with free().
    xcb_atom_t atom(const char *name)
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(strlen(name)), name), nullptr),
            &free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    QByteArray title(xcb_window_t window)
    {
        // The 64 counts four-byte units, so at most 256 bytes of title are read. The value has no
        // closing zero, which is why its length is passed along. A missing reply gives an empty
        // title.
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> name(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_NAME,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
                                   nullptr),
            &free);
        return name ? QByteArray(static_cast<const char *>(xcb_get_property_value(name.get())),
                                 xcb_get_property_value_length(name.get()))
                    : QByteArray();
    }

    // The shown top-level window of that title, or none.
    xcb_window_t findWindow(const QByteArray &title)
    {
        // Looks only at the root's direct children. That is enough because no window manager runs
        // on this server to put a frame around the window.
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr), &free);
        if (!tree)
            return XCB_NONE;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, children[i]),
                                                nullptr),
                &free);
            // A window can vanish between the two requests, which gives a null reply; it is
            // skipped like one that is not shown.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            // The match is exact, so a window whose title currently shows progress is not found.
            // The parameter hides the method, hence this->.
            if (this->title(children[i]) == title)
                return children[i];
        }
        return XCB_NONE;
    }

    void focus(xcb_window_t window)
    {
        // No window manager is there to hand out the keyboard, so the test does it. The second
        // argument says where the focus goes once this window is gone.
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    void pressKey(xcb_window_t window, xcb_keycode_t key)
    {
        // A full keystroke is a press followed by a release, both sent straight to the window.
        for (const uint8_t type : {uint8_t(XCB_KEY_PRESS), uint8_t(XCB_KEY_RELEASE)}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = key;
            event.time = XCB_CURRENT_TIME;
            event.root = m_root;
            event.event = window;
            event.child = XCB_NONE;
            event.same_screen = 1;
            xcb_send_event(m_connection, 1, window, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char *>(&event));
        }
        xcb_flush(m_connection);
    }

    // Sends the desktop's "are you there" and waits for the answer; its time in milliseconds,
    // or -1 when none came within the limit.
    qint64 ping(xcb_window_t window, int limit)
    {
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        const xcb_atom_t pingAtom = atom("_NET_WM_PING");
        // Each ping has its own number. If ping 1 times out and its answer arrives during ping 2,
        // the old number keeps it from being counted.
        const uint32_t stamp = ++m_stamp;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = pingAtom;
        event.data.data32[1] = stamp;
        event.data.data32[2] = window;
        QElapsedTimer timer;
        timer.start();
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
        // Events of other kinds are taken from the queue and dropped. A lost connection delivers
        // nothing, so it ends as a timeout.
        while (timer.elapsed() < limit) {
            std::unique_ptr<xcb_generic_event_t, decltype(&free)> got(xcb_poll_for_event(m_connection), &free);
            if (!got) {
                QThread::msleep(2);
                continue;
            }
            // The top bit marks events sent by another client. A client message is 33 and arrives
            // as 161 when sent that way; the mask brings it back to 33.
            if ((got->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                continue;
            const auto *reply = reinterpret_cast<const xcb_client_message_event_t *>(got.get());
            // The answer is the same message with its window field changed to the root, so that
            // field tells an answer from a request.
            if (reply->window == m_root && reply->data.data32[0] == pingAtom && reply->data.data32[1] == stamp)
                return timer.elapsed();
        }
        return -1;
    }

    // Asks the window to close, as a desktop's close button does, and leaves the program to end by
    // itself. The caller has to wait for that.
    void close(xcb_window_t window)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

    QImage grab(xcb_window_t window)
    {
        // The size is asked for each time, so a picture fits the window even after a resize.
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &free);
        if (!geometry)
            return QImage();
        std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              geometry->width, geometry->height, ~0u),
                                nullptr),
            &free);
        // Only 24-bit depth at four bytes a pixel is understood: 100 by 50 pixels need 20000
        // bytes. Anything else gives a null image.
        if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) < geometry->width * geometry->height * 4)
            return QImage();
        // This QImage constructor only points into the reply, which is freed on return, so copy()
        // is needed to give the picture memory of its own.
        return QImage(xcb_get_image_data(image.get()), geometry->width, geometry->height, QImage::Format_RGB32).copy();
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_NONE;
    uint32_t m_stamp = 0;
};

// A display number no other server holds.
int freeDisplay()
{
    // The start depends on the process id, so test runs at the same time tend to begin at
    // different numbers: id 1234 starts at 90 + 34 = 124. The search goes up to 399 and gives -1
    // when nothing is free.
    for (int number = 90 + int(QCoreApplication::applicationPid() % 100); number < 400; ++number) {
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            return number;
    }
    return -1;
}

// Asks the process to end and kills it only after five seconds. The waits matter, as a QProcess
// should not be destroyed while its program runs.
void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace

class TestScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void realWindowAnswersWhileExporting();
};

// The real program under a real X server: Enter starts the export, the window answers the
// desktop's pings while it runs, and its picture is the one the docs show.
void TestScreenshot::realWindowAnswersWhileExporting()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        // On a build server a missing Xvfb is a failure, so that the test cannot drop out
        // unnoticed; elsewhere it is only skipped.
        if (qgetenv("CI") == "true")
            QFAIL("Xvfb is not installed; ./run test installs xvfb and xauth");
        QSKIP("Xvfb is not installed (apt-get install xvfb xauth); the window's test under X is skipped");
    }
    QTemporaryDir dir;
    // Ann's phone with much to export, Ben's with little, and an encrypted one it cannot read.
    const QString backups = dir.filePath(QStringLiteral("Backup"));
    SyntheticBackup ann(backups);
    BackupFixtures::fillRecords(ann);
    // The export has to last long enough for at least three pings, which the loop below sends with
    // a pause of 100 ms.
    BackupFixtures::fillManyMessages(ann, 300, 600);
    SyntheticBackup ben(backups, QStringLiteral("16.4"), QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f9012345678"));
    BackupFixtures::fillSmall(ben);
    ben.writePlist(QStringLiteral("Info.plist"),
                   {{QStringLiteral("Device Name"), QStringLiteral("Ben's iPhone")},
                    {QStringLiteral("Product Type"), QStringLiteral("iPhone15,3")},
                    {QStringLiteral("Product Version"), QStringLiteral("16.4")},
                    {QStringLiteral("Last Backup Date"), QDateTime(QDate(2023, 11, 2), QTime(18, 5), Qt::UTC)}},
                   false);
    SyntheticBackup work(backups, QStringLiteral("17.5"), QStringLiteral("ffeeddccbbaa99887766554433221100ffeeddcc"));
    work.writePlist(QStringLiteral("Manifest.plist"), {{QStringLiteral("IsEncrypted"), true}}, true);
    QVERIFY(ann.ok() && ben.ok() && work.ok());

    // The name holds an apostrophe, spaces and a comma. An unquoted comma in an ini value would be
    // read as a list, so the settings go through QSettings and are not written by hand.
    const QString out = dir.filePath(QStringLiteral("Ann's iPhone, exported"));
    const QString config = dir.filePath(QStringLiteral("config"));
    {
        // Where the program's settings lie under XDG_CONFIG_HOME, written as QSettings quotes them.
        QSettings settings(config + QStringLiteral("/pdexport/pdexport-gui.conf"), QSettings::IniFormat);
        // The settings object is destroyed at the end of this block, which writes the file before
        // the program starts.
        settings.setValue(QStringLiteral("exportFolder"), out);
    }

    const int number = freeDisplay();
    QVERIFY(number > 0);
    const QByteArray display = ":" + QByteArray::number(number);
    QProcess server;
    server.setProgram(xvfb);
    // The depth of 24 is the one grab() accepts.
    server.setArguments({QString::fromLatin1(display), QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start();
    QVERIFY(server.waitForStarted());
    std::unique_ptr<Display> x;
    QElapsedTimer timer;
    timer.start();
    // A started server may not be listening yet. The socket file is awaited first, and a
    // connection that still fails is dropped and tried again after 50 ms, for 15 seconds at most.
    while (timer.elapsed() < 15000) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))) {
            x = std::make_unique<Display>(display);
            if (x->isValid())
                break;
            x.reset();
        }
        QThread::msleep(50);
    }
    QVERIFY2(x, "Xvfb did not start");

    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    // Overrides a platform such as "offscreen" that the test run itself may use; the program must
    // open a real X window here.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    // The server was started without an authority file, so the caller's one does not apply to it.
    environment.remove(QStringLiteral("XAUTHORITY"));
    // Under the sanitizers Qt's X11 and D-Bus plugins keep blocks the leak checker cannot name
    // once they are unloaded; the window's own code is leak-checked in gui_window, in-process.
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::ForwardedChannels);
    window.start(QStringLiteral(PDEXPORT_BIN_DIR "/pdexport-gui"), {backups});
    QVERIFY(window.waitForStarted());

    xcb_window_t shown = XCB_NONE;
    timer.restart();
    while (shown == XCB_NONE && timer.elapsed() < 20000) {
        QThread::msleep(50);
        shown = x->findWindow("pdexport");
    }
    QVERIFY2(shown != XCB_NONE, "the window did not show");
    x->focus(shown);
    // An answer shows that the program is handling events, so the key press does not fall into its
    // startup.
    QVERIFY(x->ping(shown, 5000) >= 0);
    x->pressKey(shown, kReturnKey);

    // It answers each ping within a second while the export writes; its title tells how far
    // the export is, and goes back to the name alone when it ends.
    int answeredWhileRunning = 0;
    qint64 slowest = 0;
    QImage running;
    bool repainted = false;
    bool ended = false;
    timer.restart();
    while (!ended && timer.elapsed() < 240000) {
        // Read before the ping, so an answer counts as given while exporting only if the export
        // was already under way when the ping was sent. The prefix leaves out the progress that
        // follows it.
        const bool exporting = x->title(shown).startsWith("pdexport (exporting");
        // The wait here is longer than the one second demanded at the end, so a slow answer is
        // recorded with its time and does not just end the loop.
        const qint64 took = x->ping(shown, 5000);
        QVERIFY2(took >= 0, "the window did not answer within five seconds");
        slowest = qMax(slowest, took);
        if (exporting) {
            ++answeredWhileRunning;
            const QImage now = x->grab(shown);
            // The first picture is kept and the later ones are compared with it. If the first grab
            // gives nothing, the next round tries again.
            if (!running.isNull() && now != running)
                repainted = true;
            if (running.isNull())
                running = now;
        }
        // The title is also the bare name before the export begins, so the end counts only after
        // the export has been seen running.
        ended = answeredWhileRunning > 0 && x->title(shown) == "pdexport";
        QThread::msleep(100);
    }
    QVERIFY2(ended, "the export did not finish");
    qInfo("%d pings answered while exporting, the slowest in %lld ms", answeredWhileRunning, slowest);
    // The file lies in the folder named in the settings, so this also shows that the program read
    // them.
    QVERIFY(QFileInfo::exists(QDir(out).filePath(QStringLiteral("phone/phone.json"))));
    QVERIFY2(answeredWhileRunning >= 3, qPrintable(QString::number(answeredWhileRunning)));
    QVERIFY2(slowest < 1000, qPrintable(QString::number(slowest)));
    // It repaints as it goes: the bar moved between two pictures taken while it ran.
    QVERIFY(repainted);

    // The finished window, as the docs show it.
    QThread::msleep(800);
    QVERIFY(x->ping(shown, 5000) >= 0);
    const QImage picture = x->grab(shown);
    QVERIFY(!picture.isNull());
    QSet<QRgb> colours;
    // Every seventh pixel in both directions is enough to judge: a window of 700 by 490 gives 100
    // * 70 = 7000 samples.
    for (int y = 0; y < picture.height(); y += 7) {
        for (int column = 0; column < picture.width(); column += 7)
            colours.insert(picture.pixel(column, y));
    }
    QVERIFY2(colours.size() > 20, "the window looks blank");
    QVERIFY(picture.save(QStringLiteral(PDEXPORT_BIN_DIR "/window.png")));
    if (!running.isNull())
        QVERIFY(running.save(QStringLiteral(PDEXPORT_BIN_DIR "/window-exporting.png")));
    // The docs' picture is renewed on request, never by a plain test run.
    if (qEnvironmentVariableIsSet("PDEXPORT_WRITE_DOCS"))
        QVERIFY(picture.save(QStringLiteral(PDEXPORT_SOURCE_DIR "/docs/images/window.png")));

    x->close(shown);
    // stop() is only the fallback. If it has to kill the program, the exit status is no longer
    // NormalExit and the test fails below.
    if (!window.waitForFinished(10000))
        stop(window);
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
    // The connection is closed while its server is still running.
    x.reset();
    stop(server);
}

// The test itself opens no window, so it needs no display of its own and can start the server
// first.
QTEST_GUILESS_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
