// The session's log is where the records in no file go as the program ends: every byte
// reaches a reader that reads, more than a pipe holds included; a reader gone or one that
// takes nothing neither ends the program by SIGPIPE nor holds it past the wait, on a pipe
// and on a socket alike.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtTest>
#include <thread>

#include "SessionLog.h"

class TestSessionLog : public QObject {
    Q_OBJECT
private slots:
    void WritesAllOrGivesUp_data() {
        // A terminal or a launcher gives a pipe; a desktop session's log is often a socket.
        QTest::addColumn<bool>("socket");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("written");
        for (const bool socket : {false, true}) {
            const char* on = socket ? "socket: " : "pipe: ";
            QTest::addRow("%sa reader that reads", on) << socket << QStringLiteral("reads") << true;
            QTest::addRow("%sthe reader gone", on) << socket << QStringLiteral("gone") << false;
            QTest::addRow("%sa reader that takes nothing", on)
                << socket << QStringLiteral("stuck") << false;
            QTest::addRow("%sno descriptor", on) << socket << QStringLiteral("closed") << false;
        }
    }
    void WritesAllOrGivesUp() {
        QFETCH(bool, socket);
        QFETCH(QString, reader);
        QFETCH(bool, written);
        // Four times what a pipe holds, in records that end in CR LF like the day file's.
        QByteArray bytes;
        for (int i = 0; bytes.size() < 4 * 65536; ++i)
            bytes += QStringLiteral("收银员：张三%1\r\n").arg(i).toUtf8();
        int fds[2];
        QCOMPARE(socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds)
                        : ::pipe2(fds, O_CLOEXEC),
                 0);
        QByteArray got;
        std::thread drain;
        if (reader == u"reads") {
            drain = std::thread([&got, in = fds[0]] {
                char buf[1000];
                ssize_t n;
                while ((n = ::read(in, buf, sizeof buf)) > 0) got.append(buf, n);
            });
        } else if (reader == u"gone") {
            ::close(fds[0]);
        }
        int out = fds[1];
        if (reader == u"closed") {
            ::close(fds[1]);
            out = fds[1] = -1;
        }
        // As in the program: a SIGPIPE would end the process.
        struct sigaction was {};
        struct sigaction dflt {};
        dflt.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &dflt, &was);
        QCOMPARE(SessionLog::Write(bytes, out, 300), written);
        ::sigaction(SIGPIPE, &was, nullptr);
        if (fds[1] >= 0) ::close(fds[1]);
        if (drain.joinable()) drain.join();
        if (reader == u"reads") QCOMPARE(got, bytes);
        if (reader == u"stuck" || reader == u"closed") ::close(fds[0]);
        // No SIGPIPE is left to end the program once the write is over.
        sigset_t pending;
        sigemptyset(&pending);
        QCOMPARE(::sigpending(&pending), 0);
        QCOMPARE(::sigismember(&pending, SIGPIPE), 0);
    }
};

QTEST_GUILESS_MAIN(TestSessionLog)
#include "tst_sessionlog.moc"
