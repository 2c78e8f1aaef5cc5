#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How an Update's merge ended: the failure's sentence, if any, and the files it did not copy
// because the destination's copy changed (or one appeared) after the walk that compared
// them; those stay at the destination as they are.
struct MergeOutcome
{
    std::optional<QString> failure;
    // Keys as StampedInventory's, in the order the moves met them.
    QStringList kept;
    // The failure came before anything took its place at the destination.
    bool beforeAnyMove = false;
};
