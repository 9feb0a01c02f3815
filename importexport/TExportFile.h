#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTemporaryFile;

// The text of one export file while it is made. Lines go to a temporary file
// as they come, so an export of any size holds one line at a time; the file
// the merchant named is written from it in one piece afterwards.
class TExportFile
{
public:
    // Csv and Myob end lines with CR LF and are written in the shop's code
    // page when every character fits it; a plain CSV file that does not fit
    // is written in UTF-8 with a byte-order mark instead, a MYOB file not at
    // all. Feed ends lines with LF and is always UTF-8 without a mark.
    enum class Layout { Csv, Myob, Feed };

    TExportFile(Layout layout, int codePage);
    ~TExportFile();
    TExportFile(const TExportFile&) = delete;
    TExportFile& operator=(const TExportFile&) = delete;

    // `label` names the record the line holds, for the message when a MYOB
    // file cannot hold one of its characters. Raises when the temporary file
    // cannot be written (a full disk).
    void Append(const QString& line, const QString& label = QString());
    // The same for a line already in UTF-8.
    void AppendUtf8(const QByteArray& line, const QString& label = QString());
    qsizetype LineCount() const { return qsizetype(m_ends.size()); }
    bool IsEmpty() const { return m_ends.empty(); }
    // The lines as appended.
    QStringList Lines() const;

    // The first character the shop's code page has no place for, and the label
    // of the first line holding one; both empty when every character fits.
    const QString& Unencodable() const { return m_unencodable; }
    const QString& UnencodableLabel() const { return m_unencodableLabel; }
    // Raises 5878 (naming the record and the character) when this is a MYOB
    // file the code page cannot hold; else does nothing.
    void CheckWritable() const;
    // Writes the file whole or not at all; raises with the reason on failure.
    void WriteTo(const QString& fileName) const;

private:
    void Flush() const;
    QByteArray ReadBack(qint64 from, qint64 to) const;

    Layout m_layout;
    int m_codePage;
    // ASCII text is the same bytes in the code page as in UTF-8, so lines of
    // it need no converting (true of every code page a shop uses).
    bool m_asciiSame = false;
    std::unique_ptr<QTemporaryFile> m_spool;
    mutable QByteArray m_pending;
    // The spool holds the lines in UTF-8, each followed by its separator, and
    // the end of each (after its separator), so that lines holding line
    // breaks of their own read back whole.
    QByteArray m_separator;
    std::vector<qint64> m_ends;
    qint64 m_size = 0;
    bool m_allAscii = true;
    QString m_unencodable;
    QString m_unencodableLabel;
};
