#pragma once

#include <QString>

#include <optional>

// Where a finished local file went, or why it could not go there.
struct PlacedFile
{
    QString path;
    std::optional<QString> failure;
};

// Gives the finished local file `temporary` the name `destination`, or, when that name is
// taken, the first free numbered name of the Keep Both rule ("IMG 2.jpg", ...) in the same
// folder. Nothing is ever replaced: each name is taken only when it is free, in one step
// (settleLocal without replacing).
// Blocking. On failure `temporary` is left for the caller to remove.
PlacedFile placeKeepingBoth(const QString &temporary, const QString &destination);
