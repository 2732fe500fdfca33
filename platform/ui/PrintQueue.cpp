/*
 * Talks to the CUPS server on this machine through functions that CupsLibrary provides at run
 * time, so each entry point needs a loaded library and otherwise returns an empty or failed
 * result. State questions go through ask(), which sends an IPP request and returns the reply or
 * null; stateOf() and jobState() translate the reply into plain values, and describe() words them
 * for people. Listing, submitting and cancelling use the CUPS calls directly. Whatever CUPS
 * allocates is freed here, after its strings have been copied into Qt types.
 */
#include "platform/ui/PrintQueue.h"

#include "platform/ui/CupsLibrary.h"

#include <memory>
#include <vector>

namespace kivo {

namespace {

// Lets a reply free itself on every return path. unique_ptr does not call the deleter for a null
// pointer, so a failed request needs no special care.
struct IppDeleter {
    void operator()(ipp_t* ipp) const { CupsLibrary::load().ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDeleter>;

// IPP sends the keyword "none" when there is no reason to report, so it is dropped and the list
// stays empty. A missing attribute gives an empty list as well.
QStringList keywords(ipp_t* response, const char* name)
{
    const CupsLibrary& cups = CupsLibrary::load();
    QStringList list;
    ipp_attribute_t* attribute = cups.ippFindAttribute(response, name, IPP_TAG_KEYWORD);
    for (int i = 0; attribute != nullptr && i < cups.ippGetCount(attribute); ++i) {
        const QString keyword = QString::fromUtf8(cups.ippGetString(attribute, i, nullptr));
        if (keyword != QLatin1String("none")) {
            list << keyword;
        }
    }
    return list;
}

// Reads the first value; a missing attribute gives a null string, which withDetails() leaves out.
QString text(ipp_t* response, const char* name)
{
    const CupsLibrary& cups = CupsLibrary::load();
    ipp_attribute_t* attribute = cups.ippFindAttribute(response, name, IPP_TAG_TEXT);
    return attribute != nullptr ? QString::fromUtf8(cups.ippGetString(attribute, 0, nullptr)).trimmed() : QString();
}

// Asks the server one question about one object ("printer-uri" or "job-uri").
IppPtr ask(ipp_op_t operation, const char* uriAttribute, const QByteArray& resource,
           std::initializer_list<const char*> wanted)
{
    const CupsLibrary& cups = CupsLibrary::load();
    // Null stands for every kind of failure: library not loaded, no reply, or an error status.
    // Callers then return their state as it was constructed.
    if (!cups.isLoaded()) {
        return nullptr;
    }
    char uri[HTTP_MAX_URI];
    // Assembling the address this way escapes special characters, so a space in a queue name
    // becomes %20 and does not break the request.
    cups.httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cups.ippPort(),
                    resource.constData());
    ipp_t* request = cups.ippNewRequest(operation);
    cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriAttribute, nullptr, uri);
    const std::vector<const char*> names(wanted);
    // Names the attributes wanted, so the server need not send its full set.
    cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(names.size()),
                  nullptr, names.data());
    // cupsDoRequest() frees the request itself, which is why it is a bare pointer; putting it in
    // an IppPtr would free it twice.
    IppPtr response(cups.cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
    // IPP numbers its success codes from 0, and this accepts them up to "conflicting attributes";
    // greater values count as failure.
    if (!response || cups.ippGetStatusCode(response.get()) > IPP_STATUS_OK_CONFLICTING) {
        return nullptr;
    }
    return response;
}

// Reasons come first, then the message: "stopped" with the reason "media-jam" and the message
// "Open the door" becomes "stopped (media-jam: Open the door)". With neither, the line stays
// without brackets.
QString withDetails(QString line, const QStringList& reasons, const QString& message)
{
    QStringList details = reasons;
    if (!message.isEmpty()) {
        details << message;
    }
    if (!details.isEmpty()) {
        line += QStringLiteral(" (%1)").arg(details.join(QStringLiteral(": ")));
    }
    return line;
}

}  // namespace

bool PrintQueueState::canPrint() const
{
    // A busy printer qualifies, since a new job waits its turn. Accepting jobs is a separate
    // switch in CUPS: an idle queue can still refuse them.
    return (status == Status::Idle || status == Status::Processing) && acceptingJobs;
}

QString PrintQueueState::describe() const
{
    QString line;
    switch (status) {
    case Status::Missing:
        // Returns at once, because the accepting flag and the details mean nothing for a queue
        // that gave no answer.
        return QStringLiteral("not known to the print server");
    case Status::Idle:
        line = QStringLiteral("idle");
        break;
    case Status::Processing:
        line = QStringLiteral("printing");
        break;
    case Status::Stopped:
        line = QStringLiteral("stopped");
        break;
    }
    if (!acceptingJobs) {
        line += QStringLiteral(", not accepting jobs");
    }
    return withDetails(line, reasons, message);
}

bool PrintJobState::isBlocked() const
{
    // Pending, processing and completed jobs pass, and so does an unknown state.
    return status == Status::Held || status == Status::Stopped || status == Status::Canceled ||
           status == Status::Aborted;
}

QString PrintJobState::describe() const
{
    // Indexed by the status value, so the order must match the enum and the arithmetic in
    // jobState().
    static const char* const names[] = {"unknown",  "pending",  "held",    "processing",
                                        "stopped", "canceled", "aborted", "completed"};
    return withDetails(QString::fromLatin1(names[static_cast<int>(status)]), reasons, message);
}

QStringList PrintQueue::names()
{
    const CupsLibrary& cups = CupsLibrary::load();
    if (!cups.isLoaded()) {
        return {};
    }
    cups_dest_t* dests = nullptr;
    const int count = cups.cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList list;
    for (int i = 0; i < count; ++i) {
        // An instance is a saved set of options for a queue that is listed anyway, so it would
        // show the same printer twice.
        if (dests[i].instance == nullptr) {
            list << QString::fromUtf8(dests[i].name);
        }
    }
    cups.cupsFreeDests(count, dests);
    return list;
}

QString PrintQueue::defaultDestination()
{
    const CupsLibrary& cups = CupsLibrary::load();
    if (!cups.isLoaded()) {
        return {};
    }
    // Null for both name and instance asks CUPS for the default destination.
    cups_dest_t* dest = cups.cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) {
        return {};
    }
    const QString name = QString::fromUtf8(dest->name);
    cups.cupsFreeDests(1, dest);
    return name;
}

PrintQueueState PrintQueue::stateOf(const QString& queue)
{
    PrintQueueState state;
    // A blank name would ask about no printer in particular, so it is answered without a request.
    if (queue.trimmed().isEmpty()) {
        return state;
    }
    const CupsLibrary& cups = CupsLibrary::load();
    const IppPtr response =
        ask(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", "/printers/" + queue.trimmed().toUtf8(),
            {"printer-state", "printer-state-reasons", "printer-state-message", "printer-is-accepting-jobs"});
    if (!response) {
        return state;
    }
    ipp_attribute_t* status = cups.ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    // A reply without a readable state falls to the default branch and counts as stopped, so
    // canPrint() refuses it.
    switch (status != nullptr ? cups.ippGetInteger(status, 0) : 0) {
    case IPP_PSTATE_IDLE:
        state.status = PrintQueueState::Status::Idle;
        break;
    case IPP_PSTATE_PROCESSING:
        state.status = PrintQueueState::Status::Processing;
        break;
    default:
        state.status = PrintQueueState::Status::Stopped;
        break;
    }
    ipp_attribute_t* accepting = cups.ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    // A missing attribute counts as not accepting, again on the cautious side.
    state.acceptingJobs = accepting != nullptr && cups.ippGetBoolean(accepting, 0) != 0;
    state.reasons = keywords(response.get(), "printer-state-reasons");
    state.message = text(response.get(), "printer-state-message");
    return state;
}

// Returns the job's number, or 0 on failure with the reason in `error` if the caller passed one.
int PrintQueue::submit(const QString& queue, const QString& pdfPath, const QString& jobName, int copies,
                       QString* error)
{
    const CupsLibrary& cups = CupsLibrary::load();
    if (!cups.isLoaded()) {
        if (error != nullptr) {
            *error = QStringLiteral("printing is not available: %1").arg(cups.error);
        }
        return 0;
    }
    cups_option_t* options = nullptr;
    // cupsAddOption() may move the array and returns the new number of options, so both must be
    // carried from call to call. The copies are made by the print system; the file holds the page
    // once.
    int count = cups.cupsAddOption("copies", QByteArray::number(copies).constData(), 0, &options);
    count = cups.cupsAddOption("document-format", "application/pdf", count, &options);
    const int job = cups.cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.trimmed().toUtf8().constData(),
                                   pdfPath.toLocal8Bit().constData(), fitJobName(jobName).toUtf8().constData(),
                                   count, options);
    cups.cupsFreeOptions(count, options);
    if (job == 0 && error != nullptr) {
        *error = QString::fromUtf8(cups.cupsLastErrorString());
    }
    return job;
}

PrintJobState PrintQueue::jobState(int jobId)
{
    const CupsLibrary& cups = CupsLibrary::load();
    PrintJobState state;
    const IppPtr response = ask(IPP_OP_GET_JOB_ATTRIBUTES, "job-uri", "/jobs/" + QByteArray::number(jobId),
                                {"job-state", "job-state-reasons", "job-state-message"});
    if (!response) {
        return state;
    }
    ipp_attribute_t* status = cups.ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    const int value = status != nullptr ? cups.ippGetInteger(status, 0) : 0;
    if (value >= IPP_JSTATE_PENDING && value <= IPP_JSTATE_COMPLETED) {
        // IPP numbers job states from pending = 3 to completed = 9, which map to 1 to 7, with 0
        // left for unknown. Processing, for example, is 5 and becomes 3. A value outside the range
        // leaves the status untouched.
        state.status = static_cast<PrintJobState::Status>(value - IPP_JSTATE_PENDING + 1);
    }
    state.reasons = keywords(response.get(), "job-state-reasons");
    state.message = text(response.get(), "job-state-message");
    return state;
}

bool PrintQueue::cancel(const QString& queue, int jobId)
{
    const CupsLibrary& cups = CupsLibrary::load();
    if (!cups.isLoaded()) {
        return false;
    }
    // The final 0 cancels the job without purging it. Any answer other than plain success counts
    // as failure.
    return cups.cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.trimmed().toUtf8().constData(), jobId, 0) == IPP_STATUS_OK;
}

// The limit counts UTF-8 bytes, not characters, so a name with accents can be too long sooner than
// its length suggests.
QString PrintQueue::fitJobName(const QString& name)
{
    QByteArray bytes = name.toUtf8();
    if (bytes.size() <= kMaxJobNameBytes) {
        return name;
    }
    // If the limit were 5, "abcdé" with its 6 bytes would be cut inside the é; byte 5 is a
    // continuation byte, so the end moves back to 4 and "abcd" remains. Reading bytes[end] is in
    // range because the name is longer than the limit.
    qsizetype end = kMaxJobNameBytes;
    // Back off to the first byte of the character that would be split.
    while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) {
        --end;
    }
    bytes.truncate(end);
    return QString::fromUtf8(bytes);
}

}  // namespace kivo
