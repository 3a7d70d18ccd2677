#include "vcardexporter.h"

#include "vcardlines.h"

#include "contacts/contactfilenames.h"
#include "contacts/contactnames.h"

#include "host/ccommonutils.h"
#include "host/utils.h"
#include "text/textfile.h"

#include <QFileInfo>

namespace {

// Lets the card be assembled straight into a sink with the same code as into a string.
struct SinkAppender {
    TextSink &sink;
    template <class Text>
    SinkAppender &operator+=(const Text &text)
    {
        sink << text;
        return *this;
    }
    // A row's lines, whose string the next row is built in once they are written.
    SinkAppender &operator+=(QString &&lines)
    {
        // Most rows are absent for most contacts.
        if (lines.isNull())
            return *this;
        sink << lines;
        VCardLines::recycle(std::move(lines));
        return *this;
    }
};

// Frees the recycled row string when the export ends, whichever way.
struct RecycledRows {
    RecycledRows() = default;
    RecycledRows(const RecycledRows &) = delete;
    RecycledRows &operator=(const RecycledRows &) = delete;
    ~RecycledRows() { VCardLines::releaseRecycled(); }
};

} // namespace

VCardExporter::VCardExporter(const QList<const IosContact *> &contacts,
                             const QMap<QString, qint64> &groups, const VCardFileForm &form,
                             const VCardCardForm &card)
    : m_contacts(contacts)
    , m_groups(groups)
    , m_form(form)
    , m_card(card)
{
}

void VCardExporter::setProgressCallback(ProgressCallback callback, void *context)
{
    m_progress.set(callback, context);
}

int VCardExporter::exportContacts(const int &fileMode, const QString &path)
{
    const RecycledRows recycled;
    m_failureReason.clear();
    switch (fileMode) {
    case 2:
        return exportToOneFile(path);
    case 1:
        return exportPerContact(path);
    default:
        m_failureReason = QStringLiteral("file mode %1 is neither 1 (a file per contact) nor 2 (one file)")
                              .arg(fileMode);
        return -1;
    }
}

template <class Out>
void VCardExporter::assembleCard(Out &out, const IosContact *contact)
{
    VCardCard card{*contact, m_groups};
    out += m_card.header;
    for (const VCardPropertyWriter *row = m_card.table; !row->name.isEmpty(); ++row)
        out += row->writer(row->name, card);
    out += m_card.footer;
}

QString VCardExporter::buildCard(const IosContact *contact)
{
    QString card;
    assembleCard(card, contact);
    return card;
}

void VCardExporter::startFile(TextSink &out)
{
    if (m_form.byteOrderMark)
        out << QChar(QChar::ByteOrderMark);
}

bool VCardExporter::writeCard(TextSink &out, const IosContact *contact)
{
    if (m_form.lineBeforeCard)
        out << QLatin1String("\r\n");
    SinkAppender appender{out};
    assembleCard(appender, contact);
    return out.ok();
}

int VCardExporter::exportToOneFile(const QString &path)
{
    TextFile file;
    if (!file.open(path)) {
        m_failureReason = file.errorString();
        return -1;
    }
    TextSink &out = file.sink();
    startFile(out);

    const int total = m_contacts.size();
    int count = 0;
    m_progress.report(total, 0);
    for (const IosContact *contact : m_contacts) {
        if (m_progress.stopRequested()) {
            m_failureReason = m_progress.stoppedAfter("contacts");
            return -2;
        }
        if (!writeCard(out, contact)) {
            m_failureReason = file.errorString();
            return -1;
        }
        m_progress.report(total, ++count);
    }
    // A full disk shows only when the buffered text reaches the file.
    if (!file.commit()) {
        m_failureReason = file.errorString();
        return -1;
    }
    m_progress.report(total, count);
    return 0;
}

QString VCardExporter::perContactFileName(const IosContact &contact, const QString &path)
{
    if (m_form.idFileNames) {
        QString name = QStringLiteral("%1_%2 %3")
                           .arg(QString::number(contact.id), contact.firstName, contact.lastName);
        ContactFileNames::removeForbidden(name);
        return path + Utils::fittedFileName(name, QStringLiteral(".vcf"));
    }
    // Named as the card is shown, an organisation's card by its organisation.
    QString base = ContactNames::shownName(contact, false);
    ContactFileNames::removeForbidden(base);
    const auto taken = [&](const QString &name) {
        return m_givenNames.contains(name) || QFileInfo::exists(name);
    };
    QString name;
    if (base.isEmpty()) {
        // ".vcf" would be hidden, "_1.vcf" hard to tell apart: a visible name of its own.
        do
            name = path + QStringLiteral("Unnamed %1.vcf").arg(++m_unnamed);
        while (taken(name));
    } else {
        // A name too long for the file system is shortened before it is tested, so it stays unique.
        name = path + Utils::fittedFileName(base, QStringLiteral(".vcf"));
        for (int number = 1; taken(name); ++number)
            name = path + Utils::fittedFileName(base, QStringLiteral("_%1.vcf").arg(number));
    }
    m_givenNames.insert(name);
    return name;
}

int VCardExporter::exportPerContact(const QString &path)
{
    const int total = m_contacts.size();
    int count = 0;
    bool skipped = false;
    QString skipReason;
    m_givenNames.clear();
    m_unnamed = 0;
    m_progress.report(total, 0);
    for (const IosContact *contact : m_contacts) {
        if (m_progress.stopRequested()) {
            m_failureReason = m_progress.stoppedAfter("contacts");
            return -2;
        }
        // Without its folder no card can be written: that is a failure, not a skipped contact.
        if (!QFileInfo(path).isDir() && !CCommonUtils::makeFolder(path, m_failureReason))
            return -1;
        TextFile file;
        // A file that cannot be created is skipped and the others are still written, but the
        // export as a whole has then failed.
        if (!file.open(perContactFileName(*contact, path))) {
            if (!skipped)
                skipReason = file.errorString();
            skipped = true;
        } else {
            startFile(file.sink());
            writeCard(file.sink(), contact);
            if (!file.commit()) {
                m_failureReason = file.errorString();
                return -1;
            }
        }
        m_progress.report(total, ++count);
    }
    m_progress.report(total, count);
    m_failureReason = skipReason;
    return skipped ? -1 : 0;
}
