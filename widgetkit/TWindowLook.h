#pragma once

#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QTabWidget;
class QWidget;

// How the program's windows and frames look and relabel themselves.
namespace TWindowLook {

// Enables or disables an entry field; a disabled one takes the button-face
// colour, an enabled one the normal colour of an entry field.
void SetFieldEnabled(QWidget* field, bool enabled);
// Masks the field's text with "*".
void MaskWithStars(QLineEdit* edit);
// A label drawn as a link that reacts to a click (no web address of its own).
void MakeLink(QLabel* label, std::function<void()> onClick);
// A heading in bold.
void MakeHeading(QLabel* label);

} // namespace TWindowLook

// The captions of a window, written once: each entry names a language string
// and where its text goes. Apply() sets them all again after a change of
// language.
class TCaptionTable
{
public:
    void Add(QLabel* label, int string, const QString& suffix = QString());
    void Add(QAbstractButton* button, int string);
    void Add(QGroupBox* group, int string);
    void AddTitle(QWidget* window, int string);
    void AddTab(QTabWidget* tabs, int index, int string);
    void Add(std::function<void(const QString&)> setter, int string);
    void Apply() const;

private:
    struct Entry
    {
        std::function<void(const QString&)> setter;
        int string;
    };
    std::vector<Entry> m_entries;
};
