// The built program on a simulated LAN with many clients, measured from outside.
//
//   bench_lan [--program PATH] [--runs N] [--clients N] [--only NAME[,NAME...]] [--all-columns]
//             [--visible]
//
// Starts the program (offscreen, its own temporary preferences folder) inside a private
// network namespace, fills its table by sending status records of simulated clients to the
// multicast group, and reports, each as the median of several runs:
//   open     processor share at N clients sending once a minute (N/60 records a second,
//            evenly spaced), main window open; the records do not change
//   moving   the same, but every record brings a new progress for its client (the table is
//            spread over all progress values and the list sorted by progress, so each
//            record moves its row)
//   idle     processor share without any records (30 s, two process checks), N rows,
//            main window open
//   lan600   about 600 clients whose processor figures change with every record, 7 records
//            a second arriving evenly, main window open
//   closed   the same with the main window closed
//   defect   processor time per datagram with a bad digest, N rows, window open
//   burst    how many of 1,000 records from new clients, sent back to back into a table of
//            N - 1,000 rows, were merged
//   name     processor time spent after one record whose computer name is 4,000 characters
//            (the highest progress, so the status line shows it), window open
// The list shows computer, ID, progress, time per percent, remaining time, protein, due date and
// processor usage, sorted by progress; --all-columns shows all 15 columns. With --visible the
// window goes to the display in DISPLAY instead of offscreen (a real X server such as Xvfb,
// started inside the same namespace, to measure drawing there or to look at the window).
// --soak SECONDS only keeps the steady traffic going (window open, or closed with
// --soak-closed; --soak-moving sends new progress) and prints the program's process ID, for a
// profiler.
//
// Everything it sends stays inside the namespace: run outside one, it starts itself again
// through scripts/netns.sh. The number of records and the time of every step are bounded.

#include "net/Framing.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char Group[] = "239.255.77.14";
constexpr quint16 Port = 29314;
// Seconds between 1 January 1904 and 1 January 1970 (the program's date epoch; the local
// offset does not matter here).
constexpr qint64 EpochOffset = 2082844800;

QTextStream out(stdout);
QTextStream err(stderr);

bool inPrivateNamespace()
{
    QFile dev(QStringLiteral("/proc/self/net/dev"));
    if (!dev.open(QIODevice::ReadOnly))
        return false;
    QStringList names;
    for (const QByteArray &line : dev.readAll().split('\n'))
        if (line.contains(':'))
            names << QString::fromLatin1(line.left(line.indexOf(':')).trimmed());
    return names == QStringList{QStringLiteral("lo")};
}

qint64 nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

void sleepUntil(qint64 ns)
{
    timespec ts{};
    ts.tv_sec = time_t(ns / 1'000'000'000);
    ts.tv_nsec = long(ns % 1'000'000'000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// Processor time of each thread of a process, in nanoseconds.
using CpuSnapshot = std::map<qint64, qint64>;
CpuSnapshot cpuSnapshot(qint64 pid)
{
    CpuSnapshot threads;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (f.open(QIODevice::ReadOnly))
            threads[tid.toLongLong()] = f.readAll().split(' ').value(0).toLongLong();
    }
    return threads;
}

// Processor time spent since a snapshot, by the threads alive now. (A pooled thread that
// ended meanwhile would otherwise take its whole past off the sum.)
qint64 cpuSince(qint64 pid, const CpuSnapshot &before)
{
    qint64 spent = 0;
    for (const auto &[tid, ns] : cpuSnapshot(pid)) {
        const auto it = before.find(tid);
        spent += ns - (it == before.end() ? 0 : it->second);
    }
    return spent;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// ---- The simulated LAN -------------------------------------------------------------

class Lan
{
public:
    Lan()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const unsigned char ttl = 0, loop = 1;
        ::setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
        ::setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
        in_addr lo{};
        lo.s_addr = htonl(INADDR_LOOPBACK);
        ::setsockopt(m_fd, IPPROTO_IP, IP_MULTICAST_IF, &lo, sizeof lo);
        const int sndbuf = 8 << 20;
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
        m_to.sin_family = AF_INET;
        m_to.sin_port = htons(Port);
        ::inet_pton(AF_INET, Group, &m_to.sin_addr);
    }
    ~Lan() { ::close(m_fd); }

    bool send(const QByteArray &datagram)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const ssize_t n = ::sendto(m_fd, datagram.constData(), size_t(datagram.size()), 0,
                                       reinterpret_cast<const sockaddr *>(&m_to), sizeof m_to);
            if (n == datagram.size())
                return true;
            if (n < 0 && errno != ENOBUFS && errno != EAGAIN)
                return false;
            QThread::usleep(100);
        }
        return false;
    }

    // What changes from one record of a client to its next.
    enum class Change {
        Rarely,   // the progress now and then (every tenth round)
        Progress, // a new progress with every round
        Processor // new processor figures with every round, the progress stays
    };

    // One record of client i in layout "1.1" in round `round`.
    static QByteArray record(int i, int round, Change change = Change::Rarely, const QString &name = QString())
    {
        const qint64 now = qint64(::time(nullptr)) + EpochOffset;
        const int progress = (i * 37 + (change == Change::Progress ? round : round / 10)) % 100;
        const int cpu = (i + (change == Change::Processor ? round * 13 : 0)) % 100;
        const QStringList f{QStringLiteral("BENCH%1").arg(i, 5, 10, QLatin1Char('0')),
                            QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg((i / 256) % 256).arg(i % 256),
                            QString::number(i % 2 + 1),
                            QStringLiteral("user%1").arg(i % 17),
                            QString::number(1000 + i % 7),
                            QString::number(1 + i % 4),
                            QStringLiteral("p%1").arg(2000 + i % 500),
                            QString::number(now - 86400 + i % 3600),
                            QString::number(now + 3 * 86400 + i % 3600),
                            QStringLiteral("%1 %").arg(progress),
                            name.isEmpty() ? QStringLiteral("Rechner-%1").arg(i) : name,
                            QStringLiteral("%1.5").arg(cpu),
                            QStringLiteral("%1.25").arg((cpu + 3) % 100),
                            QString::number(i % 8),
                            QStringLiteral("%1:%2@%3").arg(300 + i % 50).arg(310 + i % 40).arg(now - i % 300)};
        return Framing::frame(f.join(QLatin1Char(';')).toUtf8(), Framing::Layout11);
    }

    // A record whose digest does not match.
    static QByteArray defective(int i)
    {
        QByteArray d = record(i, 0);
        d[d.size() - 8] = char(d[d.size() - 8] ^ 0x5A);
        return d;
    }

    // A record of client 0 (a known client: the full table takes no new one) at 100 % whose
    // computer name is `length` characters, as short as a record can be otherwise, so that it
    // stays within the program's 4 KiB datagram limit.
    static QByteArray longName(int length)
    {
        const QStringList f{QStringLiteral("BENCH00000"),
                            QStringLiteral("10.9.9.9"),
                            QStringLiteral("1"),
                            QStringLiteral("u"),
                            QStringLiteral("0"),
                            QStringLiteral("1"),
                            QStringLiteral("p1"),
                            QStringLiteral("0"),
                            QStringLiteral("0"),
                            QStringLiteral("100 %"),
                            QString(length, QLatin1Char('W')),
                            QStringLiteral("1"),
                            QStringLiteral("1"),
                            QStringLiteral("1"),
                            QString()};
        return Framing::frame(f.join(QLatin1Char(';')).toUtf8(), Framing::Layout11);
    }

private:
    int m_fd = -1;
    sockaddr_in m_to{};
};

// ---- The program under test ----------------------------------------------------------

// --visible: the window goes to the display in DISPLAY.
bool g_visible = false;
// --all-columns: the list shows all 15 columns.
bool g_allColumns = false;

class Program
{
public:
    Program(const QString &binary, bool windowOpen) : m_binary(binary), m_windowOpen(windowOpen) {}
    ~Program() { stop(); }

    bool start()
    {
        if (!m_dir.isValid())
            return false;
        const QString config = m_dir.filePath(QStringLiteral("config"));
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QDir().mkpath(config);
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A preference file of the current layout: the group and port above, the default
        // columns plus the time columns (or all of them), sorted by progress (descending), a
        // window of 960 x 640, dock mode 0, no local clients.
        const QStringList prefs{
            QStringLiteral("Version 170"),
            QStringLiteral("BENCHSELF"),
            QStringLiteral("1"),
            QString::fromLatin1(Group),
            QString::number(Port),
            QStringLiteral("0"),
            QStringLiteral("DropNilObjects"),
            m_windowOpen ? QStringLiteral("ShowMainOnStart") : QStringLiteral("HideMainOnStart"),
            QStringLiteral("ShowMainOnDeactivate"),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("DontUseAlternateColours"),
            QStringLiteral("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"),
            g_allColumns
                ? QStringLiteral("True,").repeated(15)
                : QStringLiteral("False,True,False,True,False,False,True,True,True,True,False,True,False,True,"),
            QStringLiteral("6"),
            QStringLiteral("1"),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("1"),
            QStringLiteral("2"),
            QStringLiteral("0"),
            QStringLiteral("40"),
            QStringLiteral("40"),
            QStringLiteral("960"),
            QStringLiteral("640"),
            QStringLiteral("0"),
        };
        QFile f(QDir(config).filePath(QStringLiteral("ProteinSentinel.prefs")));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(prefs.join(QLatin1Char('\n')).toUtf8() + '\n');
        f.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        if (!g_visible)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        const QString ready = m_dir.filePath(QStringLiteral("ready"));
        m_dump = m_dir.filePath(QStringLiteral("table.txt"));
        m_process.start(m_binary, {QStringLiteral("--ready-file"), ready, QStringLiteral("--dump-table"), m_dump});
        if (!m_process.waitForStarted(10000))
            return false;
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(ready)) {
            if (t.elapsed() > 30000 || m_process.state() != QProcess::Running)
                return false;
            QThread::msleep(20);
        }
        return waitIdle();
    }

    qint64 pid() const { return m_process.processId(); }
    CpuSnapshot snapshot() const { return cpuSnapshot(pid()); }
    qint64 cpuSince(const CpuSnapshot &before) const { return ::cpuSince(pid(), before); }

    // Waits until the program used less than 2 % of a core over 300 ms (at most 120 s).
    bool waitIdle(int limitMs = 120000)
    {
        QElapsedTimer t;
        t.start();
        CpuSnapshot before = snapshot();
        while (t.elapsed() < limitMs) {
            QThread::msleep(300);
            if (cpuSince(before) < 6'000'000)
                return true;
            before = snapshot();
        }
        return false;
    }

    // Ends the program in order; the rows of its table, one a line.
    QStringList stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return {};
        ::kill(pid_t(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(60000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
            return {};
        }
        QFile f(m_dump);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList rows;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty())
                rows << QString::fromUtf8(line);
        return rows;
    }

private:
    QString m_binary;
    bool m_windowOpen;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_dump;
};

// Sends the records of clients [first, last) in chunks, letting the program settle after
// each chunk (so that none is lost whatever the program's receive buffer holds).
bool fill(Lan &lan, Program &program, int first, int last)
{
    constexpr int Chunk = 150;
    for (int i = first; i < last; i += Chunk) {
        for (int k = i; k < std::min(last, i + Chunk); ++k)
            if (!lan.send(Lan::record(k, 0)))
                return false;
        if (!program.waitIdle(60000))
            return false;
    }
    return true;
}

// Processor share of the program while `clients` clients send `perSecond` records a second
// between them (by default each once a minute), evenly spaced, for `seconds` seconds.
double steadyShare(Lan &lan, Program &program, int clients, int seconds, int &round,
                   Lan::Change change = Lan::Change::Rarely, double perSecond = 0)
{
    if (perSecond <= 0)
        perSecond = clients / 60.0;
    const qint64 gap = qint64(1e9 / perSecond);
    const int count = int(perSecond * seconds);
    const qint64 start = nowNs();
    const CpuSnapshot cpu0 = program.snapshot();
    for (int k = 0; k < count; ++k) {
        sleepUntil(start + k * gap);
        const int i = (round * 7919 + k) % clients;
        lan.send(Lan::record(i, round + k / clients, change));
    }
    sleepUntil(start + count * gap);
    const qint64 spent = program.cpuSince(cpu0);
    const qint64 wall = nowNs() - start;
    round += 1;
    return 100.0 * double(spent) / double(wall);
}

// Processor time per defective datagram: `count` of them at 1,000 a second, less the time
// the program takes while idle over as long (the sending and a short while after it).
double defectCost(Lan &lan, Program &program, int count)
{
    const qint64 gap = 1'000'000;
    const qint64 window = count * gap + 400'000'000;
    program.waitIdle();
    qint64 start = nowNs();
    CpuSnapshot cpu0 = program.snapshot();
    sleepUntil(start + window);
    const qint64 idle = program.cpuSince(cpu0);

    const QByteArray bad = Lan::defective(1);
    start = nowNs();
    cpu0 = program.snapshot();
    for (int k = 0; k < count; ++k) {
        sleepUntil(start + k * gap);
        lan.send(bad);
    }
    sleepUntil(start + window);
    const qint64 busy = program.cpuSince(cpu0);
    return std::max<qint64>(0, busy - idle) / 1000.0 / count;
}

// The runs' shares, as "a, b, c".
QString listed(const std::vector<double> &values, int decimals = 2)
{
    QStringList s;
    for (double v : values)
        s << QString::number(v, 'f', decimals);
    return s.join(QLatin1String(", "));
}

struct Options
{
    QString binary;
    int soakSeconds = 0; // only keep the steady traffic going (window open), for a profiler
    bool soakClosed = false;
    bool soakMoving = false;
    int runs = 5;
    int clients = 10000;
    QStringList only;
    bool wants(const char *name) const { return only.isEmpty() || only.contains(QLatin1String(name)); }
};

int runAll(const Options &o)
{
    Lan lan;
    const int rate = int(o.clients / 60.0 + 0.5);
    out << "program: " << o.binary << "\n";
    out << QStringLiteral("%1 clients, %2 records/s, %3 runs each, medians\n").arg(o.clients).arg(rate).arg(o.runs);
    out.flush();

    if (o.soakSeconds > 0) {
        Program program(o.binary, !o.soakClosed);
        if (!program.start() || !fill(lan, program, 0, o.clients)) {
            err << "the program did not start or did not settle\n";
            return 1;
        }
        out << "program pid " << program.pid() << ", steady traffic for " << o.soakSeconds << " s\n";
        out.flush();
        int round = 1;
        const double share = steadyShare(lan, program, o.clients, o.soakSeconds, round,
                                         o.soakMoving ? Lan::Change::Progress : Lan::Change::Rarely);
        out << QStringLiteral("%1 % of one core\n").arg(share, 0, 'f', 2);
        return 0;
    }

    for (bool open : {true, false}) {
        if (!o.wants(open ? "open" : "closed") &&
            !(open && (o.wants("defect") || o.wants("name") || o.wants("moving") || o.wants("idle"))))
            continue;
        Program program(o.binary, open);
        if (!program.start() || !fill(lan, program, 0, o.clients)) {
            err << "the program did not start or did not settle\n";
            return 1;
        }
        int round = 1;
        if (o.wants(open ? "open" : "closed")) {
            // The same time without traffic, for comparison (the process check and the
            // timers of the program run either way).
            program.waitIdle();
            const qint64 idleStart = nowNs();
            const CpuSnapshot idleCpu = program.snapshot();
            sleepUntil(idleStart + 12'000'000'000LL);
            const double idleShare = 100.0 * double(program.cpuSince(idleCpu)) / double(nowNs() - idleStart);
            std::vector<double> shares;
            for (int r = 0; r < o.runs; ++r) {
                program.waitIdle();
                shares.push_back(steadyShare(lan, program, o.clients, 12, round));
            }
            out << QStringLiteral("%1 clients at %2 records/s, main window %3: %4 % of one core (runs: %5; "
                                  "without traffic: %6 %)\n")
                       .arg(o.clients)
                       .arg(rate)
                       .arg(open ? "open" : "closed")
                       .arg(median(shares), 0, 'f', 2)
                       .arg(listed(shares))
                       .arg(idleShare, 0, 'f', 2);
            out.flush();
        }
        if (open && o.wants("moving")) {
            std::vector<double> shares;
            for (int r = 0; r < o.runs; ++r) {
                program.waitIdle();
                shares.push_back(steadyShare(lan, program, o.clients, 12, round, Lan::Change::Progress));
            }
            out << QStringLiteral("%1 clients at %2 records/s, every record a new progress (rows move), main "
                                  "window open: %3 % of one core (runs: %4)\n")
                       .arg(o.clients)
                       .arg(rate)
                       .arg(median(shares), 0, 'f', 2)
                       .arg(listed(shares));
            out.flush();
        }
        if (open && o.wants("idle")) {
            std::vector<double> shares;
            for (int r = 0; r < o.runs; ++r) {
                program.waitIdle();
                const qint64 start = nowNs();
                const CpuSnapshot cpu0 = program.snapshot();
                sleepUntil(start + 30'000'000'000LL);
                shares.push_back(100.0 * double(program.cpuSince(cpu0)) / double(nowNs() - start));
            }
            out << QStringLiteral("%1 rows, no records, main window open, 30 s: %2 % of one core (runs: %3)\n")
                       .arg(o.clients)
                       .arg(median(shares), 0, 'f', 3)
                       .arg(listed(shares, 3));
            out.flush();
        }
        if (open && o.wants("defect")) {
            std::vector<double> costs;
            for (int r = 0; r < o.runs; ++r)
                costs.push_back(defectCost(lan, program, 2000));
            out << QStringLiteral("one datagram with a bad digest, %1 rows, window open: %2 us of processor time\n")
                       .arg(o.clients)
                       .arg(median(costs), 0, 'f', 1);
            out.flush();
        }
        if (open && o.wants("name")) {
            for (int length : {500, 2000, 4000}) {
                program.waitIdle();
                const CpuSnapshot cpu0 = program.snapshot();
                const qint64 start = nowNs();
                lan.send(Lan::longName(length));
                sleepUntil(start + 200'000'000);
                program.waitIdle(20000);
                const double ms = program.cpuSince(cpu0) / 1e6;
                out << QStringLiteral("one record with a %1-character computer name at the highest progress: "
                                      "%2 ms of processor time until the program is idle again\n")
                           .arg(length)
                           .arg(ms, 0, 'f', 1);
                out.flush();
            }
        }
        const QStringList rows = program.stop();
        int longNames = 0;
        for (const QString &row : rows)
            longNames += row.contains(QString(500, QLatin1Char('W'))) ? 1 : 0;
        out << QStringLiteral("  (table at quit: %1 rows%2)\n")
                   .arg(rows.size())
                   .arg(open && o.wants("name") ? QStringLiteral(", %1 with a long name").arg(longNames) : QString());
    }

    if (o.wants("lan600")) {
        constexpr int Clients = 600;
        constexpr double PerSecond = 7;
        Program program(o.binary, true);
        if (!program.start() || !fill(lan, program, 0, Clients)) {
            err << "the program did not start or did not settle\n";
            return 1;
        }
        int round = 1;
        std::vector<double> shares;
        for (int r = 0; r < o.runs; ++r) {
            program.waitIdle();
            shares.push_back(steadyShare(lan, program, Clients, 20, round, Lan::Change::Processor, PerSecond));
        }
        out << QStringLiteral("%1 clients, new processor figures in every record, %2 records/s arriving evenly, "
                              "main window open: %3 % of one core (runs: %4)\n")
                   .arg(Clients)
                   .arg(PerSecond, 0, 'f', 0)
                   .arg(median(shares), 0, 'f', 2)
                   .arg(listed(shares));
        out.flush();
    }

    if (o.wants("burst")) {
        const int before = o.clients - 1000;
        std::vector<double> merged;
        for (int r = 0; r < o.runs; ++r) {
            Program program(o.binary, true);
            if (!program.start() || !fill(lan, program, 0, before)) {
                err << "the program did not start or did not settle\n";
                return 1;
            }
            // Made first, then sent back to back.
            std::vector<QByteArray> burstRecords;
            for (int i = before; i < o.clients; ++i)
                burstRecords.push_back(Lan::record(i, 0));
            for (const QByteArray &d : burstRecords)
                lan.send(d);
            program.waitIdle();
            const QStringList rows = program.stop();
            int filled = 0, burst = 0;
            for (const QString &row : rows) {
                const int id = row.section(QLatin1Char('\t'), 0, 0).mid(5).toInt();
                if (!row.startsWith(QLatin1String("BENCH")))
                    continue;
                (id < before ? filled : burst) += 1;
            }
            if (filled != before)
                err << QStringLiteral("  run %1: the table held %2 of %3 rows before the burst\n")
                           .arg(r)
                           .arg(filled)
                           .arg(before);
            merged.push_back(burst);
        }
        out << QStringLiteral("a burst of 1000 records from new clients into %1 rows: %2 of 1000 merged (runs: %3)\n")
                   .arg(before)
                   .arg(median(merged), 0, 'f', 0)
                   .arg(listed(merged, 0));
        out.flush();
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!inPrivateNamespace()) {
        if (qEnvironmentVariableIsSet("PS_IN_NETNS")) {
            err << "bench_lan: not inside a private network namespace; refusing to send anything\n";
            return 2;
        }
        // Start again inside a namespace of our own that has only a loopback interface.
        std::vector<char *> args;
        std::string script = PS_SOURCE_DIR "/scripts/netns.sh";
        args.push_back(script.data());
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execv(script.c_str(), args.data());
        err << "bench_lan: cannot start " << script.c_str() << ": " << std::strerror(errno) << "\n";
        return 2;
    }

    QCoreApplication application(argc, argv);
    Options o;
    o.binary = QStringLiteral(PS_BINARY);
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == QLatin1String("--program"))
            o.binary = next, ++i;
        else if (a == QLatin1String("--runs"))
            o.runs = std::clamp(next.toInt(), 1, 25), ++i;
        else if (a == QLatin1String("--clients"))
            o.clients = std::clamp(next.toInt(), 2000, 10000), ++i;
        else if (a == QLatin1String("--soak"))
            o.soakSeconds = std::clamp(next.toInt(), 1, 600), ++i;
        else if (a == QLatin1String("--soak-closed"))
            o.soakClosed = true;
        else if (a == QLatin1String("--soak-moving"))
            o.soakMoving = true;
        else if (a == QLatin1String("--visible"))
            g_visible = true;
        else if (a == QLatin1String("--all-columns"))
            g_allColumns = true;
        else if (a == QLatin1String("--only"))
            o.only = next.split(QLatin1Char(','), Qt::SkipEmptyParts), ++i;
        else {
            err << "usage: bench_lan [--program PATH] [--runs N] [--clients N] [--only "
                   "open,moving,idle,closed,defect,name,lan600,burst] [--all-columns] [--visible] [--soak SECONDS "
                   "[--soak-closed] [--soak-moving]]\n";
            return 2;
        }
    }
    return runAll(o);
}
