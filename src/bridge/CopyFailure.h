#pragma once

#include <QString>

#include <optional>

// Why a push or pull failed, from what adb printed (standard output then standard error).
//
// A phone that goes away mid-copy is reported differently by each adb:
//   adb 29, push: "adb: error: failed to copy 'a' to '/sdcard/a': couldn't read from device"
//   adb 34, push: "adb: error: failed to read copy response"
//   either, while waiting for a reply: "protocol fault: failed to read stat response"
//   either, pull: no error line at all, only progress; the phone is then listed as offline.
// The user is told "The phone disconnected during the copy.", followed by adb's own line when
// it printed one.

// What adb lists the phone as right after the failed run; unknown when that was not asked.
enum class PhoneAfterCopy { unknown, ready, gone };

// Whether adb's output names no reason of its own (no error line), so that only the phone's
// state after the run can tell what happened.
bool copyOutputHasNoReason(const QString &output);

// The reason the copy's row shows: the disconnection sentence when adb's error line (or, with
// no such line, the phone's state after the run) says the phone went away; else adb's error
// line, else the last meaningful line ("Transfer failed" when there is none).
QString copyFailureReason(const QString &output, PhoneAfterCopy phone);

// The disconnection sentence, with adb's line after it when there is one.
QString phoneDisconnectedDuringCopy(const QString &adbLine = {});
