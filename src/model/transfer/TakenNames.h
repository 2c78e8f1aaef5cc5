#pragma once

#include "model/transfer/NameComparison.h"

#include <QHash>
#include <QString>

// The names a destination folder holds or has promised to jobs, compared as that folder's
// file system compares them; each remembers how it was first spelled, so a question about
// "notes.txt" can name the "Notes.txt" that is there.
class TakenNames
{
public:
    explicit TakenNames(NameComparison comparison = {}) : m_comparison(comparison) {}

    NameComparison comparison() const { return m_comparison; }
    // Keeps the first spelling of a name taken twice.
    void insert(const QString &name)
    {
        const QString key = m_comparison.key(name);
        if (!m_names.contains(key))
            m_names.insert(key, name);
    }
    bool contains(const QString &name) const { return m_names.contains(m_comparison.key(name)); }
    // The taken name `name` stands for, as first spelled; `name` itself when it is not taken.
    QString spelling(const QString &name) const { return m_names.value(m_comparison.key(name), name); }
    bool isEmpty() const { return m_names.isEmpty(); }
    // Every name, as first spelled.
    QList<QString> names() const { return m_names.values(); }

private:
    NameComparison m_comparison;
    QHash<QString, QString> m_names;
};
