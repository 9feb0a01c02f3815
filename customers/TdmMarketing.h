#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

class TDatabase;
class TUserSettings;

// One row of a marketing reference list: a search engine, a banner exchange
// program or a visitor counter service.
struct TMarketingEntry
{
    qint64 rowId = -1;
    QString name;
    QString url;
    QString description;

    bool operator==(const TMarketingEntry&) const = default;
};

enum class TMarketingList { SearchEngines, BannerPrograms, Counters };

// The marketing window's data: the three reference lists of the common
// database, the counter list's editing, and the addresses the window opens.
class TdmMarketing
{
public:
    explicit TdmMarketing(TDatabase& common);

    // Every row of the list, in table order.
    QList<TMarketingEntry> Entries(TMarketingList list) const;
    // The first row of that exact name; nothing when none has it.
    std::optional<TMarketingEntry> Locate(TMarketingList list, const QString& name) const;

    // The counter list is the merchant's to change only when the settings
    // ask for it ("Settings" "Debug" = "on").
    static bool CounterEditingEnabled(const TUserSettings& settings);
    // Appends a counter service and returns its row.
    qint64 AddCounter(const TMarketingEntry& entry);
    void DeleteCounter(qint64 rowId);

    // The address a list entry opens: http and https only (a counter entry is
    // typed in, and "file:" or "javascript:" must open nothing); an address
    // without a scheme is taken as http. Invalid when it may not be opened.
    static QUrl WebAddress(const QString& text);
    // The secure server's own page for the submission, over https on the
    // server's host and port; invalid when no server is set.
    static QUrl SubmissionPage(const TUserSettings& settings);

private:
    TDatabase& m_common;
};
