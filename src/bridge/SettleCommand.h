#pragma once

#include <QList>
#include <QStringList>
#include <QString>

#include <optional>

// One finished copy at `temporary` that is to take the name `destination`.
struct SettleStep
{
    QString temporary;
    QString destination;
    // With it, a copy that left nothing at `temporary` (a push creates no empty folders)
    // settles as an empty folder.
    bool isFolder = false;
    // Whether the copy may take the place of an item that has the destination's name (the
    // user answered Replace for it). Without it nothing that has that name is touched and
    // the step reports that the name is taken.
    bool replace = false;

    bool operator==(const SettleStep &) const = default;
};

// How one step ended.
struct SettleOutcome
{
    enum class Kind { settled, nameTaken, failed };
    Kind kind = Kind::settled;
    // What a failed step printed (its error messages; empty when the output was cut off
    // before its line).
    QString message;

    static SettleOutcome settled() { return {}; }
    static SettleOutcome nameTaken() { return {Kind::nameTaken, {}}; }
    static SettleOutcome failed(const QString &message) { return {Kind::failed, message}; }
    bool operator==(const SettleOutcome &) const = default;
};

// The phone shell command that settles `steps` one after the other. A step without `replace`
// tests the destination and renames in one shell step, and reports the name taken when
// anything has it (the shell's test compares names as the phone's storage does). With
// `replace`, a file, or a folder whose destination does not exist, is renamed; a folder onto
// an existing folder is merged, each of its files renamed over its counterpart and its other
// entries kept. Nothing is ever moved into a folder that happens to carry the destination's
// name. Each step's messages are
// followed by a line of its own with `marker` and the step's status; a marker no file name
// can contain (a random one per command) keeps a crafted name from passing for that line.
// After the steps, each of the folders `thenRemoveEmpty` is removed if it is empty (silently
// kept otherwise): a batch's staging folder goes in the run that settles its last items.
QString settleCommand(const QList<SettleStep> &steps, const QString &marker, const QStringList &thenRemoveEmpty = {});

// A fresh random marker for one settleCommand run.
QString newSettleMarker();

// How a settle script reaches the phone's shell: as adb's command, which adb of older phones
// cuts at 4 KiB, or on the shell's standard input (shell protocol 2, Android 7 and later),
// which takes a whole batch, read by settleInputCommand.
enum class SettleVia { commandLine, input };

// The command that has the phone's own shell run the script that arrives on its standard
// input, read whole before any of it runs (the script's quoted names may hold line breaks).
QString settleInputCommand();

// How many of the leading `steps` one settleCommand run takes: as many as keep the script
// within what `via` carries, and always the first.
qsizetype settleStepsPerRun(const QList<SettleStep> &steps, SettleVia via = SettleVia::commandLine);

// For each of the `count` steps, from settleCommand's output, how it ended; a step whose
// line is missing (the output was cut off) failed.
QList<SettleOutcome> settleOutcomes(const QString &output, qsizetype count, const QString &marker);
