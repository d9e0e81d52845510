#include "platform/Paths.h"

#include "platform/FileNames.h"
#include "support/AsUser.h"
#include "support/MountNamespace.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A variable a case leaves unset (any other value, the empty one too, is set as it stands).
const QByteArray Unset = QByteArrayLiteral("(unset)");
// In expected values: the home folder of the user's entry in the password database.
const QByteArray PasswordHome = QByteArrayLiteral("(password database)");
// In names of the runtime cases: a path in the test's own folder.
const QByteArray Here = QByteArrayLiteral("@/");

constexpr uid_t Nobody = 65534;

void setVariable(const char *name, const QByteArray &value)
{
    if (value == Unset)
        qunsetenv(name);
    else
        qputenv(name, value);
}

QByteArray userName()
{
    const passwd *entry = ::getpwuid(::geteuid());
    return entry && entry->pw_name && *entry->pw_name ? QByteArray(entry->pw_name) : QByteArray::number(::geteuid());
}

// Kind, owner and mode of what is under a name ("missing" when nothing is).
QByteArray describe(const QByteArray &path)
{
    struct stat st = {};
    if (::lstat(path.constData(), &st) != 0)
        return "missing";
    const char *kind = S_ISLNK(st.st_mode) ? "link" : S_ISDIR(st.st_mode) ? "folder" : "other";
    return kind + QByteArray(" uid ") + QByteArray::number(st.st_uid) + " mode " +
           QByteArray::number(st.st_mode & 07777, 8);
}

} // namespace

// Where the program's folders are, from the environment's bytes: the configuration folder
// and the runtime folder, with the values the desktop's rules pass over (unset, empty,
// relative) and folders that others could reach; and the making of a missing configuration
// folder.
class TestPaths : public QObject
{
    Q_OBJECT
    static constexpr const char *Variables[] = {"XDG_CONFIG_HOME", "HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
    QList<QByteArray> m_saved;
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_base; // the test's folder, as bytes
    QByteArray m_workingFolder;
    mode_t m_umask = 022;

    QByteArray at(const QByteArray &name) const { return name.startsWith(Here) ? m_base + name.mid(1) : name; }

    // Nothing was made in the working folder (where a relative value would lead).
    bool workingFolderIsEmpty() const
    {
        return std::filesystem::is_empty(std::filesystem::path(m_workingFolder.toStdString()));
    }

public:
    explicit TestPaths(QString namespaceError) : m_namespaceError(std::move(namespaceError)) {}

private:
    QString m_namespaceError;

private Q_SLOTS:
    void initTestCase()
    {
        // Fails rather than skips: without its own /tmp the test would touch the machine's.
        QVERIFY2(m_namespaceError.isEmpty(), qPrintable(m_namespaceError));
        for (const char *name : Variables)
            m_saved.append(qEnvironmentVariableIsSet(name) ? qgetenv(name) : Unset);
    }
    void init()
    {
        // On the test's own /tmp, whatever TMPDIR names: a folder of the machine's (a private
        // TMPDIR another user cannot enter, or one that the mount covered) is never used.
        m_dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/test_paths-XXXXXX"));
        QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
        m_base = FileNames::encodeName(m_dir->path());
        m_workingFolder = m_base + "/working";
        QVERIFY(::mkdir(m_workingFolder.constData(), 0755) == 0);
        // The cases run from a folder of their own: a relative value would land there.
        QVERIFY(QDir::setCurrent(FileNames::fromBytes(m_workingFolder)));
        m_umask = ::umask(022);
    }
    void cleanup()
    {
        ::umask(m_umask);
        QDir::setCurrent(QStringLiteral("/tmp"));
        for (int i = 0; i < m_saved.size(); ++i)
            setVariable(Variables[i], m_saved.at(i));
        std::error_code ignored; // names that are not UTF-8, which QTemporaryDir cannot remove
        std::filesystem::remove_all(m_base.toStdString(), ignored);
        m_dir.reset();
    }

    // $XDG_CONFIG_HOME, else ".config" in the home folder; relative and empty values are passed
    // over, the home folder then taken from the password database; the bytes stay as they are.
    void preferencesFolder_data()
    {
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QByteArray>("home");
        QTest::addColumn<QByteArray>("expected"); // bytes; PasswordHome stands for that folder

        QTest::newRow("unset: .config in the home folder")
            << Unset << QByteArray("/home/ann") << QByteArray("/home/ann/.config");
        QTest::newRow("unset, home with a trailing slash")
            << Unset << QByteArray("/home/ann/") << QByteArray("/home/ann/.config");
        QTest::newRow("unset, home is the root") << Unset << QByteArray("/") << QByteArray("/.config");
        QTest::newRow("absolute") << QByteArray("/srv/settings") << QByteArray("/home/ann")
                                  << QByteArray("/srv/settings");
        QTest::newRow("absolute, trailing slashes")
            << QByteArray("/srv/settings//") << QByteArray("/home/ann") << QByteArray("/srv/settings");
        QTest::newRow("relative") << QByteArray("relcfg") << QByteArray("/home/ann") << QByteArray("/home/ann/.config");
        QTest::newRow("empty") << QByteArray() << QByteArray("/home/ann") << QByteArray("/home/ann/.config");
        QTest::newRow("not UTF-8") << QByteArray("/srv/s\xe4ttings\xff") << QByteArray("/home/ann")
                                   << QByteArray("/srv/s\xe4ttings\xff");
        QTest::newRow("unset, home not UTF-8")
            << Unset << QByteArray("/home/\xe4nn") << QByteArray("/home/\xe4nn/.config");
        QTest::newRow("unset, home relative") << Unset << QByteArray("relhome") << PasswordHome + "/.config";
        QTest::newRow("unset, home empty") << Unset << QByteArray() << PasswordHome + "/.config";
        QTest::newRow("unset, home unset") << Unset << Unset << PasswordHome + "/.config";
        QTest::newRow("relative, home unset") << QByteArray("relcfg") << Unset << PasswordHome + "/.config";
        QTest::newRow("relative, home relative")
            << QByteArray("relcfg") << QByteArray("relhome") << PasswordHome + "/.config";
        QTest::newRow("empty, home empty") << QByteArray() << QByteArray() << PasswordHome + "/.config";
    }
    void preferencesFolder()
    {
        QFETCH(QByteArray, configHome);
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, expected);
        const passwd *entry = ::getpwuid(::geteuid());
        QVERIFY2(entry && entry->pw_dir && entry->pw_dir[0] == '/', "the user's entry names no absolute home");
        expected.replace(PasswordHome, QByteArray(entry->pw_dir) == "/" ? QByteArray() : QByteArray(entry->pw_dir));
        setVariable("XDG_CONFIG_HOME", configHome);
        setVariable("HOME", home);

        const QString folder = Paths::preferencesFolder();
        QCOMPARE(FileNames::encodeName(folder), expected);
        QVERIFY(workingFolderIsEmpty());
    }

    // $XDG_RUNTIME_DIR only when it names the user's own folder closed to others (mode 700, not
    // a link); otherwise "runtime-<user>" in the temporary folder, made 700 where it is missing
    // and refused where it fails the same checks. A folder that was passed over is never made,
    // nor is anything made below the working folder.
    void runtimeFolder_data()
    {
        QTest::addColumn<QByteArray>("runtimeDir");
        QTest::addColumn<QString>("fallback"); // what is there before: missing, own, open, others, link
        QTest::addColumn<int>("umask");
        QTest::addColumn<QByteArray>("expected"); // "named", "fallback" or "none"

        QTest::newRow("unset: the fallback is made") << Unset << "missing" << 022 << QByteArray("fallback");
        QTest::newRow("unset: the fallback is made 700 under any umask")
            << Unset << "missing" << 0777 << QByteArray("fallback");
        QTest::newRow("unset: the fallback exists") << Unset << "own" << 022 << QByteArray("fallback");
        QTest::newRow("unset: the fallback is open to others") << Unset << "open" << 022 << QByteArray("none");
        QTest::newRow("unset: the fallback is another user's") << Unset << "others" << 022 << QByteArray("none");
        QTest::newRow("unset: the fallback is a link") << Unset << "link" << 022 << QByteArray("none");
        QTest::newRow("own folder") << Here + "own"
                                    << "missing" << 022 << QByteArray("named");
        QTest::newRow("own folder, trailing slash") << Here + "own/"
                                                    << "missing" << 022 << QByteArray("named");
        QTest::newRow("own folder, not UTF-8") << Here + "own\xff"
                                               << "missing" << 022 << QByteArray("named");
        QTest::newRow("relative") << QByteArray("relrt") << "missing" << 022 << QByteArray("fallback");
        QTest::newRow("relative, naming an own folder")
            << QByteArray("relown") << "missing" << 022 << QByteArray("fallback");
        QTest::newRow("empty") << QByteArray() << "missing" << 022 << QByteArray("fallback");
        QTest::newRow("missing folder") << Here + "missing"
                                        << "missing" << 022 << QByteArray("fallback");
        QTest::newRow("folder open to others") << Here + "open"
                                               << "missing" << 022 << QByteArray("fallback");
        QTest::newRow("folder shared as /tmp is") << Here + "shared"
                                                  << "missing" << 022 << QByteArray("fallback");
        QTest::newRow("another user's folder") << Here + "others"
                                               << "missing" << 022 << QByteArray("fallback");
        QTest::newRow("link to the own folder") << Here + "link"
                                                << "missing" << 022 << QByteArray("fallback");
        QTest::newRow("a file") << Here + "file"
                                << "missing" << 022 << QByteArray("fallback");
        QTest::newRow("passed over, the fallback is another user's") << Here + "open"
                                                                     << "others" << 022 << QByteArray("none");
    }
    void runtimeFolder()
    {
        QFETCH(QByteArray, runtimeDir);
        QFETCH(QString, fallback);
        QFETCH(int, umask);
        QFETCH(QByteArray, expected);
        QVERIFY2(::geteuid() == 0, "the cases of another user's folders need root");
        // The folders the cases name, in the test's folder.
        const auto place = [](const QByteArray &path, mode_t mode, uid_t owner) {
            return ::mkdir(path.constData(), 0700) == 0 && ::chmod(path.constData(), mode) == 0 &&
                   ::chown(path.constData(), owner, owner) == 0;
        };
        QVERIFY(place(m_base + "/own", 0700, 0) && place(m_base + "/own\xff", 0700, 0));
        QVERIFY(place(m_base + "/open", 0755, 0) && place(m_base + "/shared", 01777, 0));
        QVERIFY(place(m_base + "/others", 0700, Nobody));
        QVERIFY(::symlink("own", (m_base + "/link").constData()) == 0);
        QVERIFY(::close(::open((m_base + "/file").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600)) == 0);
        // One below the working folder too, which a relative value would name.
        QVERIFY(place(m_workingFolder + "/relown", 0700, 0));
        const QByteArray temporary = m_base + "/tmp";
        QVERIFY(place(temporary, 01777, 0));
        const QByteArray fallbackPath = temporary + "/runtime-" + userName();
        if (fallback == "own")
            QVERIFY(place(fallbackPath, 0700, 0));
        else if (fallback == "open")
            QVERIFY(place(fallbackPath, 0755, 0));
        else if (fallback == "others")
            QVERIFY(place(fallbackPath, 0700, Nobody));
        else if (fallback == "link")
            QVERIFY(::symlink("../own", fallbackPath.constData()) == 0);
        const QByteArray fallbackBefore = describe(fallbackPath);
        setVariable("XDG_RUNTIME_DIR", at(runtimeDir));
        qputenv("TMPDIR", temporary);

        ::umask(mode_t(umask));
        QString note = QStringLiteral("left from before");
        const QString folder = Paths::runtimeFolder(&note);
        ::umask(022);

        QByteArray wanted;
        if (expected == "named")
            wanted = at(runtimeDir.endsWith('/') ? runtimeDir.chopped(1) : runtimeDir);
        else if (expected == "fallback")
            wanted = fallbackPath;
        QCOMPARE(FileNames::encodeName(folder), wanted);
        // Said where a value was passed over or nothing could be had; quiet otherwise.
        const bool passedOver = runtimeDir != Unset && !runtimeDir.isEmpty() && expected != "named";
        QCOMPARE(!note.isEmpty(), passedOver || expected == "none");
        if (fallback == "missing" && expected == "fallback")
            QCOMPARE(describe(fallbackPath), QByteArray("folder uid 0 mode 700"));
        else
            QCOMPARE(describe(fallbackPath), fallbackBefore);
        QCOMPARE(describe(m_base + "/missing"), QByteArray("missing"));
        QVERIFY(QDir(FileNames::fromBytes(m_workingFolder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot) ==
                QStringList{"relown"});
        QVERIFY(std::filesystem::is_empty(std::filesystem::path((m_workingFolder + "/relown").toStdString())));
    }

    // The superuser's TMPDIR may be a user's (sudo -E keeps it): the runtime folder and its lock
    // are made there only where no other user can change what the path leads to (every folder
    // on the way root's own, a folder others may write to sticky, no link); otherwise in /tmp.
    // Nothing is made in a user's folder, or where a user's link leads.
    void superusersTemporaryFolder_data()
    {
        QTest::addColumn<QByteArray>("temporary"); // in the test's folder
        QTest::addColumn<bool>("taken");
        QTest::newRow("root's own folder") << QByteArray("rootown") << true;
        QTest::newRow("a shared sticky folder of root's") << QByteArray("sticky") << true;
        QTest::newRow("a user's folder") << QByteArray("home") << false;
        QTest::newRow("root's folder in a user's folder") << QByteArray("home/roots") << false;
        QTest::newRow("a link to root's own folder") << QByteArray("link") << false;
        QTest::newRow("a folder its group may write to") << QByteArray("team") << false;
    }
    void superusersTemporaryFolder()
    {
        QFETCH(QByteArray, temporary);
        QFETCH(bool, taken);
        QVERIFY2(::geteuid() == 0, "the superuser's runtime folder: the test needs root");
        const auto place = [](const QByteArray &path, mode_t mode, uid_t owner) {
            return ::mkdir(path.constData(), 0700) == 0 && ::chmod(path.constData(), mode) == 0 &&
                   ::chown(path.constData(), owner, owner) == 0;
        };
        const QByteArray b = m_base + '/';
        QVERIFY(place(b + "rootown", 0700, 0) && place(b + "sticky", 01777, 0) && place(b + "team", 0770, 0));
        QVERIFY(place(b + "home", 0700, Nobody) && place(b + "home/roots", 0700, 0));
        QVERIFY(::symlink("rootown", (b + "link").constData()) == 0);
        const QByteArray inTmp = "/tmp/runtime-" + userName(); // the test's own /tmp
        const auto removeFallback = [&] { std::filesystem::remove_all(inTmp.toStdString()); };
        removeFallback();
        const auto cleanUp = qScopeGuard(removeFallback);
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", b + temporary);

        QString note;
        const QString folder = Paths::runtimeFolder(&note);
        const QByteArray made = (taken ? b + temporary : QByteArray("/tmp")) + "/runtime-" + userName();
        QCOMPARE(FileNames::encodeName(folder), made);
        QCOMPARE(describe(made), QByteArray("folder uid 0 mode 700"));
        QCOMPARE(note.contains(QStringLiteral("TMPDIR")), !taken);
        // Nothing made anywhere else: no folder but the one taken holds anything new.
        for (const QByteArray &name : {"rootown", "sticky", "team", "home/roots"})
            if (!taken || name != temporary)
                QVERIFY2(std::filesystem::is_empty(std::filesystem::path((b + name).toStdString())), name.constData());
        QCOMPARE(QDir(FileNames::fromBytes(b + "home")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("roots")});
    }

    // A relative temporary folder is passed over like the others: the fallback is never made
    // below the working folder, even where a folder of that name is there.
    void relativeTemporaryFolder()
    {
        QVERIFY(::mkdir((m_workingFolder + "/reltmp").constData(), 0777) == 0);
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", "reltmp");
        const QByteArray folder = FileNames::encodeName(Paths::runtimeFolder());
        QVERIFY2(folder.isEmpty() || folder.startsWith("/tmp/runtime-"), folder.constData());
        QVERIFY(std::filesystem::is_empty(std::filesystem::path((m_workingFolder + "/reltmp").toStdString())));
    }

    // A missing configuration folder is made with the missing folders above it, each one 700
    // whatever the umask; what exists keeps its mode, a link to a folder is followed, but a
    // folder that only a link's target names is never made.
    void makeFolder_data()
    {
        QTest::addColumn<QByteArray>("folder"); // in the test's folder unless absolute
        QTest::addColumn<int>("umask");
        QTest::addColumn<QString>("error");          // a part of the answer; empty: made
        QTest::addColumn<QByteArrayList>("results"); // name=what is there afterwards

        const QByteArray made = "folder uid 0 mode 700";
        QTest::newRow("one folder") << Here + "a" << 022 << QString() << QByteArrayList{"a=" + made};
        QTest::newRow("with the folders above it")
            << Here + "a/b/c" << 022 << QString() << QByteArrayList{"a=" + made, "a/b=" + made, "a/b/c=" + made};
        QTest::newRow("under a umask that takes the owner's bits")
            << Here + "a/b" << 0777 << QString() << QByteArrayList{"a=" + made, "a/b=" + made};
        QTest::newRow("doubled and trailing slashes")
            << Here + "a//b/" << 022 << QString() << QByteArrayList{"a=" + made, "a/b=" + made};
        QTest::newRow("not UTF-8") << Here + "\xe4/\xff" << 022 << QString()
                                   << QByteArrayList{"\xe4=" + made, "\xe4/\xff=" + made};
        QTest::newRow("an existing folder keeps its mode")
            << Here + "open" << 022 << QString() << QByteArrayList{"open=folder uid 0 mode 755"};
        QTest::newRow("below an existing folder")
            << Here + "open/a" << 022 << QString() << QByteArrayList{"open=folder uid 0 mode 755", "open/a=" + made};
        QTest::newRow("through a link to a folder")
            << Here + "link/a" << 022 << QString() << QByteArrayList{"link=link uid 0 mode 777", "open/a=" + made};
        QTest::newRow("a link to a missing folder")
            << Here + "dangling" << 022 << QStringLiteral("is a link to a missing folder, which is not made")
            << QByteArrayList{"target=missing"};
        QTest::newRow("below a link to a missing folder")
            << Here + "dangling/a" << 022 << QStringLiteral("dangling is a link to a missing folder")
            << QByteArrayList{"target=missing"};
        QTest::newRow("a file in the way") << Here + "file/a" << 022 << QStringLiteral("file is not a folder")
                                           << QByteArrayList{"file=other uid 0 mode 600"};
        QTest::newRow("relative") << QByteArray("rel/a") << 022 << QStringLiteral("not an absolute path")
                                  << QByteArrayList();
        // The superuser's work in a user's folder (a start through sudo with the user's HOME) is
        // that user's: what it makes there is the user's, and it makes nothing there that the user
        // could not (a folder of its own below the user's is not the user's to write).
        const QByteArray users = "folder uid 65534 mode 700";
        QTest::newRow("in another user's folder")
            << Here + "users/a/b" << 022 << QString()
            << QByteArrayList{"users=folder uid 65534 mode 755", "users/a=" + users, "users/a/b=" + users};
        QTest::newRow("in another user's folder, below an own one")
            << Here + "users/mine/a" << 022 << QString::fromLocal8Bit(::strerror(EACCES))
            << QByteArrayList{"users/mine=folder uid 0 mode 755", "users/mine/a=missing"};
    }
    void makeFolder()
    {
        QFETCH(QByteArray, folder);
        QFETCH(int, umask);
        QFETCH(QString, error);
        QFETCH(QByteArrayList, results);
        QVERIFY(::mkdir((m_base + "/open").constData(), 0755) == 0 &&
                ::chmod((m_base + "/open").constData(), 0755) == 0);
        QVERIFY(::symlink("open", (m_base + "/link").constData()) == 0);
        QVERIFY(::symlink("target", (m_base + "/dangling").constData()) == 0);
        QVERIFY(::close(::open((m_base + "/file").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600)) == 0);
        QVERIFY(::mkdir((m_base + "/users").constData(), 0755) == 0 &&
                ::mkdir((m_base + "/users/mine").constData(), 0755) == 0);
        QVERIFY(::chown((m_base + "/users").constData(), Nobody, Nobody) == 0);

        ::umask(mode_t(umask));
        const QString answer = Paths::makeFolder(FileNames::fromBytes(at(folder)));
        ::umask(022);

        if (error.isEmpty())
            QVERIFY2(answer.isEmpty(), qPrintable(answer));
        else
            QVERIFY2(answer.contains(error), qPrintable(answer));
        for (const QByteArray &result : results) {
            const qsizetype equals = result.indexOf('=');
            QCOMPARE(describe(m_base + '/' + result.left(equals)), result.mid(equals + 1));
        }
        QVERIFY(workingFolderIsEmpty());
    }

    // A umask that takes the owner's read bit (one the superuser does not feel): the folders made
    // for the user are 700 all the same, so that the user's later starts can use them.
    void ownFoldersUnderAnyUmask_data()
    {
        QTest::addColumn<int>("umask");
        QTest::newRow("0477") << 0477;
        QTest::newRow("0777") << 0777;
    }
    void ownFoldersUnderAnyUmask()
    {
        QFETCH(int, umask);
        const passwd *nobody = ::getpwuid(Nobody);
        QVERIFY2(nobody && nobody->pw_name, "the test user 65534 has no entry in the password database");
        QVERIFY(::chmod(m_base.constData(), 0755) == 0);
        const QByteArray home = m_base + "/home";
        const QByteArray temporary = m_base + "/tmp";
        QVERIFY(::mkdir(home.constData(), 0755) == 0 && ::chown(home.constData(), Nobody, Nobody) == 0);
        QVERIFY(::mkdir(temporary.constData(), 0700) == 0 && ::chmod(temporary.constData(), 01777) == 0);
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", temporary);

        const int made = TestSupport::runAsUser(Nobody, Nobody, mode_t(umask), [&] {
            const QString why = Paths::makeFolder(FileNames::fromBytes(home + "/.config/deeper"));
            const QString runtime = Paths::runtimeFolder();
            return why.isEmpty() && !runtime.isEmpty() ? 0 : 1;
        });
        QCOMPARE(made, 0);
        for (const QByteArray &folder :
             {home + "/.config", home + "/.config/deeper", temporary + "/runtime-" + QByteArray(nobody->pw_name)})
            QCOMPARE(describe(folder), QByteArray("folder uid 65534 mode 700"));
    }

    // The folder the start settles: its links resolved as the system resolves them, a link to a
    // folder not made yet (also below a missing one) as that folder, ".." below a missing name
    // kept where the system would take it; and why nothing may be written there: a path that
    // cannot be resolved, another user's link in a folder others may write to (its folder is not
    // the program's: nothing there is held, locked or read), a folder that
    // is not there or is no folder.
    void settledFolder_data()
    {
        QTest::addColumn<QByteArray>("named");    // in the test's folder
        QTest::addColumn<QByteArray>("folder");   // in the test's folder; "=": as named
        QTest::addColumn<QString>("unwritable");  // a part of the reason settled; empty: none
        QTest::addColumn<QString>("notWritable"); // a part of whyNotWritable; empty: writable
        const QString missing = QStringLiteral("is not there");
        QTest::newRow("a folder") << QByteArray("real") << QByteArray("real") << QString() << QString();
        QTest::newRow("a link to it") << QByteArray("link") << QByteArray("real") << QString() << QString();
        QTest::newRow("a link to a missing folder")
            << QByteArray("dangling") << QByteArray("gone") << QString() << missing;
        QTest::newRow("a link into a folder below a missing one")
            << QByteArray("dotlink") << QByteArray("dotfiles/config") << QString() << missing;
        QTest::newRow("a link through .. below a missing name")
            << QByteArray("updown") << QByteArray("gone/../real") << QString() << missing;
        QTest::newRow("links in a loop") << QByteArray("loop") << QByteArray("=") << QStringLiteral("cannot resolve")
                                         << QStringLiteral("cannot resolve");
        QTest::newRow("below a file") << QByteArray("file/cfg") << QByteArray("=") << QStringLiteral("cannot resolve")
                                      << QStringLiteral("cannot resolve");
        QTest::newRow("a file") << QByteArray("file") << QByteArray("file") << QString()
                                << QStringLiteral("is not a folder");
        QTest::newRow("another user's link in a shared folder")
            << QByteArray("shared/planted") << QByteArray("=") << QStringLiteral("not followed")
            << QStringLiteral("not followed");
        QTest::newRow("the user's own link in a shared folder")
            << QByteArray("shared/own") << QByteArray("real") << QString() << QString();
    }
    void settledFolder()
    {
        QFETCH(QByteArray, named);
        QFETCH(QByteArray, folder);
        QFETCH(QString, unwritable);
        QFETCH(QString, notWritable);
        QVERIFY2(::geteuid() == 0, "the case of another user's link needs root");
        const QByteArray b = m_base + '/';
        QVERIFY(::mkdir((b + "real").constData(), 0700) == 0 && ::mkdir((b + "shared").constData(), 0700) == 0);
        QVERIFY(::chmod((b + "shared").constData(), 01777) == 0);
        QVERIFY(::close(::open((b + "file").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600)) == 0);
        for (const auto &[link, target] : {std::pair{"link", "real"},
                                           {"dangling", "gone"},
                                           {"dotlink", "dotfiles/config"},
                                           {"updown", "gone/../real"},
                                           {"loop", "loop"},
                                           {"shared/planted", "../real"},
                                           {"shared/own", "../real"}})
            QVERIFY(::symlink(target, (b + link).constData()) == 0);
        QVERIFY(::lchown((b + "shared/planted").constData(), Nobody, Nobody) == 0);

        const Paths::SettledFolder settled = Paths::settleFolder(FileNames::fromBytes(b + named));
        QCOMPARE(FileNames::encodeName(settled.folder), b + (folder == "=" ? named : folder));
        // A folder not used is not held either: nothing there is locked, read or written.
        if (!unwritable.isEmpty())
            QVERIFY(!settled.held.descriptor.isOpen());
        if (unwritable.isEmpty())
            QVERIFY2(settled.unwritable.isEmpty(), qPrintable(settled.unwritable));
        else
            QVERIFY2(settled.unwritable.contains(unwritable), qPrintable(settled.unwritable));
        const QString why = Paths::whyNotWritable(settled);
        if (notWritable.isEmpty())
            QVERIFY2(why.isEmpty(), qPrintable(why));
        else
            QVERIFY2(why.contains(notWritable), qPrintable(why));
        QCOMPARE(describe(b + "gone"), QByteArray("missing"));
        QCOMPARE(describe(b + "dotfiles"), QByteArray("missing"));
        QVERIFY(Paths::whyNotWritable(Paths::settleFolder(QString())).contains("no configuration folder"));
    }
};

int main(int argc, char *argv[])
{
    // The cases make and look at folders from the root down, /tmp among them: in a mount
    // namespace of its own, with a file system of its own on /tmp, a fault that changes a
    // folder on the way (its mode, say) changes nothing the machine uses.
    QString namespaceError = TestSupport::enterPrivateMountNamespace();
    if (namespaceError.isEmpty())
        namespaceError = TestSupport::mountTmpfs(QStringLiteral("/tmp"), "mode=1777,size=16m");
    QCoreApplication app(argc, argv);
    TestPaths test(namespaceError);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_paths.moc"
