/*
 * Reads the three marketing reference lists from the common database, edits the counter list, and
 * turns typed or stored text into addresses the window may open. Entries and Locate build their
 * SELECT from one column map chosen per list and read rows the same way, so both give the same
 * four fields in the same order. The counter insert and delete are written directly against the
 * counter table. The two address helpers are static and touch no database; each gives either an
 * http or https address with a host, or an invalid QUrl.
 */
#include "TdmMarketing.h"

#include "TDatabase.h"
#include "TUserSettings.h"

#include <QRegularExpression>

namespace {

struct TListTable
{
    const char* table;
    const char* name;
    const char* url;
    const char* description;
};

// Search engines and banner programs have their own column names. The counter case breaks out to
// the shared return after the switch, which also covers any value outside the enum.
TListTable TableOf(TMarketingList list)
{
    switch (list) {
    case TMarketingList::SearchEngines:
        return {"SearchEngines", "SearchEngineName", "EngineURL", "Description"};
    case TMarketingList::BannerPrograms:
        return {"BannerPrograms", "BannerName", "BannerURL", "BannerDescription"};
    case TMarketingList::Counters:
        break;
    }
    return {"counter", "Name", "URL", "Description"};
}

QString SelectSql(TMarketingList list, const QString& where)
{
    const TListTable t = TableOf(list);
    // Only names from the fixed map are spliced in; the name Locate looks for goes in through a
    // bound parameter. For SearchEngines with a where clause this gives SELECT rowid,
    // "SearchEngineName", "EngineURL", "Description" FROM "SearchEngines" WHERE "SearchEngineName"
    // = ?1 ORDER BY rowid.
    return QStringLiteral("SELECT rowid, \"%1\", \"%2\", \"%3\" FROM \"%4\"%5 ORDER BY rowid")
        .arg(QLatin1String(t.name), QLatin1String(t.url), QLatin1String(t.description), QLatin1String(t.table), where);
}

TMarketingEntry EntryOf(const TStatement& s)
{
    // Reads the columns in SelectSql's order: rowid, name, url, description.
    return {s.Int64(0), s.Value(1).toString(), s.Value(2).toString(), s.Value(3).toString()};
}

} // namespace

TdmMarketing::TdmMarketing(TDatabase& common) : m_common(common) {}

QList<TMarketingEntry> TdmMarketing::Entries(TMarketingList list) const
{
    QList<TMarketingEntry> entries;
    TStatement s(m_common, SelectSql(list, QString()));
    while (s.Step())
        entries.append(EntryOf(s));
    return entries;
}

std::optional<TMarketingEntry> TdmMarketing::Locate(TMarketingList list, const QString& name) const
{
    const TListTable t = TableOf(list);
    // The rows are ordered by rowid, so when several share the name, the first step gives the
    // earliest row.
    TStatement s(m_common, SelectSql(list, QStringLiteral(" WHERE \"%1\" = ?1").arg(QLatin1String(t.name))));
    s.Bind(1, name);
    if (!s.Step())
        return std::nullopt;
    return EntryOf(s);
}

bool TdmMarketing::CounterEditingEnabled(const TUserSettings& settings)
{
    // The comparison is exact and case-sensitive: "On" or "ON" leaves editing off.
    return settings.Read(QStringLiteral("Settings"), QStringLiteral("Debug")) == QLatin1StringView("on");
}

qint64 TdmMarketing::AddCounter(const TMarketingEntry& entry)
{
    m_common.Exec(QStringLiteral("INSERT INTO counter (Name, URL, Description) VALUES (?1, ?2, ?3)"),
                  {entry.name, entry.url, entry.description});
    // The caller can pass this row id to DeleteCounter later.
    return m_common.LastInsertRowId();
}

void TdmMarketing::DeleteCounter(qint64 rowId)
{
    m_common.Exec(QStringLiteral("DELETE FROM counter WHERE rowid = ?1"), {rowId});
}

QUrl TdmMarketing::WebAddress(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return QUrl();
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
    // "www.example.com:8080" reads as a scheme; only a host with "//" or a
    // scheme of the web is taken as written.
    static const QRegularExpression web(QStringLiteral("^https?://"), QRegularExpression::CaseInsensitiveOption);
    QUrl url;
    if (web.match(address).hasMatch())
        url = QUrl(address, QUrl::StrictMode);
    else if (!scheme.match(address).hasMatch() || QRegularExpression(QStringLiteral("^[^:/]+:\\d+(/|$)")).match(address).hasMatch())
        url = QUrl(QStringLiteral("http://") + address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QUrl();
    const QString s = url.scheme().toLower();
    if (s != QLatin1StringView("http") && s != QLatin1StringView("https"))
        return QUrl();
    return url;
}

QUrl TdmMarketing::SubmissionPage(const TUserSettings& settings)
{
    // Only the host and its port, as the order form's address takes them:
    // a scheme typed with the name is dropped, and the name ends where a
    // character no host name holds begins.
    QString host = settings.Read(QStringLiteral("Settings"), QStringLiteral("servername")).trimmed();
    static const QRegularExpression leadingScheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    host.remove(leadingScheme);
    static const QRegularExpression hostAndPort(QStringLiteral("^[A-Za-z0-9.:\\[\\]-]*"));
    host = hostAndPort.match(host).captured();
    if (host.isEmpty())
        return QUrl();
    const QUrl url(QStringLiteral("https://") + host + QStringLiteral("/MerchantAdmin/SearchEngine.asp"), QUrl::StrictMode);
    // Kept characters can still make no host, such as ":8080" alone, so the result is checked
    // again.
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}
