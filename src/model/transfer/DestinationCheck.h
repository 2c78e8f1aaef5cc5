#pragma once

#include <QString>

#include <optional>

// The failure of a copy whose destination, built from names the phone (or a drag) gave,
// would not lie inside the folder it was meant for: "a/..", "../x" and the like. Absent when
// `destination` is inside `folder` (isInsideFolder).
std::optional<QString> destinationOutsideFailure(const QString &destination, const QString &folder);
