/*
 * Caseless keys are the Unicode case-folded name, so "Notes.txt" and "notes.txt" share one key;
 * exact keys are the name unchanged.
 */
#include "model/transfer/NameComparison.h"

QString NameComparison::key(const QString &name) const
{
    return m_rule == Rule::caseless ? name.toCaseFolded() : name;
}
