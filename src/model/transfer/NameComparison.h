#pragma once

#include <QString>

// How a folder's file system compares names. Android's shared storage and its cards, and
// FAT, exFAT and NTFS drives, treat "notes.txt" and "Notes.txt" as one name (Android folds
// with Unicode case folding); other file systems compare names exactly.
class NameComparison
{
public:
    enum class Rule { exact, caseless };

    NameComparison() = default;
    explicit NameComparison(Rule rule) : m_rule(rule) {}
    static NameComparison exact() { return NameComparison(Rule::exact); }
    static NameComparison caseless() { return NameComparison(Rule::caseless); }

    Rule rule() const { return m_rule; }
    // The name as the file system tells names apart: equal keys are one name.
    QString key(const QString &name) const;
    bool same(const QString &a, const QString &b) const { return key(a) == key(b); }

    bool operator==(const NameComparison &) const = default;

private:
    Rule m_rule = Rule::exact;
};
