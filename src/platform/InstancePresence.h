#pragma once

// Whether another Tessary process of this user may be writing hidden copies right now.
//
// Every process that writes them holds a shared record lock on "tessary-copies.lock" in the
// user's private runtime folder for as long as it runs; the kernel drops the lock when the
// process ends, however it ends. A process's own lock never conflicts with its own test, so
// asking for the lock that would conflict tells whether another process holds one.
namespace InstancePresence {

// Takes this process's shared lock (once; later calls do nothing).
void announce();
// True when another process holds the lock, or when that cannot be told (the lock file
// cannot be opened): then another process's copies may be anywhere.
bool othersMayWrite();

} // namespace InstancePresence
