/*
 * Sends mail over SMTP with libcurl, either on the calling thread (sendNow) or one message at a
 * time on a worker thread (send). Both run sendWith(), which checks settings and addresses before
 * it loads libcurl, then lets callbacks feed out the message, watch the deadline and record the
 * server's replies in a Conversation. outcomeOf() turns that record and libcurl's code into one
 * result, which for a queued message reaches its completion through runOnMain(). The worker's
 * mutex guards the job queue and the start of the thread; its stop flag and pending count are
 * atomic.
 */
#include "platform/core/SmtpSender.h"

#include "platform/core/Configuration.h"
#include "platform/core/CurlLibrary.h"
#include "platform/core/Documents.h"
#include "platform/core/MailAddress.h"
#include "platform/core/MainThread.h"
#include "platform/core/SecretFile.h"
#include "platform/core/SmtpDialogue.h"
#include "platform/core/TlsTrust.h"

#include <QDateTime>
#include <QPointer>


#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kivo {

namespace {

// The message text handed to libcurl as it asks for it.
struct Upload {
    QByteArray data;
    // Bytes already handed over. It only grows, so an Upload serves a single transfer.
    qsizetype offset = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const size_t bytes = size * count;
    const auto room = static_cast<qsizetype>(bytes);
    // With 100 bytes left and room for 64, successive calls return 64, 36 and 0; the 0 tells
    // libcurl that the text has ended.
    const qsizetype chunk = std::min(room, upload->data.size() - upload->offset);
    std::memcpy(buffer, upload->data.constData() + upload->offset, static_cast<size_t>(chunk));
    upload->offset += chunk;
    return static_cast<size_t>(chunk);
}

// What the callbacks of one transfer share.
struct Conversation {
    // May be null: then only the time limits can cut the transfer short.
    const std::atomic<bool>* abort = nullptr;
    std::chrono::steady_clock::time_point deadline;
    // Tells a stop at the deadline from one asked for through the abort flag, which libcurl
    // reports with the same code.
    bool timedOut = false;
    SmtpDialogue dialogue;
    bool passwordProvisioned = false;
};

// libcurl calls this at least once a second, also while it waits for a reply.
int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* conversation = static_cast<Conversation*>(user);
    // Any return value but 0 makes libcurl end the transfer. An abort leaves timedOut unset.
    if (conversation->abort != nullptr && conversation->abort->load()) {
        return 1;
    }
    if (std::chrono::steady_clock::now() >= conversation->deadline) {
        conversation->timedOut = true;
        return 1;
    }
    return 0;
}

// The data is not null-terminated, so its size must go with it. Message text, TLS bytes and
// libcurl's own notes come with other types and are passed over, so a line of the mail is not
// taken for a command.
int followConversation(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
    auto* conversation = static_cast<Conversation*>(user);
    const QByteArray text(data, static_cast<qsizetype>(size));
    if (type == CURLINFO_HEADER_OUT) {
        conversation->dialogue.commandSent(text);
    } else if (type == CURLINFO_HEADER_IN) {
        conversation->dialogue.replyReceived(text);
    }
    return 0;
}

// True for an address of this machine written as numbers: 127.0.0.0/8, ::1
// and the IPv4 loopback mapped into IPv6.
bool isLoopbackAddress(const QString& host)
{
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) != 1) {
        // Host names end here. They are not looked up, so a name that resolves to this machine
        // does not count.
        return false;
    }
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

SmtpResult result(SmtpOutcome outcome, const QString& description)
{
    return SmtpResult{outcome, description};
}

// The last resort of outcomeOf(), for a conversation with no acceptance, no refusal and no
// deadline noted by checkAbort().
SmtpResult fromCurl(const CurlLibrary& curl, CURLcode code, const char* errorBuffer)
{
    QString description = QString::fromUtf8(curl.easy_strerror(code));
    const QString detail = QString::fromUtf8(errorBuffer).trimmed();
    if (!detail.isEmpty()) {
        description += QStringLiteral(": ") + detail;
    }
    switch (code) {
    case CURLE_OK:
        return result(SmtpOutcome::Sent, QStringLiteral("the server accepted the message"));
    // libcurl's own limits can strike before checkAbort() sees the deadline; both ways end as
    // TimedOut.
    case CURLE_OPERATION_TIMEDOUT:
        return result(SmtpOutcome::TimedOut, description);
    // Looking up the name, connecting or setting up TLS failed.
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return result(SmtpOutcome::Unreachable, description);
    case CURLE_LOGIN_DENIED:
        return result(SmtpOutcome::Rejected, description);
    default:
        break;
    }
    // A refusal the conversation did not show (libcurl names the step in its
    // error text) is the shop's mail not working; the customer's address is
    // only blamed on the server's own word (SmtpDialogue).
    if (code == CURLE_WEIRD_SERVER_REPLY || detail.startsWith(QLatin1String("MAIL failed")) ||
        detail.startsWith(QLatin1String("RCPT failed")) || detail.startsWith(QLatin1String("DATA failed"))) {
        return result(SmtpOutcome::Rejected, description);
    }
    return result(SmtpOutcome::Failed, description);
}

// The outcome of a finished conversation: the server's acceptance first, then
// the server's refusal, then what libcurl reports.
SmtpResult outcomeOf(const CurlLibrary& curl, const Conversation& conversation, CURLcode code,
                     const char* errorBuffer)
{
    const SmtpDialogue& dialogue = conversation.dialogue;
    // Acceptance outweighs any later error: if a connection lost afterwards counted as a failure,
    // a retry would deliver the message twice.
    if (dialogue.messageAccepted()) {
        QString description = QStringLiteral("the server accepted the message");
        if (code != CURLE_OK) {
            description += QStringLiteral(" (the connection then ended with: %1)")
                               .arg(QString::fromUtf8(curl.easy_strerror(code)));
        }
        return result(SmtpOutcome::Sent, description);
    }
    if (const auto& refusal = dialogue.refusal()) {
        // An empty verb means that the server refused in its greeting, before our first command.
        const QString step = refusal->command.isEmpty() ? QStringLiteral("the connection")
                                                        : QString::fromLatin1(refusal->command);
        const SmtpOutcome outcome = SmtpDialogue::outcomeFor(*refusal);
        QString description = QStringLiteral("the server refused %1: %2").arg(step, refusal->text);
        if (outcome == SmtpOutcome::Rejected && dialogue.offersLogin() && !conversation.passwordProvisioned) {
            // The usual cause: a server that wants a login before it takes mail.
            description += QStringLiteral(" (the server offers a login, and no password is provisioned: "
                                          "kivo --set-smtp-password)");
        }
        return result(outcome, description);
    }
    // Comes after the refusal, so a server that refused and then hung is reported in its own
    // words.
    if (conversation.timedOut) {
        return result(SmtpOutcome::TimedOut, QStringLiteral("the server did not finish within the time allowed"));
    }
    return fromCurl(curl, code, errorBuffer);
}

// Blocks until the transfer ends. The settings are checked before the recipient, so a broken setup
// is reported as such even when the recipient's address is bad too.
SmtpResult sendWith(const SmtpSettings& settings, const MailMessage& message, const std::atomic<bool>* abort)
{
    if (!settings.isConfigured()) {
        return result(SmtpOutcome::NotConfigured, QStringLiteral("no SMTP server is configured (smtp_url)"));
    }
    // Strict parsing leaves a malformed URL invalid, for securityFor() to refuse, where the
    // tolerant mode would try to repair it.
    const QUrl url(settings.url.trimmed(), QUrl::StrictMode);
    const SmtpSecurity security = SmtpSender::securityFor(url);
    if (security == SmtpSecurity::Refused) {
        return result(SmtpOutcome::BadSettings,
                      QStringLiteral("smtp_url must be smtps://HOST[:PORT] or smtp://HOST[:PORT], without a password"));
    }
    const auto from = MailAddress::normalized(settings.from);
    if (!from) {
        return result(SmtpOutcome::BadSettings, QStringLiteral("smtp_from is not one valid e-mail address"));
    }
    const auto to = MailAddress::normalized(message.to);
    if (!to) {
        return result(SmtpOutcome::BadRecipient, QStringLiteral("the recipient is not one valid e-mail address"));
    }

    // The composed message and the envelope below get the same normalized addresses.
    MailMessage outgoing = message;
    outgoing.from = *from;
    outgoing.to = *to;
    Upload upload{MimeMessage::compose(outgoing, QDateTime::currentDateTimeUtc()), 0};

    // libcurl is loaded with the first message, not at start-up.
    const CurlLibrary& curl = CurlLibrary::load();
    if (!curl.isLoaded()) {
        return result(SmtpOutcome::Failed, QStringLiteral("mail is not available: %1").arg(curl.error));
    }
    CURL* easy = curl.easy_init();
    if (easy == nullptr) {
        return result(SmtpOutcome::Failed, QStringLiteral("the mail transfer could not be set up"));
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // The user part is taken out of the URL and given to libcurl as an option instead. With
    // "shop@" before the host the user is "shop"; with no user part it is the sender's address.
    const QByteArray target = url.adjusted(QUrl::RemoveUserInfo).toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray mailFrom = '<' + from->toLatin1() + '>';
    const QByteArray rcpt = '<' + to->toLatin1() + '>';
    // libcurl keeps a pointer to this list, not a copy, so it must live until the transfer is
    // over.
    curl_slist* recipients = curl.slist_append(nullptr, rcpt.constData());
    const QString user = url.userName(QUrl::FullyDecoded).isEmpty() ? *from : url.userName(QUrl::FullyDecoded);
    const QByteArray userName = user.toUtf8();
    const QByteArray password = settings.password.toUtf8();

    curl.easy_setopt(easy, CURLOPT_URL, target.constData());
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals, which concern the whole process, while it runs on a worker
    // thread.
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    TlsTrust::applyTo(curl, easy, settings.caFile);
    // CURLUSESSL_ALL makes the transfer fail when the server will not start TLS, before a login or
    // the message goes out. With smtps the connection is encrypted from the start.
    curl.easy_setopt(easy, CURLOPT_USE_SSL,
                     security == SmtpSecurity::LoopbackPlain ? static_cast<long>(CURLUSESSL_NONE)
                                                             : static_cast<long>(CURLUSESSL_ALL));
    // These two take milliseconds, the response timeout below whole seconds: 2500 ms becomes 2,
    // and 400 ms, which would become 0, is raised to 1.
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.transferTimeout.count()));
    // libcurl's own bounds do not cover every wait for a reply; the progress
    // callback holds the conversation to the deadline, and a connection is
    // not kept, so no QUIT waits in the cache after the answer is known.
    curl.easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     static_cast<long>(std::max<qint64>(1, settings.transferTimeout.count() / 1000)));
    curl.easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    // The deadline runs from here, before connecting, so it spans the whole conversation. The
    // callbacks get this object's address, so it must outlive the handle.
    Conversation conversation{abort, std::chrono::steady_clock::now() + settings.transferTimeout, false,
                              SmtpDialogue(*to), !password.isEmpty()};
    curl.easy_setopt(easy, CURLOPT_DEBUGFUNCTION, followConversation);
    curl.easy_setopt(easy, CURLOPT_DEBUGDATA, &conversation);
    // libcurl calls the debug function only in verbose mode; without it the dialogue would see
    // neither acceptance nor refusal.
    curl.easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl.easy_setopt(easy, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl.easy_setopt(easy, CURLOPT_MAIL_RCPT, recipients);
    // Without a password no login is set up, even when the URL names a user.
    if (!password.isEmpty()) {
        curl.easy_setopt(easy, CURLOPT_USERNAME, userName.constData());
        curl.easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    }
    curl.easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    curl.easy_setopt(easy, CURLOPT_READFUNCTION, readUpload);
    curl.easy_setopt(easy, CURLOPT_READDATA, &upload);
    // Lets libcurl state the size in its MAIL command where the server supports that, so a message
    // that is too big can be refused before it is sent.
    curl.easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));
    // Progress callbacks are off by default; without this line checkAbort() would not run.
    curl.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl.easy_setopt(easy, CURLOPT_XFERINFODATA, &conversation);

    const CURLcode code = curl.easy_perform(easy);
    curl.slist_free_all(recipients);
    curl.easy_cleanup(easy);
    return outcomeOf(curl, conversation, code, errorBuffer);
}

}  // namespace

SmtpSettings SmtpSettings::fromConfiguration(const QVariantMap& configuration)
{
    SmtpSettings settings;
    settings.url = configuration.value(Configuration::kSmtpUrl).toString();
    settings.from = configuration.value(Configuration::kSmtpFrom).toString();
    settings.caFile = TlsTrust::extraCaFile(configuration);
    // A missing or unreadable file leaves the password empty, which sendWith() takes to mean no
    // login.
    if (const auto secret = SecretFile::read(passwordFilePath())) {
        settings.password = QString::fromUtf8(*secret);
    }
    return settings;
}

QString SmtpSettings::passwordFilePath()
{
    return Documents::filePath(QStringLiteral("smtp-password"));
}

// Judges the URL alone, without a network lookup: smtps gives ImplicitTls, and smtp gives
// LoopbackPlain for localhost or a numeric loopback address and StartTlsRequired elsewhere. A user
// name in the URL is allowed, a password is not.
SmtpSecurity SmtpSender::securityFor(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.password().isEmpty() || url.hasQuery() || url.hasFragment()) {
        return SmtpSecurity::Refused;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("smtps")) {
        return SmtpSecurity::ImplicitTls;
    }
    if (scheme != QLatin1String("smtp")) {
        return SmtpSecurity::Refused;
    }
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost") || isLoopbackAddress(host)) {
        return SmtpSecurity::LoopbackPlain;
    }
    return SmtpSecurity::StartTlsRequired;
}

// Holds up the calling thread for the whole transfer, with no flag to stop it early.
SmtpResult SmtpSender::sendNow(const SmtpSettings& settings, const MailMessage& message)
{
    return sendWith(settings, message, nullptr);
}

// The job queue and the one thread that empties it, oldest message first.
struct SmtpSender::Worker {
    struct Job {
        SmtpSettings settings;
        MailMessage message;
        // Becomes null when the object is deleted; the completion is then not called.
        QPointer<QObject> context;
        Completion completion;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> jobs;
    std::atomic<bool> stopping{false};
    // Messages queued, in transfer or waiting for their completion to run.
    std::atomic<int> pending{0};
    std::thread thread;

    ~Worker()
    {
        {
            // The flag is set under the lock so that run() cannot find it unset, miss the
            // notification and then sleep for good.
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable()) {
            // Waits for a running transfer, which checkAbort() breaks off. Messages still queued
            // are dropped without calling their completions.
            thread.join();
        }
    }

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping.load() || !jobs.empty(); });
                if (stopping) {
                    return;
                }
                // The job is moved out so that the lock is free during the transfer and send()
                // does not wait for the network.
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            const SmtpResult outcome = sendWith(job.settings, job.message, &stopping);
            if (stopping) {
                return;
            }
            runOnMain([this, context = job.context, completion = std::move(job.completion), outcome] {
                // A context that was null from the start also means no call, so a caller that
                // wants the result must pass one.
                if (context && completion) {
                    completion(outcome);
                }
                // Lowered last, and also when the context is gone. Inside the completion,
                // pendingMessages() still counts this message.
                pending.fetch_sub(1);
            });
        }
    }
};

SmtpSender::SmtpSender() : worker_(std::make_unique<Worker>()) {}

// Defined here because destroying the worker needs its complete type. It joins the thread, so it
// can block until a running transfer has stopped.
SmtpSender::~SmtpSender() = default;

void SmtpSender::send(SmtpSettings settings, MailMessage message, QObject* context, Completion completion)
{
    // Raised before the job is queued, so the worker cannot lower the count first.
    worker_->pending.fetch_add(1);
    {
        std::lock_guard lock(worker_->mutex);
        // The first message starts the thread. The lock keeps two callers from each starting one,
        // and makes the new thread wait until the job is in the queue.
        if (!worker_->thread.joinable()) {
            worker_->thread = std::thread([worker = worker_.get()] { worker->run(); });
        }
        worker_->jobs.push_back(Worker::Job{std::move(settings), std::move(message), context, std::move(completion)});
    }
    worker_->wake.notify_one();
}

int SmtpSender::pendingMessages() const
{
    return worker_->pending.load();
}

}  // namespace kivo
