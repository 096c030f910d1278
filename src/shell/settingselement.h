#pragma once

#include <QList>
#include <QString>

namespace Quilor {

// One element of the settings file: a name, its text, and nested elements. Object-valued settings
// (editor options, highlighter attributes, printing) are stored as such a tree of their
// properties; elements a version does not know are kept and written back unchanged.
struct SettingsElement
{
    QString name;
    QString text;
    QList<SettingsElement> children;

    const SettingsElement *child(const QString &childName) const
    {
        for (const SettingsElement &c : children) {
            if (c.name == childName)
                return &c;
        }
        return nullptr;
    }

    // Gives the child element `childName` the text (and no children), adding it when missing.
    void setChildText(const QString &childName, const QString &childText)
    {
        for (SettingsElement &c : children) {
            if (c.name == childName) {
                c.text = childText;
                c.children.clear();
                return;
            }
        }
        children.append(SettingsElement{childName, childText, {}});
    }

    friend bool operator==(const SettingsElement &, const SettingsElement &) = default;
};

} // namespace Quilor
