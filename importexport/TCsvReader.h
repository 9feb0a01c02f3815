#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

class QIODevice;

// One record of a text file: its cells and the line on which it begins.
struct TCsvRecord
{
    QStringList cells;
    qint64 line = 0;
};

// Reads a comma-separated text file one record at a time, so that a file of
// any size is read in little memory. Cells are text and never typed by
// guessing. The first line holds the headings; the separator ("," ";" or TAB)
// is the one that line uses most. The text is UTF-8 or UTF-16 when a
// byte-order mark says so, else UTF-8 when every byte of the file is valid
// UTF-8, else the code page given (the shop's). Quoted cells may hold the
// separator, doubled quotes and line breaks. A file it cannot read raises
// EQuorvisError naming the line.
class TCsvReader
{
public:
    // No cell may be longer (in characters): a file without a closing quote
    // would otherwise be swallowed whole into memory.
    static constexpr qsizetype MaxCellLength = 1 << 20;

    // The device must be open and able to seek; reading starts at its beginning.
    TCsvReader(QIODevice& device, int fallbackCodePage);

    // Reads the heading line. Blank headings are named "F" + their position;
    // a heading given twice (letter case ignored) raises EQuorvisError.
    void ReadHeadings();
    const QStringList& Headings() const { return m_headings; }
    QChar Separator() const { return m_separator; }
    // The code page the file is read in (TCodePage::Utf8 for UTF-8, 1200/1201 for UTF-16).
    int CodePage() const { return m_codePage; }

    // The next record with one cell per heading (missing cells empty); false
    // at the end. Blank lines are passed over; cells beyond the headings are
    // left out with a warning.
    bool Next(TCsvRecord& record);
    // Warnings gathered since the last call, each naming its line.
    QStringList TakeWarnings();

private:
    void DetectEncoding();
    bool Fill();
    bool ReadRecord(TCsvRecord& record);
    QChar DetectSeparator(const QString& line) const;

    QIODevice& m_device;
    int m_fallbackCodePage;
    int m_codePage = 0;
    QStringDecoder m_decoder;
    QByteArray m_pending; // code-page bytes after the last line end read
    QString m_buffer;
    qsizetype m_pos = 0;
    bool m_deviceDone = false;
    qint64 m_line = 1;
    QChar m_separator = u',';
    QStringList m_headings;
    QStringList m_warnings;
};
