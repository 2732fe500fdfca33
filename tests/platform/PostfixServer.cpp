/*
 * Runs a private Postfix out of a scratch folder, so that tests can send mail to it over loopback
 * and read back what arrived. The constructor checks that the machine has the tools and rights,
 * lets prepare() write certificates, configuration and login database, starts the server and waits
 * until its listeners answer. An early return leaves its reason in missing_ and failure_, and
 * running_ is set only at the very end. The ports picked in prepare() are kept in ports_, from
 * which url() builds addresses, while log() and delivered() read files that Postfix writes under
 * the scratch folder. The destructor stops the server before that folder goes.
 */
#include "tests/platform/PostfixServer.h"

#include "tests/support/SystemUser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo::test {

namespace {

using Listener = PostfixServer::Listener;

// Succeeds only if the whole text was accepted. WriteOnly replaces an existing file but creates no
// folders, so prepare() makes those first.
bool writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A file that cannot be opened reads the same as an empty one. log() therefore gives an empty
// string until Postfix has written something.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Where Debian installs a tool, whatever the test's PATH holds.
QString program(const QString& name)
{
    // With a folder list given, findExecutable() searches only those folders and not PATH. The
    // result is empty when the tool is in neither, which is what the constructor tests for.
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
}

// Free loopback ports, held together while they are chosen so that no two
// are the same.
QList<int> freeLoopbackPorts(int count)
{
    QList<QTcpServer*> probes;
    QList<int> ports;
    for (int i = 0; i < count; ++i) {
        auto* probe = new QTcpServer;
        // Port 0 lets the system choose a free port. A probe that cannot listen adds no port, so
        // the list may come back shorter than count; prepare() compares the sizes.
        if (probe->listen(QHostAddress::LocalHost, 0)) {
            ports << probe->serverPort();
        }
        probes << probe;
    }
    // Deleting the probes closes their sockets, which has to happen before Postfix binds the same
    // ports.
    qDeleteAll(probes);
    return ports;
}

// The smtpd options of each listener, for master.cf.
QString optionsFor(Listener listener, const QString& tls)
{
    // Each fragment starts with a space because it is appended straight after "smtpd". The two
    // restrictions are joined by a comma without a space, since master.cf splits a command's
    // arguments at whitespace.
    const QString login = QStringLiteral(" -o smtpd_sasl_auth_enable=yes -o smtpd_client_restrictions="
                                         "permit_sasl_authenticated,reject");
    // Mail is refused until the client has used STARTTLS, and logins are not offered before that.
    // Postfix wants the private key ahead of its certificate in a chain file list. With tls
    // "/tmp/x/tls" and the name "good", the list becomes /tmp/x/tls/good.key,/tmp/x/tls/good.pem.
    const QString starttls = QStringLiteral(" -o smtpd_tls_security_level=encrypt -o smtpd_tls_auth_only=yes"
                                            " -o smtpd_tls_chain_files=%1/%2.key,%1/%2.pem");
    switch (listener) {
    case Listener::Open:
        // No overrides, so main.cf alone decides: mail for shop.test is taken without a login, and
        // other destinations are refused.
        return {};
    case Listener::Login:
        return login;
    case Listener::LoginOnly:
        // Overrides the "smtpd" path of main.cf, so this listener reads smtpd-login.conf, where
        // LOGIN is the only mechanism, instead of smtpd.conf with PLAIN and LOGIN.
        return login + QStringLiteral(" -o smtpd_sasl_path=smtpd-login");
    case Listener::Tls:
        return login + starttls.arg(tls, QStringLiteral("good"));
    case Listener::TlsWrongName:
        return login + starttls.arg(tls, QStringLiteral("wrong-name"));
    case Listener::TlsSelfSigned:
        return login + starttls.arg(tls, QStringLiteral("self-signed"));
    }
    return {};
}

// The size of this array sets how many ports prepare() asks for, and its order pairs each listener
// with a port. A listener left out would get no service in master.cf, and url() would give it port
// 0.
constexpr Listener kListeners[] = {Listener::Open, Listener::Login, Listener::LoginOnly,
                                   Listener::Tls,  Listener::TlsWrongName, Listener::TlsSelfSigned};

// The services Postfix needs to take and deliver mail, none chrooted (the
// scratch folder has no copy of the system files a chroot needs).
constexpr const char* kServices = R"(pickup unix n - n 60 1 pickup
cleanup unix n - n - 0 cleanup
qmgr unix n - n 300 1 qmgr
tlsmgr unix - - n 1000? 1 tlsmgr
rewrite unix - - n - - trivial-rewrite
bounce unix - - n - 0 bounce
defer unix - - n - 0 bounce
trace unix - - n - 0 bounce
verify unix - - n - 1 verify
flush unix n - n 1000? 0 flush
proxymap unix - - n - - proxymap
proxywrite unix - - n - 1 proxymap
showq unix n - n - - showq
error unix - - n - - error
retry unix - - n - - error
discard unix - - n - - discard
virtual unix - n n - - virtual
anvil unix - - n - 1 anvil
scache unix - - n - 1 scache
postlog unix-dgram n - n - 1 postlogd
)";

}  // namespace

// Does all the work at construction and reports through the members instead of throwing. missing_
// marks a machine that cannot run the server at all, as opposed to a server that failed to start.
PostfixServer::PostfixServer()
{
    for (const char* tool : {"postfix", "postconf", "saslpasswd2", "openssl"}) {
        if (program(QString::fromLatin1(tool)).isEmpty()) {
            missing_ = true;
            failure_ = QStringLiteral("Postfix is not installed (no %1); scripts/install-deps installs postfix, "
                                      "sasl2-bin and openssl")
                           .arg(QString::fromLatin1(tool));
            return;
        }
    }
    // Root is needed to hand files to the postfix user, and Postfix's master process itself has to
    // start as root.
    if (::geteuid() != 0 || !systemUser("postfix")) {
        missing_ = true;
        failure_ = QStringLiteral("a private Postfix needs root and the postfix user (the postfix package)");
        return;
    }
    // The folder is checked first, so prepare() never writes below an invalid path.
    if (!scratch_.isValid() || !prepare()) {
        return;
    }
    const QString postfix = program(QStringLiteral("postfix"));
    QProcess start;
    start.setProcessChannelMode(QProcess::MergedChannels);
    // The -c option points the command at the scratch configuration; without it, the system's own
    // Postfix would be started.
    start.start(postfix, {QStringLiteral("-c"), path("conf"), QStringLiteral("start")});
    if (!start.waitForFinished(60000) || start.exitCode() != 0) {
        // The postfix command reports to the log, not to a terminal it has not got.
        QProcess check;
        check.setProcessChannelMode(QProcess::MergedChannels);
        check.start(postfix, {QStringLiteral("-c"), path("conf"), QStringLiteral("check")});
        check.waitForFinished(30000);
        failure_ = QStringLiteral("postfix start failed: %1 %2\n%3")
                       .arg(QString::fromUtf8(start.readAll()), QString::fromUtf8(check.readAll()), log());
        return;
    }
    // Ready once every listener answers (bounded: 20 s).
    QElapsedTimer waited;
    waited.start();
    // The 20 seconds are shared by all the ports, not granted to each one.
    for (const int port : std::as_const(ports_)) {
        bool answered = false;
        while (!answered && waited.elapsed() < 20000) {
            // Each attempt uses a new socket. A refused connection fails at once, so the pause
            // below keeps the loop from spinning.
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            answered = probe.waitForConnected(500);
            if (!answered) {
                QThread::msleep(100);
            }
        }
        // The server may well be running at this point; the destructor still stops it, because it
        // goes by the pid file and not by running_.
        if (!answered) {
            failure_ = QStringLiteral("Postfix does not answer on port %1:\n%2").arg(port).arg(log());
            return;
        }
    }
    running_ = true;
}

PostfixServer::~PostfixServer()
{
    // No pid file means that no master got as far as running here, so there is nothing to stop.
    if (!scratch_.isValid() || !QFile::exists(path("queue/pid/master.pid"))) {
        return;
    }
    // Text that is not a number becomes 0. The master > 0 checks below matter because kill() with
    // pid 0 addresses the caller's own process group.
    const pid_t master = readFile(path("queue/pid/master.pid")).trimmed().toInt();
    const QString postfix = program(QStringLiteral("postfix"));
    QProcess::execute(postfix, {QStringLiteral("-c"), path("conf"), QStringLiteral("stop")});
    // The queue folder goes with the scratch folder: wait for the master
    // and its children to let it go (bounded: 10 s), then stop it hard.
    QElapsedTimer waited;
    waited.start();
    // Signal 0 delivers nothing and only reports whether the process still exists.
    while (master > 0 && ::kill(master, 0) == 0 && waited.elapsed() < 10000) {
        QThread::msleep(50);
    }
    // The loop ends either because the master is gone or because time ran out, so the check is
    // repeated to tell the two apart.
    if (master > 0 && ::kill(master, 0) == 0) {
        QProcess::execute(postfix, {QStringLiteral("-c"), path("conf"), QStringLiteral("abort")});
    }
}

QString PostfixServer::path(const QString& name) const
{
    return scratch_.filePath(name);
}

QString PostfixServer::url(Listener listener) const
{
    // A client compares the certificate with the host in the URL, so the TLS listeners need the
    // name that writeCertificates() puts into the good certificate. The scheme stays smtp for them
    // too, because they begin in plain text and switch with STARTTLS.
    const bool tls = listener == Listener::Tls || listener == Listener::TlsWrongName ||
                     listener == Listener::TlsSelfSigned;
    return QStringLiteral("smtp://%1:%2")
        .arg(tls ? QStringLiteral("mail.localhost") : QStringLiteral("127.0.0.1"))
        .arg(ports_.value(listener));
}

// This CA signs the "good" and "wrong-name" certificates but not "self-signed". A client given
// this file should thus accept the first, refuse the second for its name and the third for its
// issuer.
QString PostfixServer::caFile() const
{
    return path("tls/ca.pem");
}

// Has to match maillog_file in the main.cf that prepare() writes.
QString PostfixServer::log() const
{
    return readFile(path("log/maillog"));
}

QList<QByteArray> PostfixServer::delivered(const QString& mailbox, int count) const
{
    const QDir folder(path(QStringLiteral("mail/%1/new").arg(mailbox)));
    QElapsedTimer waited;
    waited.start();
    QStringList names;
    for (;;) {
        names = folder.entryList(QDir::Files, QDir::Name);
        // count is a minimum: more messages are returned if they are there, and fewer once 20
        // seconds have passed. A count of 0 returns at once with whatever has arrived. A folder
        // that does not exist yet lists as empty, so the wait goes on.
        if (names.size() >= count || waited.elapsed() > 20000) {
            break;
        }
        QThread::msleep(50);
    }
    QList<QByteArray> messages;
    // Maildir file names begin with the delivery time in seconds, so sorting by name gives
    // delivery order to the nearest second.
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly)) {
            messages << file.readAll();
        }
    }
    return messages;
}

// The parameter hides the helper program() inside this method, so callers pass a path they have
// already looked up.
bool PostfixServer::runTool(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.write(input);
    // Closing the channel after the buffered input gives the tool an end of file; a tool that
    // reads standard input to its end would otherwise wait until the timeout.
    process.closeWriteChannel();
    // A tool that cannot be started also fails here. The exit status is tested before the exit
    // code because the code means nothing after a crash.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // The message holds the arguments and the tool's output but not the input, which is how
        // the password reaches saslpasswd2.
        failure_ = QStringLiteral("%1 %2 failed: %3")
                       .arg(program, arguments.join(u' '), QString::fromUtf8(process.readAll()).trimmed());
        return false;
    }
    return true;
}

// Makes a CA, two server certificates signed by it and one that signs itself, stopping at the
// first step that fails. The CA comes first because signing needs both its key and its
// certificate.
bool PostfixServer::writeCertificates()
{
    const QString tls = path("tls");
    // -nodes leaves the keys without a passphrase, which a server started unattended could not
    // supply. -days takes effect only together with -x509; for the two signed certificates, the
    // later x509 command sets the lifetime.
    const QStringList newKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                             QStringLiteral("-days"), QStringLiteral("2")};
    auto file = [&](const QString& name) { return tls + u'/' + name; };
    if (!runTool(program(QStringLiteral("openssl")),
                 QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey +
                     QStringList{QStringLiteral("-keyout"), file("ca.key"), QStringLiteral("-out"), file("ca.pem"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=Kivo Test Shop CA"),
                                 QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                 QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")})) {
        return false;
    }
    // Two certificates from the CA: the server's own name, and another.
    const QList<std::pair<QString, QString>> issued{{QStringLiteral("good"), QStringLiteral("mail.localhost")},
                                                    {QStringLiteral("wrong-name"), QStringLiteral("mail.other.test")}};
    for (const auto& [name, host] : issued) {
        // openssl x509 -req does not copy extensions from the request by default, so the host name
        // clients check is supplied in this file. For "good" it holds
        // subjectAltName=DNS:mail.localhost.
        const QString extensions = file(name + QStringLiteral(".ext"));
        // The order counts: the signing command reads both the extension file and the request made
        // before it. -CAcreateserial creates the CA's serial number file if there is none yet.
        if (!writeFile(extensions, QStringLiteral("subjectAltName=DNS:%1\nbasicConstraints=CA:FALSE\n"
                                                  "extendedKeyUsage=serverAuth\n")
                                       .arg(host)
                                       .toUtf8()) ||
            !runTool(program(QStringLiteral("openssl")),
                     QStringList{QStringLiteral("req")} + newKey +
                         QStringList{QStringLiteral("-keyout"), file(name + QStringLiteral(".key")),
                                     QStringLiteral("-out"), file(name + QStringLiteral(".csr")),
                                     QStringLiteral("-subj"), QStringLiteral("/CN=") + host}) ||
            !runTool(program(QStringLiteral("openssl")),
                     {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                      file(name + QStringLiteral(".csr")), QStringLiteral("-CA"), file("ca.pem"),
                      QStringLiteral("-CAkey"), file("ca.key"), QStringLiteral("-CAcreateserial"),
                      QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), extensions,
                      QStringLiteral("-out"), file(name + QStringLiteral(".pem"))})) {
            return false;
        }
    }
    // The right name, signed by nobody the kiosk trusts.
    return runTool(program(QStringLiteral("openssl")),
                   QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey +
                       QStringList{QStringLiteral("-keyout"), file("self-signed.key"), QStringLiteral("-out"),
                                   file("self-signed.pem"), QStringLiteral("-subj"),
                                   QStringLiteral("/CN=mail.localhost"), QStringLiteral("-addext"),
                                   QStringLiteral("subjectAltName=DNS:mail.localhost")});
}

// Puts everything Postfix reads into the scratch folder, so it has to succeed before the start
// command. Ports and certificates come before the configuration because master.cf names both.
bool PostfixServer::prepare()
{
    const QDir root(scratch_.path());
    for (const char* folder : {"conf/sasl", "queue", "data", "mail", "log", "tls"}) {
        root.mkpath(QString::fromLatin1(folder));
    }
    // Postfix's daemons run as the user postfix: they pass through the
    // scratch folder and own their data, the mailboxes and the login database.
    const std::optional<SystemUser> owner = systemUser("postfix");
    if (!owner) {
        failure_ = QStringLiteral("there is no postfix user");
        return false;
    }
    ::chmod(QFile::encodeName(root.path()).constData(), 0755);
    // The queue folder is not handed over: Postfix expects root to own it, and sets up the folders
    // inside it when it starts.
    for (const char* owned : {"data", "mail"}) {
        if (::chown(QFile::encodeName(root.filePath(owned)).constData(), owner->uid, owner->gid) != 0) {
            failure_ = QStringLiteral("cannot hand %1 to the postfix user").arg(QString::fromLatin1(owned));
            return false;
        }
    }
    const QList<int> ports = freeLoopbackPorts(static_cast<int>(std::size(kListeners)));
    // A short port list has to stop here, since the loop below indexes it once for each listener.
    if (ports.size() != static_cast<qsizetype>(std::size(kListeners)) || !writeCertificates()) {
        // A message already set by runTool() says more about the cause, so it is kept.
        if (failure_.isEmpty()) {
            failure_ = QStringLiteral("no free loopback ports");
        }
        return false;
    }
    QString master;
    // Writes one smtpd service per listener. If Login gets port 40001, its line binds that port on
    // loopback and ends in "smtpd" followed by the login options. The second n is the chroot
    // column, which keeps these services outside a chroot like those in kServices.
    for (size_t i = 0; i < std::size(kListeners); ++i) {
        ports_.insert(kListeners[i], ports.at(static_cast<qsizetype>(i)));
        master += QStringLiteral("127.0.0.1:%1 inet n - n - - smtpd%2\n")
                      .arg(ports.at(static_cast<qsizetype>(i)))
                      .arg(optionsFor(kListeners[i], path("tls")));
    }
    master += QString::fromLatin1(kServices);

    // %1 is the scratch folder, and %2 and %3 are the postfix user's ids, under which mail is
    // stored. With mydestination empty there is no local delivery; shop.test is served as a
    // virtual mailbox domain instead. The texthash maps are read as plain text, so no postmap run
    // is needed after writing them.
    const QString main =
        QStringLiteral("compatibility_level = 3.6\n"
                       "queue_directory = %1/queue\n"
                       "data_directory = %1/data\n"
                       "mail_owner = postfix\n"
                       "inet_interfaces = 127.0.0.1\n"
                       "inet_protocols = ipv4\n"
                       "myhostname = mail.kivo.test\n"
                       "mydomain = kivo.test\n"
                       "myorigin = kivo.test\n"
                       "mydestination =\n"
                       // Loopback is not trusted: relaying needs a login here.
                       "mynetworks = 192.0.2.1/32\n"
                       "maillog_file = %1/log/maillog\n"
                       "maillog_file_prefixes = %1\n"
                       "alias_maps =\nalias_database =\nlocal_recipient_maps =\n"
                       "virtual_mailbox_domains = shop.test\n"
                       "virtual_mailbox_base = %1/mail\n"
                       "virtual_mailbox_maps = texthash:%1/conf/mailboxes\n"
                       "virtual_uid_maps = static:%2\n"
                       "virtual_gid_maps = static:%3\n"
                       // Nothing leaves this machine.
                       "default_transport = error:this test server delivers to shop.test only\n"
                       "relay_transport = error:this test server delivers to shop.test only\n"
                       "smtpd_sasl_type = cyrus\n"
                       "smtpd_sasl_path = smtpd\n"
                       "smtpd_tls_loglevel = 1\n"
                       "smtpd_relay_restrictions = permit_sasl_authenticated reject_unauth_destination\n"
                       "smtpd_recipient_restrictions = check_recipient_access texthash:%1/conf/access\n")
            .arg(scratch_.path())
            .arg(owner->uid)
            .arg(owner->gid);
    // Debian's Postfix reads its SASL settings from the configuration
    // folder's sasl/ (NAME.conf for smtpd_sasl_path NAME).
    const QByteArray sasl = QStringLiteral("pwcheck_method: auxprop\nauxprop_plugin: sasldb\nsasldb_path: %1\n")
                                .arg(path("conf/sasl/sasldb2"))
                                .toUtf8();
    if (!writeFile(path("conf/main.cf"), main.toUtf8()) || !writeFile(path("conf/master.cf"), master.toUtf8()) ||
        !writeFile(path("conf/mailboxes"), "anna@shop.test anna/\nbusy@shop.test busy/\n") ||
        !writeFile(path("conf/access"), "busy@shop.test 450 4.2.1 Mailbox busy, please try again later\n") ||
        !writeFile(path("conf/sasl/smtpd.conf"), sasl + "mech_list: PLAIN LOGIN\n") ||
        !writeFile(path("conf/sasl/smtpd-login.conf"), sasl + "mech_list: LOGIN\n")) {
        failure_ = QStringLiteral("cannot write Postfix's configuration");
        return false;
    }
    const QString user = QString::fromLatin1(kUser);
    // -p reads the password from standard input instead of prompting, and -c creates the account.
    // kUser is split at the first @, so name@domain gives the realm "domain" for -u and the
    // account "name".
    if (!runTool(program(QStringLiteral("saslpasswd2")),
                 {QStringLiteral("-f"), path("conf/sasl/sasldb2"), QStringLiteral("-p"), QStringLiteral("-c"),
                  QStringLiteral("-u"), user.section(u'@', 1), user.section(u'@', 0, 0)},
                 QByteArray(kPassword))) {
        return false;
    }
    // saslpasswd2 ran as root and created the file, but smtpd opens it as the postfix user, so
    // ownership changes only after the account is in place.
    if (::chown(QFile::encodeName(path("conf/sasl/sasldb2")).constData(), owner->uid, owner->gid) != 0) {
        failure_ = QStringLiteral("cannot hand the login database to the postfix user");
        return false;
    }
    return true;
}

}  // namespace kivo::test
